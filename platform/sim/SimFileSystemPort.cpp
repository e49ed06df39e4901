/*
 * Carries out one process's file calls on the machine's simulated file system. Each call first
 * takes any fault queued for it and fails with that error before touching anything. It then
 * resolves the path for the calling process through ResolvePath, or finds the handle's open file,
 * and passes the work to SimFileSystem. A file handle shares its SimOpenFile. A search handle
 * keeps the whole result list taken by FindFirstFileW and gives it out one entry at a time.
 * GetShortPathNameW, the delayed form of MoveFileExW and SHFileOperationW do work of their own
 * here beyond passing calls on.
 */
#include "platform/sim/SimFileSystemPort.h"

#include <array>
#include <string_view>
#include <vector>

#include "base/Text.h"
#include "platform/sim/SimMachine.h"
#include "platform/sim/SimPathResolver.h"
#include "platform/sim/SimProcess.h"

namespace qoz::sim {
namespace {

// A process handle to an open file. The SimOpenFile is held by shared pointer, so the open object
// lives as long as any holder keeps it.
struct SimFileHandle : SimKernelObject {
  std::shared_ptr<SimOpenFile> open;
};

// A search handle made by FindFirstFileW, holding every match at once, so later changes to the
// folder do not show up in it.
struct SimSearchHandle : SimKernelObject {
  std::vector<port::FindData> entries;
  // Starts at 1 because FindFirstFileW returns entries[0] itself, so FindNextFileW begins with the
  // second match.
  std::size_t next = 1;
};

// The names of a shell operation's NUL-separated list.
std::vector<std::u16string> ShellList(const std::u16string& list) {
  // The list is split at each NUL, and an empty name ends it. For example u"a\0b\0\0c" gives {"a",
  // "b"}, because at from=4 the next NUL is at 4, so stop equals from and the loop breaks. A last
  // name with no NUL after it runs to the end of the string.
  std::vector<std::u16string> names;
  std::size_t from = 0;
  while (from < list.size()) {
    const std::size_t end = list.find(u'\0', from);
    const std::size_t stop = end == std::u16string::npos ? list.size() : end;
    if (stop == from) break;
    names.push_back(list.substr(from, stop - from));
    // With no NUL left, stop is the list size, so from passes the end and the loop exits.
    from = stop + 1;
  }
  return names;
}

// Both backslash and forward slash count as separators, so "//server/share" is taken as a UNC root
// as well.
bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

// The end of the name that starts at `from`.
std::size_t NameEnd(const std::u16string& path, std::size_t from) {
  while (from < path.size() && !IsSeparator(path[from])) ++from;
  return from;
}

// The length of the root a path starts with, as written: "\\?\UNC\server\share", "\\?\C:",
// "\\server\share", "C:", "\"; 0 for a path relative to the working folder.
std::size_t RootLength(const std::u16string& path) {
  // Starting at the server name, this returns the end of the share name, or the end of the server
  // name if no separator follows it. For "\\srv\share\x" from 2, the server ends at 5 and the
  // share ends at 11, giving the root "\\srv\share".
  const auto serverAndShare = [&](std::size_t from) {
    const std::size_t server = NameEnd(path, from);
    return server < path.size() ? NameEnd(path, server + 1) : server;
  };
  // In the "\\?\" form, characters 4 to 7 are compared without case against "UNC\". Otherwise the
  // root is the first name, so "\\?\C:\x" gives 6, which is "\\?\C:".
  if (StartsWith(path, u"\\\\?\\"))
    return StartsWith(UpperCase(path.substr(4, 4)), u"UNC\\") ? serverAndShare(8)
                                                              : NameEnd(path, 4);
  if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) return serverAndShare(2);
  // A drive letter with no separator after it ("C:x") still has a root of length 2; the name that
  // follows is copied as written.
  if (path.size() >= 2 && path[1] == u':') return 2;
  // A single leading separator is the root of the current drive and has length 1.
  return !path.empty() && IsSeparator(path[0]) ? 1 : 0;
}

}  // namespace

// Gives the node of a file handle's open file. It returns null for any other kind of kernel object
// and for a file handle without an open file.
const SimNode* OpenedFileNode(const SimKernelObject& object) {
  const auto* file = dynamic_cast<const SimFileHandle*>(&object);
  return file != nullptr && file->open ? file->open->node : nullptr;
}

SimFileSystem& SimFileSystemPort::Files() { return process_.machine().Files(); }

Result<SimPath> SimFileSystemPort::Path(const std::u16string& path, std::size_t maxLength,
                                        bool wildcards, std::uint32_t tooLongError) {
  return ResolvePath(process_, path, {maxLength, wildcards, tooLongError, true});
}

// An unknown handle, or a handle of another kind, gives null here; each caller turns that into
// ERROR_INVALID_HANDLE.
SimOpenFile* SimFileSystemPort::OpenFile(Handle file) {
  auto* handle = dynamic_cast<SimFileHandle*>(process_.Object(file).get());
  return handle == nullptr ? nullptr : handle->open.get();
}

Result<Handle> SimFileSystemPort::CreateFileW(const std::u16string& path, std::uint32_t access,
                                              std::uint32_t shareMode, std::uint32_t disposition,
                                              std::uint32_t flagsAndAttributes) {
  // The fault is taken before the path is parsed, so an injected failure leaves the file system
  // untouched.
  if (const auto error = process_.machine().Faults().Take(SimCall::CreateFileW))
    return Result<Handle>::Failure(*error);
  const auto parsed = Path(path);
  if (!parsed.ok()) return Result<Handle>::Failure(parsed.error);
  auto open = Files().Open(parsed.value, access, shareMode, disposition, flagsAndAttributes);
  if (!open.ok()) return Result<Handle>::Failure(open.error);
  // The kernel object is made only after Open succeeds, so a failed open adds no handle to the
  // process.
  auto handle = std::make_shared<SimFileHandle>();
  handle->open = std::move(open.value);
  return Result<Handle>::Success(process_.AddHandle(std::move(handle)));
}

Result<std::uint32_t> SimFileSystemPort::ReadFile(Handle file, std::uint8_t* buffer,
                                                  std::uint32_t count) {
  if (const auto error = process_.machine().Faults().Take(SimCall::ReadFile))
    return Result<std::uint32_t>::Failure(*error);
  SimOpenFile* open = OpenFile(file);
  if (open == nullptr) return Result<std::uint32_t>::Failure(winerr::kInvalidHandle);
  return Files().Read(*open, buffer, count);
}

Result<std::uint32_t> SimFileSystemPort::WriteFile(Handle file, const std::uint8_t* data,
                                                   std::uint32_t count) {
  if (const auto error = process_.machine().Faults().Take(SimCall::WriteFile))
    return Result<std::uint32_t>::Failure(*error);
  SimOpenFile* open = OpenFile(file);
  if (open == nullptr) return Result<std::uint32_t>::Failure(winerr::kInvalidHandle);
  return Files().Write(*open, data, count);
}

// The simulated disk keeps every write at once; the call only checks its handle.
Status SimFileSystemPort::FlushFileBuffers(Handle file) {
  if (const auto error = process_.machine().Faults().Take(SimCall::FlushFileBuffers))
    return Status::Failure(*error);
  if (OpenFile(file) == nullptr) return Status::Failure(winerr::kInvalidHandle);
  return Status::Success();
}

Result<std::int64_t> SimFileSystemPort::SetFilePointerEx(Handle file, std::int64_t distance,
                                                         std::uint32_t moveMethod) {
  if (const auto error = process_.machine().Faults().Take(SimCall::SetFilePointerEx))
    return Result<std::int64_t>::Failure(*error);
  SimOpenFile* open = OpenFile(file);
  if (open == nullptr) return Result<std::int64_t>::Failure(winerr::kInvalidHandle);
  return Files().Seek(*open, distance, moveMethod);
}

Status SimFileSystemPort::SetFileTime(Handle file, std::uint64_t lastWriteTime) {
  if (const auto error = process_.machine().Faults().Take(SimCall::SetFileTime))
    return Status::Failure(*error);
  SimOpenFile* open = OpenFile(file);
  if (open == nullptr) return Status::Failure(winerr::kInvalidHandle);
  // Only the last write time is kept. It is set straight from the caller's value and needs
  // GENERIC_WRITE or FILE_WRITE_ATTRIBUTES on the handle.
  if (!(open->access & (port::kGenericWrite | port::kFileWriteAttributes)))
    return Status::Failure(winerr::kAccessDenied);
  open->node->lastWriteTime = lastWriteTime;
  return Status::Success();
}

Result<port::ByHandleFileInformation> SimFileSystemPort::GetFileInformationByHandle(Handle file) {
  using R = Result<port::ByHandleFileInformation>;
  if (const auto error = process_.machine().Faults().Take(SimCall::GetFileInformationByHandle))
    return R::Failure(*error);
  const SimOpenFile* open = OpenFile(file);
  if (open == nullptr) return R::Failure(winerr::kInvalidHandle);
  // Reading the information needs GENERIC_READ or FILE_READ_ATTRIBUTES; any other access mask gets
  // ERROR_ACCESS_DENIED.
  if (!(open->access & (port::kGenericRead | port::kFileReadAttributes)))
    return R::Failure(winerr::kAccessDenied);
  return R::Success(Files().Information(*open));
}

Result<std::u16string> SimFileSystemPort::GetFinalPathNameByHandleW(Handle file) {
  using R = Result<std::u16string>;
  SimMachine& machine = process_.machine();
  // The call exists only on NT 6.0 and later, so older simulated systems report
  // ERROR_PROC_NOT_FOUND. This is checked before the fault queue, so a fault queued for the call
  // is not used up on a system that lacks it.
  if (machine.VersionInfo().platformId != port::kPlatformNt || !machine.IsAtLeast(6, 0))
    return R::Failure(winerr::kProcNotFound);
  if (const auto error = machine.Faults().Take(SimCall::GetFinalPathNameByHandleW))
    return R::Failure(*error);
  const SimOpenFile* open = OpenFile(file);
  if (open == nullptr) return R::Failure(winerr::kInvalidHandle);
  // The handle follows its object wherever it has been moved. An object that is no longer on any
  // drive gives ERROR_FILE_NOT_FOUND.
  return Files().FinalPath(*open->node);
}

Status SimFileSystemPort::SetFileDispositionInfo(Handle file, bool deleteFile) {
  SimMachine& machine = process_.machine();
  // Only the platform is checked here, with no version test, unlike GetFinalPathNameByHandleW.
  if (machine.VersionInfo().platformId != port::kPlatformNt)
    return Status::Failure(winerr::kProcNotFound);
  if (const auto error = machine.Faults().Take(SimCall::SetFileInformationByHandle))
    return Status::Failure(*error);
  // The delete cost is charged only when deleting, and before the handle is checked, so the clock
  // moves even for an invalid handle. Clearing the flag costs no time.
  if (deleteFile && machine.deleteFileCostMs != 0) machine.Advance(machine.deleteFileCostMs);
  SimOpenFile* open = OpenFile(file);
  if (open == nullptr) return Status::Failure(winerr::kInvalidHandle);
  return Files().SetDisposition(*open, deleteFile);
}

Result<std::uint32_t> SimFileSystemPort::GetFileAttributesW(const std::u16string& path) {
  if (const auto error = process_.machine().Faults().Take(SimCall::GetFileAttributesW))
    return Result<std::uint32_t>::Failure(*error);
  const auto parsed = Path(path);
  if (!parsed.ok()) return Result<std::uint32_t>::Failure(parsed.error);
  const auto data = Files().Attributes(parsed.value);
  if (!data.ok()) return Result<std::uint32_t>::Failure(data.error);
  return Result<std::uint32_t>::Success(data.value.attributes);
}

Result<port::FileAttributeData> SimFileSystemPort::GetFileAttributesExW(
    const std::u16string& path) {
  if (const auto error = process_.machine().Faults().Take(SimCall::GetFileAttributesExW))
    return Result<port::FileAttributeData>::Failure(*error);
  const auto parsed = Path(path);
  if (!parsed.ok()) return Result<port::FileAttributeData>::Failure(parsed.error);
  return Files().Attributes(parsed.value);
}

Status SimFileSystemPort::SetFileAttributesW(const std::u16string& path, std::uint32_t attributes) {
  if (const auto error = process_.machine().Faults().Take(SimCall::SetFileAttributesW))
    return Status::Failure(*error);
  const auto parsed = Path(path);
  if (!parsed.ok()) return Status::Failure(parsed.error);
  return Files().SetAttributes(parsed.value, attributes);
}

Status SimFileSystemPort::DeleteFileW(const std::u16string& path) {
  SimMachine& machine = process_.machine();
  if (const auto error = machine.Faults().Take(SimCall::DeleteFileW))
    return Status::Failure(*error);
  // The cost is charged before the path is parsed, so even a path that fails to parse advances the
  // clock.
  if (machine.deleteFileCostMs != 0) machine.Advance(machine.deleteFileCostMs);
  const auto parsed = Path(path);
  if (!parsed.ok()) return Status::Failure(parsed.error);
  return Files().DeleteFile(parsed.value);
}

Status SimFileSystemPort::RemoveDirectoryW(const std::u16string& path) {
  if (const auto error = process_.machine().Faults().Take(SimCall::RemoveDirectoryW))
    return Status::Failure(*error);
  const auto parsed = Path(path);
  if (!parsed.ok()) return Status::Failure(parsed.error);
  return Files().RemoveFolder(parsed.value);
}

Status SimFileSystemPort::CreateDirectoryW(const std::u16string& path) {
  if (const auto error = process_.machine().Faults().Take(SimCall::CreateDirectoryW))
    return Status::Failure(*error);
  // Folder creation has its own limit of 248 and fails with ERROR_FILENAME_EXCED_RANGE instead of
  // ERROR_PATH_NOT_FOUND.
  const auto parsed = Path(path, 248, false, port::fileerr::kFilenameExcedRange);
  if (!parsed.ok()) return Status::Failure(parsed.error);
  return Files().CreateFolder(parsed.value);
}

Status SimFileSystemPort::CopyFileW(const std::u16string& existing, const std::u16string& target,
                                    bool failIfExists) {
  if (const auto error = process_.machine().Faults().Take(SimCall::CopyFileW))
    return Status::Failure(*error);
  const auto source = Path(existing);
  if (!source.ok()) return Status::Failure(source.error);
  const auto to = Path(target);
  if (!to.ok()) return Status::Failure(to.error);
  return Files().CopyFile(source.value, to.value, failIfExists);
}

Status SimFileSystemPort::MoveFileExW(const std::u16string& existing, const std::u16string& target,
                                      std::uint32_t flags) {
  if (const auto error = process_.machine().Faults().Take(SimCall::MoveFileExW))
    return Status::Failure(*error);
  if (flags & port::kMoveFileDelayUntilReboot) {
    // MOVEFILE_COPY_ALLOWED cannot be combined with a delayed move; the call refuses it before
    // recording anything.
    if (flags & port::kMoveFileCopyAllowed) return Status::Failure(winerr::kInvalidParameter);
    // Recorded with full paths, as Windows records them; the files need not exist yet. The
    // record is carried out by the 64-bit system at boot, so the names are not redirected.
    constexpr SimPathRules kAsNamed{.redirected = false};
    const auto source = ResolvePath(process_, existing, kAsNamed);
    if (!source.ok()) return Status::Failure(source.error);
    std::u16string to;
    // An empty target records a deletion at restart, with an empty target path.
    if (!target.empty()) {
      const auto resolved = ResolvePath(process_, target, kAsNamed);
      if (!resolved.ok()) return Status::Failure(resolved.error);
      to = FullPath(resolved.value);
    }
    // The operation is only appended, in call order, and checks nothing on the file system.
    // Sources and targets that do not exist yet are accepted.
    Files().pendingRenames.push_back(
        {FullPath(source.value), to, (flags & port::kMoveFileReplaceExisting) != 0});
    return Status::Success();
  }
  // An immediate move parses both paths with the normal rules and passes the caller's flags on
  // unchanged.
  const auto source = Path(existing);
  if (!source.ok()) return Status::Failure(source.error);
  const auto to = Path(target);
  if (!to.ok()) return Status::Failure(to.error);
  return Files().MoveFile(source.value, to.value, flags);
}

Result<std::u16string> SimFileSystemPort::GetShortPathNameW(const std::u16string& path) {
  using R = Result<std::u16string>;
  if (const auto error = process_.machine().Faults().Take(SimCall::GetShortPathNameW))
    return R::Failure(*error);
  const auto parsed = Path(path);
  if (!parsed.ok()) return R::Failure(parsed.error);
  // The whole path must exist first, so a missing name fails with the error Attributes reports,
  // before any short path is built.
  if (const auto found = Files().Attributes(parsed.value); !found.ok())
    return R::Failure(found.error);
  // Each name, looked up by the path as written up to it, gives way to its 8.3 name.
  std::u16string shortPath = path.substr(0, RootLength(path));
  std::size_t at = shortPath.size();
  // Separators are copied as they stand. Each name is replaced by its node's 8.3 name if it has
  // one. For example, a folder whose shortName is PROGRA~1 turns "C:\Program Files\x" into
  // "C:\PROGRA~1\x".
  while (at < path.size()) {
    if (IsSeparator(path[at])) {
      shortPath += path[at++];
      continue;
    }
    const std::size_t end = NameEnd(path, at);
    const std::u16string name = path.substr(at, end - at);
    const SimNode* node = nullptr;
    // "." and ".." are kept as written. Every other name is found by parsing the path written up
    // to it, so junctions and ".." before it resolve as the full call resolved them.
    if (name != u"." && name != u"..") {
      if (const auto upTo = Path(path.substr(0, end)); upTo.ok())
        node = Files().Locate(upTo.value).node;
    }
    // A name with no 8.3 name, or one whose lookup failed, is copied unchanged.
    shortPath += node != nullptr && !node->shortName.empty() ? node->shortName : name;
    at = end;
  }
  return R::Success(std::move(shortPath));
}

Result<port::FindFirst> SimFileSystemPort::FindFirstFileW(const std::u16string& pattern) {
  using R = Result<port::FindFirst>;
  if (const auto error = process_.machine().Faults().Take(SimCall::FindFirstFileW))
    return R::Failure(*error);
  // Wildcards are allowed in the last name, with the usual 260 limit.
  const auto parsed = Path(pattern, 260, true);
  if (!parsed.ok()) return R::Failure(parsed.error);
  auto found = Files().Search(parsed.value);
  if (!found.ok()) return R::Failure(found.error);
  auto search = std::make_shared<SimSearchHandle>();
  search->entries = std::move(found.value);
  port::FindFirst first;
  // The first match comes back with the new handle; the rest are served by FindNextFileW.
  first.data = search->entries.front();
  first.handle = process_.AddHandle(std::move(search));
  return R::Success(std::move(first));
}

Result<port::FindData> SimFileSystemPort::FindNextFileW(Handle search) {
  using R = Result<port::FindData>;
  if (const auto error = process_.machine().Faults().Take(SimCall::FindNextFileW))
    return R::Failure(*error);
  auto* handle = dynamic_cast<SimSearchHandle*>(process_.Object(search).get());
  if (handle == nullptr) return R::Failure(winerr::kInvalidHandle);
  // Past the last entry, every call reports ERROR_NO_MORE_FILES, and next is not advanced.
  if (handle->next >= handle->entries.size()) return R::Failure(port::fileerr::kNoMoreFiles);
  return R::Success(handle->entries[handle->next++]);
}

Status SimFileSystemPort::FindClose(Handle search) {
  // Only a search handle is accepted, so a file handle passed here is refused and stays open.
  if (dynamic_cast<SimSearchHandle*>(process_.Object(search).get()) == nullptr)
    return Status::Failure(winerr::kInvalidHandle);
  (void)process_.CloseHandle(search);
  return Status::Success();
}

port::ShellFileOperationResult SimFileSystemPort::SHFileOperationW(
    const port::ShellFileOperation& operation) {
  // result.result carries a Windows error code, and 0 means success.
  port::ShellFileOperationResult result;
  if (const auto error = process_.machine().Faults().Take(SimCall::SHFileOperationW)) {
    result.result = static_cast<int>(*error);
    return result;
  }
  const auto sources = ShellList(operation.from);
  const auto targets = ShellList(operation.to);
  // Only a move is supported, with at least one source and exactly one target. Anything else fails
  // as an invalid parameter before any source is touched.
  if (operation.function != port::kFoMove || sources.empty() || targets.size() != 1) {
    result.result = static_cast<int>(winerr::kInvalidParameter);
    return result;
  }
  // Sources are moved in order, and the first failure returns at once. Moves already made are
  // kept.
  for (const auto& source : sources) {
    const auto from = Path(source);
    if (!from.ok()) {
      result.result = static_cast<int>(from.error);
      return result;
    }
    // The target is parsed again for each source, because the branch below changes the parsed
    // copy.
    auto to = Path(targets.front());
    if (!to.ok()) {
      result.result = static_cast<int>(to.error);
      return result;
    }
    // If the target is an existing folder, the source moves into it under its own last name. A
    // source that is only a root (no parts) is moved onto the target itself.
    if (const SimNode* existing = Files().Locate(to.value).node;
        existing != nullptr && existing->isFolder && !from.value.parts.empty()) {
      // Moving onto a folder moves into it.
      to.value.parts.push_back(from.value.parts.back());
      to.value.trailingSeparator = false;
    } else if ((operation.flags & port::kFofNoConfirmMkdir) && to.value.parts.size() > 1) {
      SimPath folder = to.value;
      folder.parts.pop_back();
      folder.trailingSeparator = false;
      if (Files().Locate(folder).node == nullptr) Files().MakeFolders(FullPath(folder));
    }
    // MOVEFILE_COPY_ALLOWED is passed for every source, as a shell move may cross volumes.
    const Status moved = Files().MoveFile(from.value, to.value, port::kMoveFileCopyAllowed);
    if (!moved.ok()) {
      result.result = static_cast<int>(moved.error);
      return result;
    }
  }
  return result;
}

Status SimFileSystemPort::SetNamedSecurityInfoEmptyDacl(const std::u16string& path,
                                                        std::uint32_t securityInformation) {
  if (const auto error = process_.machine().Faults().Take(SimCall::SetNamedSecurityInfoW))
    return Status::Failure(*error);
  // Only a request that includes DACL information is carried out. The empty DACL makes the object
  // inherit from its parent.
  if (!(securityInformation & port::kDaclSecurityInformation))
    return Status::Failure(winerr::kInvalidParameter);
  const auto parsed = Path(path);
  if (!parsed.ok()) return Status::Failure(parsed.error);
  return Files().ResetPermissions(parsed.value);
}

Status SimFileSystemPort::AdjustTokenPrivilege(const std::string& privilegeName, bool enable) {
  if (const auto error = process_.machine().Faults().Take(SimCall::AdjustTokenPrivileges))
    return Status::Failure(*error);
  // An unknown privilege name fails with ERROR_NO_SUCH_PRIVILEGE, whether enabling or disabling.
  if (!IsKnownPrivilege(privilegeName)) return Status::Failure(port::fileerr::kNoSuchPrivilege);
  // A privilege the token lacks is not enabled; the call succeeds all the same.
  if (!enable)
    process_.enabledPrivileges.erase(privilegeName);
  else if (process_.withheldPrivileges.count(privilegeName) == 0)
    process_.enabledPrivileges.insert(privilegeName);
  return Status::Success();
}

}  // namespace qoz::sim
