// Deleting one file or one empty folder on what Windows will act on, at the moment it acts.
//
// A decision to delete is made on a path; between the decision and the deletion another
// program may put a junction in place of a folder on that path, and a deletion by name would
// then follow it. So the object is opened by the path without following a link at its end,
// and deleted through that handle only when it is not a link itself and lies where the path
// says: its final path (Vista on), or, where Windows cannot tell it, no folder on the way being
// a junction or link just before it is opened. While the handle is open the folders above the
// object cannot be renamed or replaced, and the deletion happens when the handle closes.
//
// A refusal fails with ERROR_REPARSE_POINT_ENCOUNTERED, which no caller takes for "in use", and
// is recorded among the refused deletions. Every other failure is the error DeleteFileW or
// RemoveDirectoryW gives for the same object: the open fails as their own open does (not
// found, sharing violation, access denied for a deletion pending, and for a folder a file's
// open meets), the deletion mark as their own mark does (access denied for a read-only object
// or a running program's image, the folder not empty), and a file asked to go as a folder is
// ERROR_DIRECTORY.
#include <algorithm>

#include "base/Text.h"
#include "base/WindowsPathText.h"
#include "core/ScopedHandles.h"
#include "files/DeletionBatch.h"
#include "files/DeletionGuard.h"
#include "files/FileOperations.h"
#include "files/LongPaths.h"
#include "platform/SystemFolderRedirection.h"

namespace qoz {
namespace {

constexpr std::uint32_t kShareAll =
    port::kFileShareRead | port::kFileShareWrite | port::kFileShareDelete;

enum class Kind { kFile, kFolder };

bool Fail(RunContext& run, std::uint32_t error) {
  run.files.LastSystemError = error;
  return false;
}

bool Refuse(RunContext& run, const std::u16string& path) {
  (void)RecordRefusal(run, WithoutLongPathPrefix(path));
  return Fail(run, port::fileerr::kReparsePointEncountered);
}

// No folder between the root and the object is a junction or link, as far as its attributes
// tell now.
bool NoLinkOnTheWay(RunContext& run, const std::u16string& path) {
  const std::u16string plain = WithoutLongPathPrefix(path);
  for (std::size_t at = plain.find(u'\\', RootLength(plain) + 1); at != std::u16string::npos;
       at = plain.find(u'\\', at + 1)) {
    const auto attributes = run.port.files.GetFileAttributesW(
        LongPathForm(run.files, plain.substr(0, at), kAlwaysLongPath));
    if (attributes.ok() && (attributes.value & port::kFileAttributeReparsePoint) != 0) return false;
  }
  return true;
}

// Where the path leads as this process sees it: a 32-bit view of 64-bit Windows with the
// redirection on finds the System folder's files in the SysWOW64 folder.
std::u16string PlaceNamed(const RunContext& run, const std::u16string& path) {
  if (!run.windows.Is64BitWindows || run.redirection.FsRedirectionOff ||
      run.folders.WindowsFolder.empty())
    return path;
  return port::RedirectSystemFolder(path, run.folders.WindowsFolder);
}

// The final path of a drive's root ("Z:" of a network drive is "\\server\share", a substituted
// drive the folder behind it), kept for the run: a drive's letter is no link in the file
// system, and other users cannot change what it means to this process.
std::u16string RootFinalPath(RunContext& run, const std::u16string& root) {
  const std::u16string key = UpperCase(root);
  if (const auto known = run.files.RootFinalPaths.find(key);
      known != run.files.RootFinalPaths.end())
    return known->second;
  std::u16string found = root;
  auto& files = run.port.files;
  const auto opened = files.CreateFileW(LongPathForm(run.files, root + u"\\", kAlwaysLongPath),
                                        port::kFileReadAttributes, kShareAll, port::kOpenExisting,
                                        port::kFileFlagBackupSemantics);
  if (opened.ok()) {
    const ScopedHandle handle(run.port.system, opened.value);
    const auto final = files.GetFinalPathNameByHandleW(handle.get());
    if (final.ok()) found = ComparablePath(final.value);
  }
  run.files.RootFinalPaths[key] = found;
  return found;
}

// Whether the object the handle holds lies at the place the path names: its final path is the
// path, or the path written otherwise (8.3 names, "..", trailing dots, another name of its
// drive) with no junction or link on the way.
bool LiesWhereThePathSays(RunContext& run, Handle handle, const std::u16string& path) {
  const auto final = run.port.files.GetFinalPathNameByHandleW(handle);
  if (!final.ok()) return NoLinkOnTheWay(run, path);
  const std::u16string actual = ComparablePath(final.value);
  const std::u16string named = PlaceNamed(run, path);
  if (actual == ComparablePath(named)) return true;
  const ResolvedPath resolved = ResolvePath(run, named);
  if (resolved.throughReparsePoint) return false;
  const std::u16string written = ComparablePath(resolved.path);
  if (actual == written) return true;
  const std::size_t rootLength = RootLength(written);
  return actual == RootFinalPath(run, written.substr(0, rootLength)) + written.substr(rootLength);
}

bool DeleteThroughHandle(RunContext& run, const std::u16string& path, Kind kind) {
  auto& files = run.port.files;
  const WindowsVersion& windows = run.windows;
  if (windows.IsKnown() && windows.PlatformId != static_cast<std::int32_t>(port::kPlatformNt)) {
    const Status removed =
        kind == Kind::kFile ? files.DeleteFileW(path) : files.RemoveDirectoryW(path);
    return removed.ok() || Fail(run, removed.error);
  }
  // Before Vista Windows cannot name the place of an open object: the folders on the way are
  // looked at just before it is opened.
  const bool lookedBefore = windows.IsKnown() && !windows.IsVistaOrLater();
  if (lookedBefore && !NoLinkOnTheWay(run, path)) return Refuse(run, path);
  // A folder opens only with backup semantics: a file's open refuses one as DeleteFileW does.
  const std::uint32_t flags =
      kind == Kind::kFile ? port::kFileFlagOpenReparsePoint
                          : port::kFileFlagOpenReparsePoint | port::kFileFlagBackupSemantics;
  const auto opened = files.CreateFileW(path, port::kAccessDelete | port::kFileReadAttributes,
                                        kShareAll, port::kOpenExisting, flags);
  if (!opened.ok()) return Fail(run, opened.error);
  const ScopedHandle handle(run.port.system, opened.value);
  const auto info = files.GetFileInformationByHandle(handle.get());
  if (!info.ok()) return Fail(run, info.error);
  if ((info.value.attributes & port::kFileAttributeReparsePoint) != 0) return Refuse(run, path);
  const bool folder = (info.value.attributes & port::kFileAttributeDirectory) != 0;
  if (kind == Kind::kFile && folder) return Fail(run, winerr::kAccessDenied);
  if (kind == Kind::kFolder && !folder) return Fail(run, winerr::kDirectory);
  if (!lookedBefore && !LiesWhereThePathSays(run, handle.get(), path)) return Refuse(run, path);
  const Status marked = files.SetFileDispositionInfo(handle.get(), true);
  return marked.ok() || Fail(run, marked.error);
}

enum class Pinning { kPinned, kRefused, kNotPinned };

// Pins the folder of the file at `path` (a long-path form) for the batch, or finds it pinned
// already: opened without following a link and without sharing its deletion, no link itself,
// and lying where the path says. kNotPinned where the folder cannot be held (a root, which no
// one can move; a folder that will not open; Windows before NT): the file then goes through a
// handle of its own.
Pinning PinFolderOf(RunContext& run, PinnedFolder& pin, const std::u16string& path) {
  const std::u16string plain = WithoutLongPathPrefix(path);
  const std::size_t separator = plain.rfind(u'\\');
  if (separator == std::u16string::npos) return Pinning::kNotPinned;
  const std::u16string folder = plain.substr(0, separator);
  // The files of one folder come one after the other, named alike: the text decides at once.
  if (pin.handle && pin.folder == folder) return Pinning::kPinned;
  const std::u16string comparable = ComparablePath(folder);
  if (pin.handle && pin.comparable == comparable) {
    pin.folder = folder;
    return Pinning::kPinned;
  }
  pin.handle.reset();
  const WindowsVersion& windows = run.windows;
  if (IsRootPath(comparable) || !windows.IsKnown() ||
      windows.PlatformId != static_cast<std::int32_t>(port::kPlatformNt))
    return Pinning::kNotPinned;
  const bool lookedBefore = !windows.IsVistaOrLater();
  if (lookedBefore && !NoLinkOnTheWay(run, plain)) return Pinning::kRefused;
  auto& files = run.port.files;
  const auto opened =
      // Only an open with data access takes part in sharing: reading the folder's list is one.
      files.CreateFileW(LongPathForm(run.files, folder, kAlwaysLongPath), port::kGenericRead,
                        port::kFileShareRead | port::kFileShareWrite, port::kOpenExisting,
                        port::kFileFlagOpenReparsePoint | port::kFileFlagBackupSemantics);
  if (!opened.ok()) return Pinning::kNotPinned;
  ScopedHandle handle(run.port.system, opened.value);
  const auto info = files.GetFileInformationByHandle(handle.get());
  if (!info.ok()) return Pinning::kNotPinned;
  if ((info.value.attributes & port::kFileAttributeReparsePoint) != 0) return Pinning::kRefused;
  if ((info.value.attributes & port::kFileAttributeDirectory) == 0) return Pinning::kNotPinned;
  if (!lookedBefore && !LiesWhereThePathSays(run, handle.get(), folder)) return Pinning::kRefused;
  pin.folder = folder;
  pin.comparable = comparable;
  pin.handle.emplace(std::move(handle));
  return Pinning::kPinned;
}

}  // namespace

bool UniRemoveFile(RunContext& run, const std::u16string& path) {
  const std::u16string longPath = LongPathForm(run.files, path, kLongPathThreshold);
  if (PinnedFolder* pin = run.files.Pin) {
    switch (PinFolderOf(run, *pin, longPath)) {
      case Pinning::kPinned: {
        const Status deleted = run.port.files.DeleteFileW(longPath);
        return deleted.ok() || Fail(run, deleted.error);
      }
      case Pinning::kRefused:
        return Refuse(run, longPath);
      case Pinning::kNotPinned:
        break;
    }
  }
  return DeleteThroughHandle(run, longPath, Kind::kFile);
}

bool UniRemoveEmptyFolder(RunContext& run, const std::u16string& path) {
  const std::u16string folder = WithoutTrailingBackslash(path);
  if (PinnedFolder* pin = run.files.Pin;
      pin != nullptr && pin->handle && IsInsideFolder(pin->comparable, ComparablePath(folder)))
    pin->handle.reset();
  return DeleteThroughHandle(run, LongPathForm(run.files, folder, kLongPathThreshold),
                             Kind::kFolder);
}

DeletionBatch::DeletionBatch(RunContext& run) : run_(run), active_(run.files.Pin == nullptr) {
  if (active_) run_.files.Pin = &pin_;
}

DeletionBatch::~DeletionBatch() {
  if (!active_) return;
  pin_.handle.reset();
  run_.files.Pin = nullptr;
}

void LetGoOfPinnedFolder(RunContext& run) {
  if (run.files.Pin != nullptr) run.files.Pin->handle.reset();
}

}  // namespace qoz
