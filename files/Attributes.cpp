// Attributes, existence tests and sizes.
#include "base/Text.h"
#include "core/ScopedHandles.h"
#include "files/FileOperations.h"
#include "files/LongPaths.h"

namespace qoz {
namespace {

// Access denied, sharing violation and lock violation mean something is there but the system would
// not describe it. The existence tests below count these errors as present.
bool RefusedToSay(std::uint32_t error) {
  return error == winerr::kAccessDenied || error == port::fileerr::kSharingViolation ||
         error == port::fileerr::kLockViolation;
}

}  // namespace

std::uint32_t GetAttr(RunContext& run, const std::u16string& path) {
  const auto attributes =
      run.port.files.GetFileAttributesW(LongPathForm(run.files, path, kAlwaysLongPath));
  // The error is stored in LastSystemError before it is raised as a FileError, which
  // FolderExistsStrict relies on catching.
  if (!attributes.ok()) {
    run.files.LastSystemError = attributes.error;
    RaiseSystemError(attributes.error, kMapExistsAsExists, u"GetAttr function", u"GetAttr error ");
  }
  // The normal attribute alone comes back as 0, so a plain file reads as no bits set. Every other
  // value is returned unchanged.
  return attributes.value == port::kFileAttributeNormal ? 0 : attributes.value;
}

bool SetAttributes(RunContext& run, const std::u16string& path, std::uint32_t attributes) {
  const Status set =
      run.port.files.SetFileAttributesW(LongPathForm(run.files, path, kAlwaysLongPath), attributes);
  if (!set.ok()) run.files.LastSystemError = set.error;
  return set.ok();
}

// On a wildcard path, any match that is neither hidden, system nor a folder makes the test true.
// Otherwise the attributes lookup below decides.
bool FileExists(RunContext& run, const std::u16string& path) {
  const std::u16string system = LongPathForm(run.files, path, kAlwaysLongPath);
  auto found = run.port.files.FindFirstFileW(system);
  if (found.ok()) {
    const ScopedFindHandle search(run.port.files, found.value.handle);
    constexpr std::uint32_t kNotAPlainFile =
        port::kFileAttributeHidden | port::kFileAttributeSystem | port::kFileAttributeDirectory;
    bool plainFile = (found.value.data.attributes & kNotAPlainFile) == 0;
    // Later matches are walked until a plain file turns up or the search runs out.
    while (!plainFile) {
      const auto next = run.port.files.FindNextFileW(search.get());
      if (!next.ok()) break;
      plainFile = (next.value.attributes & kNotAPlainFile) == 0;
    }
    if (plainFile) return true;
  }
  const auto attributes = run.port.files.GetFileAttributesW(system);
  // Any item the attributes lookup finds counts here, folders and hidden files included, and a
  // refused lookup counts too.
  if (attributes.ok()) return true;
  return RefusedToSay(attributes.error);
}

bool FolderExists(RunContext& run, const std::u16string& path) {
  // The lookup is made with exactly one trailing backslash, so "C:\Tools" is asked as "C:\Tools\".
  // A path already ending in one is left as written.
  const std::u16string folder = !path.empty() && path.back() == u'\\' ? path : path + u"\\";
  const auto attributes =
      run.port.files.GetFileAttributesW(LongPathForm(run.files, folder, kAlwaysLongPath));
  // A found item counts only if it is a folder, while a refused lookup still counts as present.
  if (attributes.ok()) return (attributes.value & port::kFileAttributeDirectory) != 0;
  return RefusedToSay(attributes.error);
}

bool FolderExistsStrict(RunContext& run, const std::u16string& path) {
  try {
    // Unlike FolderExists, any failed lookup, refused or not, reads as no folder.
    return (GetAttr(run, path) & port::kFileAttributeDirectory) != 0;
  } catch (const FileError&) {
    return false;
  }
}

bool IsReparsePoint(RunContext& run, const std::u16string& path) {
  std::u16string item = path;
  while (item.size() > 3 && item.back() == u'\\') item.pop_back();
  const auto attributes =
      run.port.files.GetFileAttributesW(LongPathForm(run.files, item, kAlwaysLongPath));
  return attributes.ok() && (attributes.value & port::kFileAttributeReparsePoint) != 0;
}

int PathKind(RunContext& run, const std::u16string& path) {
  // Folders are tested first: 2 for a folder, 1 for a file, 0 for neither. Since FolderExists
  // counts a refused lookup as present, a refused path gives 2.
  if (FolderExists(run, path)) return 2;
  if (FileExists(run, path)) return 1;
  return 0;
}

std::int64_t FileLength(RunContext& run, const std::u16string& path) {
  const auto data =
      run.port.files.GetFileAttributesExW(LongPathForm(run.files, path, kLongPathThreshold));
  if (!data.ok()) {
    run.files.LastSystemError = data.error;
    // -1 marks failure, so a missing file is told apart from an empty one.
    return -1;
  }
  // The size is joined from two 32-bit halves: high 1 and low 16 give 4,294,967,312 bytes.
  return static_cast<std::int64_t>((static_cast<std::uint64_t>(data.value.fileSizeHigh) << 32) |
                                   data.value.fileSizeLow);
}

std::uint64_t LastWriteTime(RunContext& run, const std::u16string& path) {
  const auto data =
      run.port.files.GetFileAttributesExW(LongPathForm(run.files, path, kLongPathThreshold));
  if (!data.ok()) {
    run.files.LastSystemError = data.error;
    // 0 stands for failure here, with the error kept in LastSystemError.
    return 0;
  }
  return data.value.lastWriteTime;
}

bool SetLastWriteTime(RunContext& run, const std::u16string& path, std::uint64_t lastWriteTime) {
  auto& files = run.port.files;
  // The file is opened for attribute writing only, sharing everything, and without following a
  // reparse point, so a link gets its own time set.
  const auto opened = files.CreateFileW(
      LongPathForm(run.files, path, kLongPathThreshold), port::kFileWriteAttributes,
      port::kFileShareRead | port::kFileShareWrite | port::kFileShareDelete, port::kOpenExisting,
      port::kFileFlagOpenReparsePoint);
  if (!opened.ok()) {
    run.files.LastSystemError = opened.error;
    return false;
  }
  // The handle closes when this scope ends, after the time has been set.
  const ScopedHandle handle(run.port.system, opened.value);
  const Status set = files.SetFileTime(handle.get(), lastWriteTime);
  if (!set.ok()) run.files.LastSystemError = set.error;
  return set.ok();
}

}  // namespace qoz
