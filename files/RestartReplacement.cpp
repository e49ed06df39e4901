// The renames and deletions at the next restart go through MoveFileExW's record, which the
// session manager carries out at boot, before any program can hold the files again.
#include "files/RestartReplacement.h"

#include <algorithm>

#include "base/Text.h"
#include "files/FileOperations.h"
#include "files/LongPaths.h"
#include "platform/SystemFolderRedirection.h"

namespace qoz {
namespace {

bool IsWindows2000(const WindowsVersion& windows) {
  return windows.MajorVersion == 5 && windows.MinorVersion == 0;
}

// The 8.3 form of a path, up to its first NUL; the path as given when the system has none for
// it (it does not exist, or the call failed).
std::u16string ShortForm(RunContext& run, const std::u16string& path) {
  const auto shortPath = run.port.files.GetShortPathNameW(path);
  if (!shortPath.ok()) return path;
  std::u16string cut = CutAtNul(shortPath.value);
  return cut.empty() ? path : cut;
}

// The path as the 64-bit system reads it at boot: while this 32-bit program's view of the
// System folder is redirected, the System folder in it is the SysWOW64 folder (and Sysnative
// the System folder). Both paths of a record need it: a deletion recorded with the System
// folder would otherwise delete the 64-bit file of the same name.
std::u16string BootPath(const RunContext& run, const std::u16string& path) {
  if (!run.windows.Is64BitWindows || run.redirection.FsRedirectionOff) return path;
  if (run.folders.WindowsFolder.empty()) return path;
  return port::RedirectSystemFolder(path, run.folders.WindowsFolder);
}

void RaiseRebootState(RunContext& run) {
  run.RebootState = std::max<std::int16_t>(run.RebootState, 1);
}

}  // namespace

void ReplaceAtRestart(RunContext& run, const std::u16string& source, const std::u16string& target) {
  if (run.windows.PlatformId != static_cast<std::int32_t>(port::kPlatformNt) || source.empty())
    return;
  const std::u16string from =
      ShortForm(run, LongPathForm(run.files, BootPath(run, source), kLongPathThreshold));
  if (target.empty()) {
    (void)run.port.files.MoveFileExW(from, u"", port::kMoveFileDelayUntilReboot);
    return;
  }
  std::u16string to = LongPathForm(run.files, BootPath(run, target), kLongPathThreshold);
  if (IsWindows2000(run.windows)) to = ShortForm(run, to);
  (void)run.port.files.MoveFileExW(
      from, to, port::kMoveFileDelayUntilReboot | port::kMoveFileReplaceExisting);
}

void ScheduleLockedFolders(RunContext& run) {
  for (const std::u16string& folder : run.LockedFolderList) {
    if (!FolderExistsStrict(run, folder)) continue;
    ReplaceAtRestart(run, folder, u"");
    RaiseRebootState(run);
  }
  run.LockedFolderList.clear();
}

void ScheduleUnlessLocked(RunContext& run, const std::u16string& path) {
  const auto& locked = run.LockedFolderList;
  if (std::any_of(locked.begin(), locked.end(),
                  [&](const std::u16string& folder) { return EqualsIgnoringCase(folder, path); }))
    return;
  ReplaceAtRestart(run, path, u"");
  RaiseRebootState(run);
}

}  // namespace qoz
