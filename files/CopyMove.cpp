// Copying and moving files and folders.
#include <vector>

#include "base/Text.h"
#include "base/WindowsPathText.h"
#include "core/Privileges.h"
#include "core/ScopedHandles.h"
#include "files/DeletionBatch.h"
#include "files/FileOperations.h"
#include "files/LongPaths.h"

namespace qoz {
namespace {

// Streamed copies move 64 KiB per read and write.
constexpr std::uint32_t kStreamChunk = 64 * 1024;
// Shell moves run silently, ask nothing, create folders unasked, show no error dialogs, and do not
// carry the item's security along.
constexpr std::uint16_t kNameUShellFlags = port::kFofSilent | port::kFofNoConfirmation |
                                           port::kFofNoConfirmMkdir | port::kFofNoErrorUi |
                                           port::kFofNoCopySecurityAttribs;

// The plain copy of BestFileCopy: every byte of the source into a new or replaced target.
void StreamCopy(RunContext& run, const std::u16string& source, const std::u16string& target) {
  // The source is opened for shared sequential reading and the target is created or truncated. A
  // failure of either open is raised.
  auto& files = run.port.files;
  const auto in =
      files.CreateFileW(LongPathForm(run.files, source, kLongPathThreshold), port::kGenericRead,
                        port::kFileShareRead | port::kFileShareWrite, port::kOpenExisting,
                        port::kFileFlagSequentialScan);
  if (!in.ok())
    RaiseSystemError(in.error, kMapExistsAsExists, u"BestFileCopy", u"BestFileCopy error ");
  const ScopedHandle inFile(run.port.system, in.value);
  const auto out =
      files.CreateFileW(LongPathForm(run.files, target, kLongPathThreshold), port::kGenericWrite,
                        port::kFileShareRead | port::kFileShareWrite, port::kCreateAlways,
                        port::kFileAttributeNormal);
  if (!out.ok())
    RaiseSystemError(out.error, kMapExistsAsExists, u"BestFileCopy", u"BestFileCopy error ");
  const ScopedHandle outFile(run.port.system, out.value);
  std::vector<std::uint8_t> buffer(kStreamChunk);
  // Each pass reads up to one chunk and writes all of it, and a read of 0 bytes ends the copy. A
  // failed read or a short write raises an access error. A 150 KiB file goes 64, 64, 22, then 0.
  while (true) {
    const auto read = files.ReadFile(inFile.get(), buffer.data(), kStreamChunk);
    if (!read.ok()) throw FileError(kFileErrorAccess);
    if (read.value == 0) break;
    const auto written = files.WriteFile(outFile.get(), buffer.data(), read.value);
    if (!written.ok() || written.value != read.value) throw FileError(kFileErrorAccess);
  }
}

// The fallback of a failed move of a file: copy, then delete the source; when the source
// cannot go, the copy goes again and the move has failed.
bool CopyThenDelete(RunContext& run, const std::u16string& source, const std::u16string& target) {
  // The copy refuses to overwrite an existing target, so a file already there is never lost.
  if (!UniCopyFile(run, source, target, true)) return false;
  if (UniRemoveFile(run, source)) return true;
  const std::uint32_t error = run.files.LastSystemError;
  // A source that would not delete but is gone anyway still counts as moved.
  if (!FileExists(run, source)) return true;
  (void)UniRemoveFile(run, target);
  // The copy is removed again and the deletion's error restored, because the removal may have
  // overwritten it.
  run.files.LastSystemError = error;
  return false;
}

}  // namespace

bool UniCopyFile(RunContext& run, const std::u16string& source, const std::u16string& target,
                 bool failIfExists) {
  const Status copied =
      run.port.files.CopyFileW(LongPathForm(run.files, source, kLongPathThreshold),
                               LongPathForm(run.files, target, kLongPathThreshold), failIfExists);
  if (!copied.ok()) run.files.LastSystemError = copied.error;
  return copied.ok();
}

bool BestFileCopy(RunContext& run, const std::u16string& source, const std::u16string& target) {
  // The system copy is tried first. On failure StreamCopy takes over and raises if it fails too.
  // The answer is then true only if the target exists now and did not before, so a stream copy
  // that replaced a file answers false although the copy is whole.
  if (UniCopyFile(run, source, target, false)) return true;
  const bool existed = FileExists(run, target);
  StreamCopy(run, source, target);
  return FileExists(run, target) && !existed;
}

bool UniMoveFile(RunContext& run, const std::u16string& source, const std::u16string& target) {
  LetGoOfPinnedFolder(run);  // a folder held open cannot be moved, nor one above it
  auto& files = run.port.files;
  const std::u16string from = LongPathForm(run.files, source, kLongPathThreshold);
  const std::u16string to = LongPathForm(run.files, target, kLongPathThreshold);
  // Moving by copy is allowed, so the move can cross volumes.
  const Status moved = files.MoveFileExW(from, to, port::kMoveFileCopyAllowed);
  if (!moved.ok()) {
    run.files.LastSystemError = moved.error;
    run.files.LastMoveStep = u"MoveFileExW";
    return false;
  }
  // The moved item keeps only what it inherits from its new parent.
  (void)SetPrivilege(run, true, "SeRestorePrivilege");
  // The privilege result is ignored. The list is replaced by an empty, unprotected one, so only
  // entries inherited from the new parent apply.
  const Status reset = files.SetNamedSecurityInfoEmptyDacl(
      to, port::kDaclSecurityInformation | port::kUnprotectedDaclSecurityInformation);
  // When the reset fails the item is moved back to where it was, so a failed move leaves it in
  // place. The move back's result is not checked, and LastMoveStep names the failing step for
  // NameU's message.
  if (!reset.ok()) {
    run.files.LastSystemError = reset.error;
    run.files.LastMoveStep = u"UniMoveFile/SetNamedSecurityInfo";
    (void)files.MoveFileExW(to, from, port::kMoveFileCopyAllowed);
    return false;
  }
  return true;
}

bool ReplaceFileInOneStep(RunContext& run, const std::u16string& source,
                          const std::u16string& target) {
  // Any existing target is replaced, and the move is written through before the call returns.
  const Status moved =
      run.port.files.MoveFileExW(LongPathForm(run.files, source, kLongPathThreshold),
                                 LongPathForm(run.files, target, kLongPathThreshold),
                                 port::kMoveFileReplaceExisting | port::kMoveFileWriteThrough);
  if (!moved.ok()) run.files.LastSystemError = moved.error;
  return moved.ok();
}

bool NameU(RunContext& run, const std::u16string& sourcePath, const std::u16string& targetPath) {
  // Trailing backslashes are dropped so that both paths name the items themselves.
  const std::u16string source = WithoutTrailingBackslash(sourcePath);
  const std::u16string target = WithoutTrailingBackslash(targetPath);
  const int kind = PathKind(run, source);
  // Kind 0 means neither a file nor a folder was found and is raised as not found.
  if (kind == 0) throw FileError(kFileErrorNotFound);
  LetGoOfPinnedFolder(run);  // a folder held open cannot be moved, nor one above it

  // The shell route is taken when long-path mode is off or both paths are under the threshold.
  // Otherwise UniMoveFile moves the item.
  const bool shortPaths = !run.files.LongPathMode || (source.size() < kLongPathThreshold &&
                                                      target.size() < kLongPathThreshold);
  if (shortPaths) {
    // An existing target of the same kind is refused before anything moves.
    if ((kind == 2 && FolderExists(run, target)) || (kind == 1 && FileExists(run, target)))
      throw FileError(kFileErrorAlreadyExists);
    port::ShellFileOperation operation;
    operation.function = port::kFoMove;
    // The shell takes null-separated lists ending in an extra null, so each one-item list gets one
    // more null after the unprefixed path.
    operation.from = WithoutLongPathPrefix(source) + std::u16string(1, u'\0');
    operation.to = WithoutLongPathPrefix(target) + std::u16string(1, u'\0');
    operation.flags = kNameUShellFlags;
    const auto result = run.port.files.SHFileOperationW(operation);
    // Success needs both a zero result and no aborted operation.
    if (result.result == 0 && !result.anyOperationsAborted) return true;
    // A file the shell could not move gets copy-then-delete before the shell's code is raised.
    if (kind == 1 && CopyThenDelete(run, source, target)) return true;
    RaiseSystemError(static_cast<std::uint32_t>(result.result),
                     kMapSharingAsDenied | kMapShellDenied | kMapExistsAsExists, u"NameU function",
                     u"SHFileOperationW move error ");
  }
  if (UniMoveFile(run, source, target)) return true;
  // On the long-path route a file also falls back to copy-then-delete, and the raised message
  // names the step that failed.
  if (kind == 1 && CopyThenDelete(run, source, target)) return true;
  RaiseSystemError(run.files.LastSystemError, kMapSharingAsDenied | kMapExistsAsExists,
                   u"NameU function", run.files.LastMoveStep + u" move error ");
}

}  // namespace qoz
