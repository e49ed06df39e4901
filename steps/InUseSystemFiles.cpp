#include "steps/InUseSystemFiles.h"

#include "base/Text.h"
#include "core/RunContext.h"
#include "core/TaskItemRecords.h"
#include "files/AdminOnlyFolders.h"
#include "files/FileOperations.h"
#include "files/FolderListing.h"
#include "files/RestartReplacement.h"
#include "files/TextFiles.h"
#include "registry/RegistryLayer.h"
#include "tasks/CreateScheduledTask.h"
#include "tasks/TaskItem.h"
#include "tasks/TaskOperations.h"

namespace qoz {
namespace {

constexpr char16_t kHelperDescription[] =
    u"This is used by the QOZ Setup installer platform to process in-use system files after "
    u"reboot. The task is typically run once and then deleted.";
constexpr char16_t kRunOnceKey[] = u"SOFTWARE\\MICROSOFT\\WINDOWS\\CURRENTVERSION\\RUNONCE";

std::u16string Number(int n) { return FromUtf8(std::to_string(n)); }

// The platform's folder and the in-use root under `base`, made or found so that only
// administrators can change them.
bool UseInUseBase(RunContext& run, const std::u16string& base) {
  run.InUseBaseFolder = base;
  return UseAdminOnlyFolder(run, base + kPlatformFolder) &&
         UseAdminOnlyFolder(run, base + kInUseRootName);
}

// The in-use root under the common application data, else under the temporary folder.
bool ChooseInUseBase(RunContext& run) {
  if (UseInUseBase(run, run.folders.CommonAppDataFolder)) return true;
  run.port.ui.PumpWaitingMessages();
  return UseInUseBase(run, run.folders.TempFolder);
}

// The in-use folder of this run: the first free number under the in-use root, made new for
// this run (a folder that appears there meanwhile is not taken). False when no folder can be
// used: the files are then replaced at the restart but not registered afterwards.
bool ChooseInUseFolder(RunContext& run) {
  if (!ChooseInUseBase(run)) return false;
  int n = 1;
  while (PathKind(run, run.InUseBaseFolder + kInUseRootName + u"\\" + Number(n)) != 0) ++n;
  run.InUseFolderNumber = n;
  run.InUseFolder = run.InUseBaseFolder + kInUseRootName + u"\\" + Number(n);
  bool made = CreateAdminOnlyFolder(run, run.InUseFolder);
  run.port.ui.PumpWaitingMessages();
  if (!made) made = CreateAdminOnlyFolder(run, run.InUseFolder);
  if (!made && UseInUseBase(run, run.folders.TempFolder)) {
    run.InUseFolder = run.InUseBaseFolder + kInUseRootName + u"\\" + Number(n);
    made = CreateAdminOnlyFolder(run, run.InUseFolder);
  }
  if (!made) run.InUseFolder.clear();
  return made;
}

// The run's list with one more line, written whole beside the list and put in its place in one
// step: the after-restart helper finds the list as it was or as it is now, never a part of it
// (a list cut short would take a file's path for the header it lacks). The run writes the
// list from the lines it keeps, so what it finds in its new folder is never read back.
void AppendToList(RunContext& run, const std::u16string& line) {
  const std::u16string list = run.InUseFolder + kInUseListName;
  std::vector<std::u16string> lines = run.InUseListLines;
  if (lines.empty()) lines = {run.InUseBaseFolder, run.own.OwnBaseName};
  lines.push_back(line);
  // Not written: the file is still replaced at the restart, only not registered afterwards.
  if (WriteLinesInOneStep(run, list, lines)) run.InUseListLines = std::move(lines);
}

void WriteRunOnceValue(RunContext& run, const std::u16string& helper,
                       const std::u16string& arguments) {
  // A profile without the key would lose the value: the key is made first. The helper's path
  // is quoted: unquoted, Windows would first try "C:\ProgramData\QOZ.exe" and the like, which
  // standard users may create.
  CreateRegKey(run, port::kHkeyCurrentUser, kRunOnceKey);
  int kind = kRegKindText;
  (void)SetRegValue(run, port::kHkeyCurrentUser, kRunOnceKey, run.own.OwnBaseName + u"QOZRegMod",
                    u"\"" + helper + u"\" " + arguments, kind);
}

bool CreateHelperTask(RunContext& run, int task, const std::u16string& helper,
                      const std::u16string& arguments) {
  TaskItemRecords records;
  if (!ParseTaskItem(run, RestartHelperTaskText(run, task, helper, arguments), u"CREATE", u":",
                     records))
    return false;
  const std::int16_t result = CreateScheduledTask(run, records.create);
  return result == kTaskRegistered || result == kTaskRegisteredPartly;
}

}  // namespace

std::u16string RestartHelperTaskText(RunContext& run, int task, const std::u16string& helper,
                                     const std::u16string& arguments) {
  const bool user = task == 1;
  const std::u16string account = run.accounts.CurrentUserAccount;
  const std::u16string lines[] = {
      u"TaskName:" + std::u16string(kHelperTaskPrefix) + run.own.OwnBaseName + u"-" + Number(task),
      u"TaskDesc:" + std::u16string(kHelperDescription),
      u"TaskFolder:\\",
      u"TaskAuthor:QOZ Setup Installer Platform",
      u"ActionEXE:" + helper,
      u"ActionEXEArgs:" + std::u16string(user ? u"/WTS1 " : u"/WTS2 ") + arguments,
      u"ExecutionTimeLimit:PT5M",
      u"BlockHardTerminate:False",
      u"NoBatteryStart:False",
      u"StartWhenAvailable:False",
      u"MultipleInstances:2",
      u"LogonType:TASK_LOGON_INTERACTIVE_TOKEN",
      u"UserId:" + (user ? account : std::u16string(u"SYSTEM")),
      u"Hidden:False",
      u"RunElevated:True",
      u"RunElevatedCreateAnyway:False",
      u"RestartCount:2",
      std::u16string(u"RestartInterval:") + (user ? u"PT15M" : u"PT20M"),
      u"TriggerType:TASK_TRIGGER_LOGON",
      user ? u"TriggerUserId:" + account : std::u16string(u"TriggerDelay:PT0M20S"),
      u"TriggerStopTime:NOW+7TNOW",
      u"DeleteExpiredTaskAfter:PT30M",
  };
  std::u16string text;
  for (const std::u16string& line : lines) {
    if (!text.empty()) text += u"\r\n";
    text += line;
  }
  return text;
}

void PrepareRestartHelper(RunContext& run) {
  const std::u16string own = run.own.OwnFolder + u"\\" + run.own.OwnBaseName + u".exe";
  std::u16string helper = run.InUseFolder + kRestartHelperName;
  if (!UniCopyFile(run, own, helper, false)) {
    helper = own;
    run.KeepOwnExecutable = true;
  }
  const std::u16string arguments = u"/PROCUN /PROCREG:" + run.InUseFolder;
  if (!IsTaskSchedulerAvailable(run) || run.windows.MajorVersion < 6) {
    WriteRunOnceValue(run, helper, arguments);
    return;
  }
  if (CreateHelperTask(run, 1, helper, arguments))
    (void)CreateHelperTask(run, 2, helper, arguments);
  else
    WriteRunOnceValue(run, helper, arguments);
}

void RecordInUseSystemFile(RunContext& run, const std::u16string& copy,
                           const std::u16string& target, bool is64) {
  ReplaceAtRestart(run, copy, target);
  run.PendingAtRebootList.push_back(copy);
  run.RebootState = 2;
  // Without a folder only administrators can change, there is no helper in this run.
  if (run.InUseFolderNumber == 0 && !run.RestartHelperPrepared && !ChooseInUseFolder(run))
    run.RestartHelperPrepared = true;
  if (run.InUseFolder.empty()) return;
  run.port.ui.PumpWaitingMessages();
  AppendToList(run, is64 ? target + u"<64BIT>" : target);
  if (!run.RestartHelperPrepared) {
    PrepareRestartHelper(run);
    run.RestartHelperPrepared = true;
  }
}

void CleanPlatformFolders(RunContext& run) {
  for (const std::u16string& base : {run.folders.CommonAppDataFolder, run.folders.TempFolder}) {
    const std::u16string platform = base + kPlatformFolder;
    try {
      if (!FolderExistsStrict(run, platform) || IsReparsePoint(run, platform)) continue;
      ListFolderContents(run, platform, u"*.*", kListFilesAndFolders, true, false, false, 100000,
                         40000);
      const std::vector<std::u16string> entries = run.files.FileList;
      if (entries.empty()) {
        (void)RmDir(run, platform);
      } else if (entries.size() == 1 && EqualsIgnoringCase(entries[0], base + kInUseRootName)) {
        (void)RmDir(run, base + kInUseRootName);
        (void)RmDir(run, platform);
      } else if (entries.size() > 1) {
        run.KeepOwnExecutable = true;
      }
    } catch (const FileError&) {
      // Passed over: the folders stay.
    }
    ClearFolderLists(run);
  }
}

}  // namespace qoz
