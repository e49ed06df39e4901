/*
 * Wraps the file system port in three modes. With the journal off, or paused, each call passes
 * through. While recording, a changing call runs for real and its outcome is recorded. In a
 * preview, changes are not made: each is checked against preview_, a map of paths the preview
 * made, changed or removed, with anything not in the map looked up on disk, and the result is
 * written back to the map. Reads and folder searches consult the same map, so later steps see the
 * preview's effects. The context's openForWriting and openForDeletion maps tie a CreateFileW to
 * the later WriteFile or SetFileDispositionInfo, which record under the path the handle was opened
 * by.
 */
#include "platform/journal/JournalingFileSystem.h"

#include <cstdio>

#include "base/Text.h"

namespace qoz::journal {
namespace {

using port::kFileAttributeDirectory;
using port::kFileAttributeReadOnly;

bool Creates(std::uint32_t disposition) {
  // kTruncateExisting makes nothing new, but it empties the file, so it counts as a write like the
  // dispositions that create one.
  return disposition == port::kCreateNew || disposition == port::kCreateAlways ||
         disposition == port::kOpenAlways || disposition == port::kTruncateExisting;
}

bool WantsWriting(std::uint32_t access, std::uint32_t disposition) {
  // A read-only open with kOpenExisting is neither, so it takes CreateFileW's pass-through branch.
  return (access & (port::kGenericWrite | 0x2u /* FILE_WRITE_DATA */)) != 0 || Creates(disposition);
}

std::u16string Hex(std::uint32_t value) {
  char text[16];
  // Attribute values are recorded in hex: 33 becomes "0x21".
  std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(value));
  return FromUtf8(text);
}

std::u16string ParentOf(const std::u16string& path) {
  // Everything before the last backslash: C:\App\a.dll gives C:\App. A path without a backslash
  // gives an empty parent, which is then looked up like any other path.
  const std::size_t slash = path.rfind(u'\\');
  return slash == std::u16string::npos ? std::u16string() : path.substr(0, slash);
}

bool IsDotEntry(const std::u16string& name) { return name == u"." || name == u".."; }

}  // namespace

Status JournalingFileSystem::Recorded(Status status, Action action, const std::u16string& subject,
                                      std::u16string detail) {
  // Returns the status unchanged, so callers can record and return in one statement.
  c_.journal.Record(action, PlainPath(subject), std::move(detail), status.error);
  return status;
}

// --- reads, as the preview left the files ----------------------------------------------------

bool JournalingFileSystem::PreviewGone(const std::u16string& path) const {
  const auto entry = preview_.Find(path);
  // True only when the preview removed the path. A path the map does not know is taken as it
  // stands on disk.
  return entry && !entry->present;
}

Result<std::uint32_t> JournalingFileSystem::PreviewAttributes(const std::u16string& path) {
  // A map entry overrides the disk whether or not the disk has the path.
  if (const auto entry = preview_.Find(path)) {
    if (!entry->present) return Result<std::uint32_t>::Failure(winerr::kFileNotFound);
    return Result<std::uint32_t>::Success(entry->attributes);
  }
  return inner_.GetFileAttributesW(path);
}

Result<std::uint32_t> JournalingFileSystem::GetFileAttributesW(const std::u16string& path) {
  // With nothing simulated yet, this is the inner call, which is also the case every time while
  // recording.
  if (preview_.empty()) return inner_.GetFileAttributesW(path);
  return PreviewAttributes(path);
}

Result<port::FileAttributeData> JournalingFileSystem::GetFileAttributesExW(
    const std::u16string& path) {
  const auto entry = preview_.Find(path);
  if (!entry) return inner_.GetFileAttributesExW(path);
  if (!entry->present) return Result<port::FileAttributeData>::Failure(winerr::kFileNotFound);
  // Times and sizes still come from disk when the file exists there. For a file only the preview
  // made, they stay default and only the attributes are filled.
  Result<port::FileAttributeData> data = inner_.GetFileAttributesExW(path);
  if (!data.ok()) data = Result<port::FileAttributeData>::Success({});
  data.value.attributes = entry->attributes;
  return data;
}

Result<std::u16string> JournalingFileSystem::GetShortPathNameW(const std::u16string& path) {
  if (PreviewGone(path)) return Result<std::u16string>::Failure(winerr::kFileNotFound);
  return inner_.GetShortPathNameW(path);
}

bool JournalingFileSystem::SkipGone(Handle search, const std::u16string& folder,
                                    port::FindData& data) {
  // Advances the real search past every entry the preview removed; "." and ".." are never skipped.
  // Returns false when the search runs out first.
  while (!IsDotEntry(data.fileName) && PreviewGone(folder + u"\\" + data.fileName)) {
    Result<port::FindData> next = inner_.FindNextFileW(search);
    if (!next.ok()) return false;
    data = std::move(next.value);
  }
  return true;
}

Result<port::FindFirst> JournalingFileSystem::FindFirstFileW(const std::u16string& pattern) {
  // Only a preview with a non-empty map filters listings. Other searches pass through and are not
  // tracked in searchFolders_.
  if (preview_.empty() || !c_.journal.previewing()) return inner_.FindFirstFileW(pattern);
  const std::u16string folder = ParentOf(pattern);
  // A folder the preview removed cannot be listed, as Windows answers for a missing folder.
  if (PreviewGone(folder)) return Result<port::FindFirst>::Failure(winerr::kPathNotFound);
  Result<port::FindFirst> first = inner_.FindFirstFileW(pattern);
  if (!first.ok()) return first;
  // When every match was removed, the real search is closed and the caller sees no match at all.
  if (!SkipGone(first.value.handle, folder, first.value.data)) {
    (void)inner_.FindClose(first.value.handle);
    return Result<port::FindFirst>::Failure(winerr::kFileNotFound);
  }
  // Lets FindNextFileW filter the rest of this search; FindClose forgets it.
  searchFolders_[first.value.handle] = folder;
  return first;
}

Result<port::FindData> JournalingFileSystem::FindNextFileW(Handle search) {
  Result<port::FindData> next = inner_.FindNextFileW(search);
  const auto folder = searchFolders_.find(search);
  // Failed steps, and searches FindFirstFileW did not track, come back untouched.
  if (!next.ok() || folder == searchFolders_.end()) return next;
  if (!SkipGone(search, folder->second, next.value))
    return Result<port::FindData>::Failure(port::fileerr::kNoMoreFiles);
  return next;
}

Status JournalingFileSystem::FindClose(Handle search) {
  searchFolders_.erase(search);
  return inner_.FindClose(search);
}

bool JournalingFileSystem::PreviewFolderHasEntries(const std::u16string& folder) {
  // Goes through this class's own search calls, so entries the preview removed do not count. A
  // folder holding only "." and ".." plus a file the preview deleted has no entries, and a failed
  // first search also counts as empty.
  Result<port::FindFirst> first = FindFirstFileW(folder + u"\\*");
  if (!first.ok()) return false;
  bool found = !IsDotEntry(first.value.data.fileName);
  while (!found) {
    Result<port::FindData> next = FindNextFileW(first.value.handle);
    if (!next.ok()) break;
    found = !IsDotEntry(next.value.fileName);
  }
  (void)FindClose(first.value.handle);
  return found;
}

// --- file contents ---------------------------------------------------------------------------

Result<Handle> JournalingFileSystem::PreviewCreateFile(const std::u16string& path,
                                                       std::uint32_t access,
                                                       std::uint32_t disposition) {
  const Result<std::uint32_t> attributes = PreviewAttributes(path);
  const bool exists = attributes.ok();
  // The checks follow Windows' order: folder, then existence against the disposition, then a
  // read-only target opened for generic write, then a missing parent.
  if (exists && (attributes.value & kFileAttributeDirectory) != 0)
    return Result<Handle>::Failure(winerr::kAccessDenied);
  if (exists && disposition == port::kCreateNew)
    return Result<Handle>::Failure(port::fileerr::kFileExists);
  if (!exists && (disposition == port::kOpenExisting || disposition == port::kTruncateExisting))
    return Result<Handle>::Failure(winerr::kFileNotFound);
  if (exists && (attributes.value & kFileAttributeReadOnly) != 0 &&
      (access & port::kGenericWrite) != 0)
    return Result<Handle>::Failure(winerr::kAccessDenied);
  if (!exists) {
    const Result<std::uint32_t> parent = PreviewAttributes(ParentOf(path));
    if (!parent.ok() || (parent.value & kFileAttributeDirectory) == 0)
      return Result<Handle>::Failure(winerr::kPathNotFound);
    // A new file joins the map as a plain file with the archive attribute, so later lookups and
    // listings of this path find it.
    preview_.MarkPresent(path, false, port::kFileAttributeArchive);
  }
  const Handle handle = c_.handles.Allocate();
  // An open-always of an existing file makes nothing yet. Its write is recorded by the first
  // WriteFile, through recorded staying false.
  const bool makes =
      !exists || disposition == port::kCreateAlways || disposition == port::kTruncateExisting;
  // The handle is fake, so its later writes, reads and seeks are answered here and never reach the
  // disk.
  c_.openForWriting[handle] = {path, makes};
  if (makes) c_.journal.Record(Action::kWriteFile, PlainPath(path));
  return Result<Handle>::Success(handle);
}

Result<Handle> JournalingFileSystem::CreateFileW(const std::u16string& path, std::uint32_t access,
                                                 std::uint32_t shareMode, std::uint32_t disposition,
                                                 std::uint32_t flagsAndAttributes) {
  if (!c_.journal.active() || !WantsWriting(access, disposition)) {
    // Opens that neither write nor create pass through. In a preview, a path the preview removed
    // fails as not found instead of opening the real file.
    Result<Handle> file =
        PreviewGone(path) && c_.journal.previewing()
            ? Result<Handle>::Failure(winerr::kFileNotFound)
            : inner_.CreateFileW(path, access, shareMode, disposition, flagsAndAttributes);
    // An open for deletion is the deletion's first step: its failure is the deletion's. What
    // only the preview made opens on a handle of the preview's own.
    if (c_.journal.active() && (access & port::kAccessDelete) != 0) {
      // Windows needs backup semantics to open a folder, so a failed open with it is recorded as a
      // folder removal.
      const bool backupSemantics = (flagsAndAttributes & port::kFileFlagBackupSemantics) != 0;
      // When the real open fails but the preview made the path, a fake handle stands in with its
      // kind already known. A folder still needs backup semantics, as it would on disk.
      if (const auto made = preview_.Find(path); !file.ok() && c_.journal.previewing() && made &&
                                                 made->present &&
                                                 (backupSemantics || !made->folder)) {
        file = Result<Handle>::Success(c_.handles.Allocate());
        c_.openForDeletion[file.value] = {path, true, made->folder};
      }
      // The failed open becomes the failed deletion's entry. SetFileDispositionInfo never sees
      // this path.
      if (!file.ok())
        (void)Recorded(Status::Failure(file.error),
                       backupSemantics ? Action::kRemoveFolder : Action::kDeleteFile, path);
      else if (c_.openForDeletion.count(file.value) == 0)
        c_.openForDeletion[file.value] = {path};
    }
    return file;
  }
  if (c_.journal.previewing()) return PreviewCreateFile(path, access, disposition);

  // kOpenAlways creates only when the file is missing, so existence is checked before the call
  // changes it. Every disposition but kOpenExisting and an existing kOpenAlways counts as making
  // the file.
  const bool existed = disposition == port::kOpenAlways && inner_.GetFileAttributesW(path).ok();
  Result<Handle> file =
      inner_.CreateFileW(path, access, shareMode, disposition, flagsAndAttributes);
  const bool makes = disposition != port::kOpenExisting && !existed;
  if (!file.ok()) {
    // A failed open for writing is recorded as a failed write with its error.
    c_.journal.Record(Action::kWriteFile, PlainPath(path), {}, file.error);
    return file;
  }
  // A handle that made the file is already recorded, so WriteFile records nothing more for it.
  c_.openForWriting[file.value] = {path, makes};
  if (makes) c_.journal.Record(Action::kWriteFile, PlainPath(path));
  return file;
}

// A time put back on a file the run rewrote: no change of its own. A preview did not rewrite it.
Status JournalingFileSystem::SetFileTime(Handle file, std::uint64_t lastWriteTime) {
  // Also covers fake handles, which never reach the inner port here.
  if (c_.journal.previewing()) return Status::Success();
  return inner_.SetFileTime(file, lastWriteTime);
}

// In a preview, the attributes the preview left the object with.
Result<port::ByHandleFileInformation> JournalingFileSystem::GetFileInformationByHandle(
    Handle file) {
  const auto opened = c_.openForDeletion.find(file);
  // Only fake handles from the deletion branch of CreateFileW have information: the preview's
  // attributes and one link. Any other fake handle is invalid.
  if (c_.handles.Owns(file)) {
    if (opened == c_.openForDeletion.end())
      return Result<port::ByHandleFileInformation>::Failure(winerr::kInvalidHandle);
    port::ByHandleFileInformation made;
    made.attributes = PreviewAttributes(opened->second.path).value;
    made.numberOfLinks = 1;
    return Result<port::ByHandleFileInformation>::Success(made);
  }
  Result<port::ByHandleFileInformation> info = inner_.GetFileInformationByHandle(file);
  if (!info.ok() || opened == c_.openForDeletion.end()) return info;
  // For a real handle opened for deletion, the preview's attributes override the disk's while the
  // path is present in the map.
  if (c_.journal.previewing()) {
    if (const auto entry = preview_.Find(opened->second.path); entry && entry->present)
      info.value.attributes = entry->attributes;
  }
  // The kind is fixed from these attributes. SetFileDispositionInfo then uses it instead of a new
  // lookup.
  opened->second.kindKnown = true;
  opened->second.folder = (info.value.attributes & kFileAttributeDirectory) != 0;
  return info;
}

// What only the preview made is where the preview put it.
Result<std::u16string> JournalingFileSystem::GetFinalPathNameByHandleW(Handle file) {
  const auto opened = c_.openForDeletion.find(file);
  if (!c_.handles.Owns(file) || opened == c_.openForDeletion.end())
    return inner_.GetFinalPathNameByHandleW(file);
  // For a fake handle the final path is built from the opening path: C:\App gives \\?\C:\App, and
  // \\server\share\a gives \\?\UNC\server\share\a.
  const std::u16string plain = PlainPath(opened->second.path);
  return Result<std::u16string>::Success(
      StartsWith(plain, u"\\\\") ? u"\\\\?\\UNC\\" + plain.substr(2) : u"\\\\?\\" + plain);
}

Result<std::uint32_t> JournalingFileSystem::ReadFile(Handle file, std::uint8_t* buffer,
                                                     std::uint32_t count) {
  // A fake handle reads as an empty file: 0 bytes.
  if (c_.handles.Owns(file)) return Result<std::uint32_t>::Success(0);
  return inner_.ReadFile(file, buffer, count);
}

Result<std::uint32_t> JournalingFileSystem::WriteFile(Handle file, const std::uint8_t* data,
                                                      std::uint32_t count) {
  const auto open = c_.openForWriting.find(file);
  // The first write through a handle is recorded once, fake or real. Later writes and failed
  // writes add nothing.
  if (open != c_.openForWriting.end() && !open->second.recorded) {
    open->second.recorded = true;
    c_.journal.Record(Action::kWriteFile, PlainPath(open->second.path));
  }
  // A fake handle reports every byte as written.
  if (c_.handles.Owns(file)) return Result<std::uint32_t>::Success(count);
  return inner_.WriteFile(file, data, count);
}

Status JournalingFileSystem::FlushFileBuffers(Handle file) {
  if (c_.handles.Owns(file)) return Status::Success();
  return inner_.FlushFileBuffers(file);
}

Result<std::int64_t> JournalingFileSystem::SetFilePointerEx(Handle file, std::int64_t distance,
                                                            std::uint32_t moveMethod) {
  if (c_.handles.Owns(file)) return Result<std::int64_t>::Success(0);
  return inner_.SetFilePointerEx(file, distance, moveMethod);
}

// --- changes to files and folders ------------------------------------------------------------

Status JournalingFileSystem::SetFileAttributesW(const std::u16string& path,
                                                std::uint32_t attributes) {
  if (!c_.journal.active()) return inner_.SetFileAttributesW(path, attributes);
  if (!c_.journal.previewing())
    return Recorded(inner_.SetFileAttributesW(path, attributes), Action::kSetAttributes, path,
                    Hex(attributes));
  // In a preview, the folder bit is kept from the current attributes and every other bit comes
  // from the request. A folder given 0x1 becomes 0x11, and a file given 0 becomes normal. The
  // journal shows the requested value, not the result.
  const Result<std::uint32_t> current = PreviewAttributes(path);
  // A missing path fails as it would on disk, and the failure is recorded.
  if (!current.ok())
    return Recorded(Status::Failure(current.error), Action::kSetAttributes, path, Hex(attributes));
  const std::uint32_t kept = current.value & kFileAttributeDirectory;
  std::uint32_t updated = kept | (attributes & ~kFileAttributeDirectory);
  if (updated == 0) updated = port::kFileAttributeNormal;
  preview_.MarkPresent(path, kept != 0, updated);
  return Recorded(Status::Success(), Action::kSetAttributes, path, Hex(attributes));
}

Status JournalingFileSystem::PreviewDeleteFile(const std::u16string& path) {
  // Looked up before anything changes, so only paths unknown to the preview are probed on disk.
  const auto known = preview_.Find(path);
  const Result<std::uint32_t> attributes = PreviewAttributes(path);
  if (!attributes.ok()) return Status::Failure(attributes.error);
  // Folders and read-only files are refused, as Windows refuses them.
  if ((attributes.value & (kFileAttributeDirectory | kFileAttributeReadOnly)) != 0)
    return Status::Failure(winerr::kAccessDenied);
  if (!known) {
    // Windows refuses a file another program holds without sharing its deletion, and a file
    // the account may not delete: opening it for deletion, and closing it, asks the same.
    const Result<Handle> probe =
        inner_.CreateFileW(path, port::kAccessDelete,
                           port::kFileShareRead | port::kFileShareWrite | port::kFileShareDelete,
                           port::kOpenExisting, 0);
    // The probe's error, such as a sharing violation, becomes the preview deletion's outcome. The
    // probe handle is closed through the system port.
    if (!probe.ok()) return Status::Failure(probe.error);
    (void)c_.inner.system.CloseHandle(probe.value);
  }
  // Later lookups, listings and opens of the path now treat it as missing.
  preview_.MarkGone(path);
  return Status::Success();
}

Status JournalingFileSystem::DeleteFileW(const std::u16string& path) {
  if (!c_.journal.active()) return inner_.DeleteFileW(path);
  const Status status =
      c_.journal.previewing() ? PreviewDeleteFile(path) : inner_.DeleteFileW(path);
  return Recorded(status, Action::kDeleteFile, path);
}

// The object is open for deletion already, so only what Windows checks when the mark is set
// remains: a read-only object, and a folder that is not empty.
Status JournalingFileSystem::PreviewDisposition(const std::u16string& path) {
  const Result<std::uint32_t> attributes = PreviewAttributes(path);
  // A path missing from the preview or the disk fails with that lookup's error.
  if (!attributes.ok()) return Status::Failure(attributes.error);
  if ((attributes.value & kFileAttributeReadOnly) != 0)
    return Status::Failure(winerr::kAccessDenied);
  if ((attributes.value & kFileAttributeDirectory) != 0 &&
      (attributes.value & port::kFileAttributeReparsePoint) == 0 && PreviewFolderHasEntries(path))
    return Status::Failure(port::fileerr::kDirNotEmpty);
  preview_.MarkGone(path);
  return Status::Success();
}

Status JournalingFileSystem::SetFileDispositionInfo(Handle file, bool deleteFile) {
  const auto opened = c_.openForDeletion.find(file);
  // Clearing the mark, a handle not opened for deletion, or an off journal passes straight to the
  // inner port unrecorded.
  if (!c_.journal.active() || !deleteFile || opened == c_.openForDeletion.end())
    return inner_.SetFileDispositionInfo(file, deleteFile);
  const std::u16string path = opened->second.path;
  bool folder = opened->second.folder;
  // With the kind unknown, the preview's attributes decide. A path they cannot find is recorded as
  // a file deletion.
  if (!opened->second.kindKnown) {
    const Result<std::uint32_t> attributes = PreviewAttributes(path);
    folder = attributes.ok() && (attributes.value & kFileAttributeDirectory) != 0;
  }
  // While recording, the mark is set for real on the handle.
  const Status status = c_.journal.previewing() ? PreviewDisposition(path)
                                                : inner_.SetFileDispositionInfo(file, true);
  return Recorded(status, folder ? Action::kRemoveFolder : Action::kDeleteFile, path);
}

Status JournalingFileSystem::PreviewRemoveDirectory(const std::u16string& path) {
  const Result<std::uint32_t> attributes = PreviewAttributes(path);
  // A file, not a folder, fails with kDirectory, and a read-only folder with access denied, before
  // the folder is checked for entries.
  if (!attributes.ok()) return Status::Failure(attributes.error);
  if ((attributes.value & kFileAttributeDirectory) == 0)
    return Status::Failure(port::fileerr::kDirectory);
  if ((attributes.value & kFileAttributeReadOnly) != 0)
    return Status::Failure(winerr::kAccessDenied);
  if (PreviewFolderHasEntries(path)) return Status::Failure(port::fileerr::kDirNotEmpty);
  preview_.MarkGone(path);
  return Status::Success();
}

Status JournalingFileSystem::RemoveDirectoryW(const std::u16string& path) {
  if (!c_.journal.active()) return inner_.RemoveDirectoryW(path);
  const Status status =
      c_.journal.previewing() ? PreviewRemoveDirectory(path) : inner_.RemoveDirectoryW(path);
  return Recorded(status, Action::kRemoveFolder, path);
}

Status JournalingFileSystem::PreviewCreateDirectory(const std::u16string& path) {
  // Any existing object, file or folder, blocks the new folder.
  if (PreviewAttributes(path).ok()) return Status::Failure(winerr::kAlreadyExists);
  const Result<std::uint32_t> parent = PreviewAttributes(ParentOf(path));
  if (!parent.ok() || (parent.value & kFileAttributeDirectory) == 0)
    return Status::Failure(winerr::kPathNotFound);
  // The folder joins the map, so files made inside it find their parent.
  preview_.MarkPresent(path, true, kFileAttributeDirectory);
  return Status::Success();
}

Status JournalingFileSystem::CreateDirectoryW(const std::u16string& path) {
  if (!c_.journal.active()) return inner_.CreateDirectoryW(path);
  const Status status =
      c_.journal.previewing() ? PreviewCreateDirectory(path) : inner_.CreateDirectoryW(path);
  return Recorded(status, Action::kCreateFolder, path);
}

Status JournalingFileSystem::PreviewCopyFile(const std::u16string& existing,
                                             const std::u16string& target, bool failIfExists) {
  const Result<std::uint32_t> source = PreviewAttributes(existing);
  if (!source.ok()) return Status::Failure(source.error);
  // A folder cannot be copied. A read-only or folder target blocks the copy even when replacing is
  // allowed.
  if ((source.value & kFileAttributeDirectory) != 0) return Status::Failure(winerr::kAccessDenied);
  const Result<std::uint32_t> present = PreviewAttributes(target);
  if (present.ok() && failIfExists) return Status::Failure(port::fileerr::kFileExists);
  if (present.ok() && (present.value & (kFileAttributeReadOnly | kFileAttributeDirectory)) != 0)
    return Status::Failure(winerr::kAccessDenied);
  const Result<std::uint32_t> parent = PreviewAttributes(ParentOf(target));
  if (!parent.ok() || (parent.value & kFileAttributeDirectory) == 0)
    return Status::Failure(winerr::kPathNotFound);
  // The target takes the source's attributes and is marked as a file.
  preview_.MarkPresent(target, false, source.value);
  return Status::Success();
}

Status JournalingFileSystem::CopyFileW(const std::u16string& existing, const std::u16string& target,
                                       bool failIfExists) {
  if (!c_.journal.active()) return inner_.CopyFileW(existing, target, failIfExists);
  const Status status = c_.journal.previewing() ? PreviewCopyFile(existing, target, failIfExists)
                                                : inner_.CopyFileW(existing, target, failIfExists);
  // Recorded under the target, with the source in the detail.
  return Recorded(status, Action::kCopyFile, target, u"from " + PlainPath(existing));
}

Status JournalingFileSystem::PreviewMoveFile(const std::u16string& existing,
                                             const std::u16string& target, std::uint32_t flags) {
  // A move delayed until restart changes nothing now: it succeeds and leaves the map unchanged.
  if ((flags & port::kMoveFileDelayUntilReboot) != 0) return Status::Success();
  const Result<std::uint32_t> source = PreviewAttributes(existing);
  if (!source.ok()) return Status::Failure(source.error);
  const Result<std::uint32_t> present = PreviewAttributes(target);
  // An existing target blocks the move unless kMoveFileReplaceExisting is set.
  if (present.ok() && (flags & port::kMoveFileReplaceExisting) == 0)
    return Status::Failure(winerr::kAlreadyExists);
  const Result<std::uint32_t> parent = PreviewAttributes(ParentOf(target));
  if (!parent.ok() || (parent.value & kFileAttributeDirectory) == 0)
    return Status::Failure(winerr::kPathNotFound);
  // The source disappears and the target takes its attributes and kind, so a moved folder stays a
  // folder.
  preview_.MarkGone(existing);
  preview_.MarkPresent(target, (source.value & kFileAttributeDirectory) != 0, source.value);
  return Status::Success();
}

Status JournalingFileSystem::MoveFileExW(const std::u16string& existing,
                                         const std::u16string& target, std::uint32_t flags) {
  if (!c_.journal.active()) return inner_.MoveFileExW(existing, target, flags);
  const Status status = c_.journal.previewing() ? PreviewMoveFile(existing, target, flags)
                                                : inner_.MoveFileExW(existing, target, flags);
  if ((flags & port::kMoveFileDelayUntilReboot) == 0)
    return Recorded(status, Action::kMoveFile, existing, u"to " + PlainPath(target));
  // A delayed move with no target is a deletion at restart, recorded under the source.
  if (target.empty()) return Recorded(status, Action::kScheduleDelete, existing);
  // MoveFileExW("a.new", "a.dll", delay) is recorded as a scheduled replace of a.dll by a.new.
  return Recorded(status, Action::kScheduleReplace, target, u"by " + PlainPath(existing));
}

port::ShellFileOperationResult JournalingFileSystem::SHFileOperationW(
    const port::ShellFileOperation& operation) {
  if (!c_.journal.active()) return inner_.SHFileOperationW(operation);
  port::ShellFileOperationResult result;
  // In a preview, nothing runs: the result stays default-constructed and its result code is what
  // gets recorded.
  if (!c_.journal.previewing()) result = inner_.SHFileOperationW(operation);
  std::u16string detail = operation.function == port::kFoDelete ? u"delete" : u"move or copy";
  // The detail names the target only when the operation has one.
  if (!operation.to.empty()) detail += u" to " + CutAtNul(operation.to);
  c_.journal.Record(Action::kShellFileOperation, CutAtNul(operation.from), detail,
                    static_cast<std::uint32_t>(result.result));
  return result;
}

Status JournalingFileSystem::SetNamedSecurityInfoEmptyDacl(const std::u16string& path,
                                                           std::uint32_t securityInformation) {
  if (!c_.journal.active()) return inner_.SetNamedSecurityInfoEmptyDacl(path, securityInformation);
  // A preview reports success without touching the folder's security.
  const Status status = c_.journal.previewing()
                            ? Status::Success()
                            : inner_.SetNamedSecurityInfoEmptyDacl(path, securityInformation);
  return Recorded(status, Action::kEmptyDacl, path);
}

// The privilege belongs to this process's token: no change to the machine.
Status JournalingFileSystem::AdjustTokenPrivilege(const std::string& privilegeName, bool enable) {
  return inner_.AdjustTokenPrivilege(privilegeName, enable);
}

}  // namespace qoz::journal
