// Deleting files: one file by name, or the files of one folder by a name pattern, always
// leaving the files of the keep list alone. The system's search matches short names too, so
// each name it returns is matched again by its long name.
#include "base/Text.h"
#include "core/ScopedHandles.h"
#include "core/UninstallLog.h"
#include "files/DeletionBatch.h"
#include "files/DeletionGuard.h"
#include "files/FileOperations.h"
#include "files/LongPaths.h"
#include "files/NamePattern.h"

namespace qoz {
namespace {

constexpr std::uint32_t kPumpEvery = 100;

[[noreturn]] void RaiseKillError(std::uint32_t code) {
  RaiseSystemError(code, kMapCommon, u"Kill (overloaded) function", u"UniRemoveFile error ");
}

bool KillOne(RunContext& run, const std::u16string& path) {
  if (IsKeptPath(run, path)) {
    NoteInJournal(run, journal::Action::kKeptByKeepList, path);
    return false;
  }
  if (UniRemoveFile(run, path)) return true;
  const std::uint32_t error = run.files.LastSystemError;
  if (FolderExists(run, path)) throw FileError(kFileErrorNotFound);
  RaiseKillError(error);
}

// Deletes a file; a read-only one has its attributes cleared and is deleted again. Clearing
// only on refusal spares a call per file, and a file that stays keeps its attributes.
bool RemoveClearingReadOnly(RunContext& run, const std::u16string& file) {
  if (UniRemoveFile(run, file)) return true;
  if (run.files.LastSystemError != winerr::kAccessDenied) return false;
  (void)SetAttributes(run, file, 0);
  return UniRemoveFile(run, file);
}

// `counts` is given by a sweep, whose files the guard asks about one by one.
bool KillPattern(RunContext& run, const std::u16string& path, const SharedFileCounts* counts) {
  if (KeepListCoversPattern(run, path)) {
    NoteInJournal(run, journal::Action::kKeptByKeepList, path);
    return false;
  }
  const std::size_t separator = path.rfind(u'\\');
  const std::u16string folder = separator == std::u16string::npos ? u"" : path.substr(0, separator);
  const std::u16string pattern =
      separator == std::u16string::npos ? path : path.substr(separator + 1);
  if (!MayDeleteUnder(run, folder, path)) return false;
  if (!FolderExists(run, folder)) throw FileError(kFileErrorNotFound);
  const DeletionBatch batch(run);

  auto& files = run.port.files;
  std::uint32_t matched = 0, failed = 0, lastError = 0, entries = 0;
  auto found = files.FindFirstFileW(LongPathForm(run.files, path, kAlwaysLongPath));
  if (found.ok()) {
    const ScopedFindHandle search(files, found.value.handle);
    port::FindData data = found.value.data;
    while (true) {
      constexpr std::uint32_t kSkipped =
          port::kFileAttributeDirectory | port::kFileAttributeReparsePoint;
      if (data.fileName != u"." && data.fileName != u".." && (data.attributes & kSkipped) == 0 &&
          NameMatchesPattern(pattern, data.fileName)) {
        ++matched;
        const std::u16string file = folder + u"\\" + data.fileName;
        if (IsKept(run, folder, data.fileName)) {
          NoteInJournal(run, journal::Action::kKeptByKeepList, file);
        } else if (counts != nullptr && !MaySweepFile(run, *counts, file)) {
          // another program's file: it stays
        } else if (!RemoveClearingReadOnly(run, file)) {
          ++failed;
          lastError = run.files.LastSystemError;
        }
      }
      if (++entries % kPumpEvery == 0) run.port.ui.PumpWaitingMessages();
      auto next = files.FindNextFileW(search.get());
      if (!next.ok()) break;
      data = std::move(next.value);
    }
  }
  run.port.ui.PumpWaitingMessages();
  if (matched == 0) throw FileError(kFileErrorNotFound);
  if (failed == 0) return true;
  RaiseKillError(lastError);
}

}  // namespace

bool KillClearingReadOnly(RunContext& run, const std::u16string& path) {
  try {
    return Kill(run, path);
  } catch (const FileError& error) {
    if (error.Number != kFileErrorPermissionDenied) throw;
  }
  (void)SetAttributes(run, path, 0);
  return Kill(run, path);
}

bool Kill(RunContext& run, const std::u16string& path) {
  if (Contains(path, u"*.")) return KillPattern(run, path, nullptr);
  return KillOne(run, path);
}

bool KillSweeping(RunContext& run, const std::u16string& pattern, const SharedFileCounts& counts) {
  return KillPattern(run, pattern, &counts);
}

}  // namespace qoz
