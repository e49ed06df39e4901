#include "app/AfterRestart.h"

#include <string>

#include "base/Text.h"
#include "core/EndProgram.h"
#include "core/RunContext.h"
#include "core/SystemFolders.h"
#include "files/AdminOnlyFolders.h"
#include "files/FileOperations.h"
#include "files/FolderListing.h"
#include "files/RestartReplacement.h"
#include "files/TextFiles.h"
#include "processes/ProcessListing.h"
#include "steps/ComServers.h"
#include "steps/InUseSystemFiles.h"
#include "tasks/TaskOperations.h"

namespace qoz {
namespace {

// Registers one file of the list, with the redirection its bitness needs.
void RegisterListedFile(RunContext& run, const std::u16string& line) {
  std::u16string path = line;
  const bool registering = !Contains(path, u"<NOREG>");
  for (const char16_t* tag : {u"<YESREG>", u"<NOREG>"})
    if (const std::size_t at = path.find(tag); at != std::u16string::npos) path.erase(at);
  const std::size_t bits = path.find(u"<64BIT>");
  const bool is64 = bits != std::u16string::npos;
  if (is64) path.erase(bits);

  bool switchedOff = false;
  bool switchedOn = false;
  if (run.windows.Is64BitWindows && is64 && !run.redirection.FsRedirectionOff)
    switchedOff = DisableFileRedirection(run.port.system, run.redirection) != 0;
  if (run.windows.Is64BitWindows && !is64 && run.redirection.FsRedirectionOff)
    switchedOn = RevertFileRedirection(run.port.system, run.redirection) != 0;
  // Only a file that is there to be read is registered (not a link, not a missing name).
  if (registering && CanOpenForReading(run, path)) {
    if (is64)
      (void)RegisterWithRegsvr32(run, run.folders.SystemFolder, path);
    else
      (void)RegisterServer(run, path);
  }
  if (switchedOff) (void)RevertFileRedirection(run.port.system, run.redirection);
  if (switchedOn) (void)DisableFileRedirection(run.port.system, run.redirection);
}

// Schedules the folder for deletion at the next restart when the listing of it holds exactly
// one entry (the folder below, which goes first).
void ScheduleWhenOnlyOneEntry(RunContext& run, const std::u16string& folder) {
  ListFolderContents(run, folder, u"*.*", kListFilesAndFolders, false, false, false, 100000, 40000);
  if (run.files.FileList.size() == 1) ReplaceAtRestart(run, folder, u"");
  ClearFolderLists(run);
}

// Each helper task deletes the other one first, then itself: without stopping a running
// instance, and when that fails, once more stopping it.
void DeleteHelperTasks(RunContext& run, const std::u16string& writer, bool fromTaskOne) {
  const std::u16string name = std::u16string(kHelperTaskPrefix) + writer;
  static constexpr const char16_t* kFromTaskOne[] = {u"-2", u"-1"};
  static constexpr const char16_t* kFromTaskTwo[] = {u"-1", u"-2"};
  for (const char16_t* suffix : fromTaskOne ? kFromTaskOne : kFromTaskTwo) {
    if (DeleteScheduledTask(run, name + suffix, u"\\", true)) continue;
    run.port.ui.PumpWaitingMessages();
    (void)DeleteScheduledTask(run, name + suffix, u"\\", false);
  }
}

void WorkThroughTheList(RunContext& run, const std::u16string& arguments) {
  const std::u16string upper = UpperCase(arguments);
  const bool fromTaskOne = Contains(upper, u"/WTS1");
  const bool fromTaskTwo = Contains(upper, u"/WTS2");
  const std::u16string folder = arguments.substr(upper.find(u"/PROCREG:") + 9);
  const std::u16string list = folder + kInUseListName;
  FindSystemFolders(run);
  if (Trim(folder).empty()) return;
  // The helper runs elevated: a folder or list that anyone but administrators could have
  // changed is not worked through, and nothing is done.
  if (!IsAdminOnly(run, folder) || !IsAdminOnly(run, list)) return;

  const int number = FreeFileNumber(run);
  (void)OpenForInput(run, list, number);
  const std::u16string base = ReadLine(run, number).text;
  const LineRead second = ReadLine(run, number);
  const std::u16string writer = second.text;
  for (bool more = second.moreFollows; more;) {
    const LineRead line = ReadLine(run, number);
    more = line.moreFollows;
    if (line.text.substr(0, 7) == u"DELETE:") {
      try {
        (void)RmDir(run, Trim(line.text.substr(7)));
      } catch (const FileError&) {
        // A folder that is not empty or not there stays as it is.
      }
    } else if (!Trim(line.text).empty()) {
      RegisterListedFile(run, line.text);
    }
  }
  CloseFile(run, number);
  run.port.ui.PumpWaitingMessages();
  (void)SetAttributes(run, list, 0);
  try {
    (void)Kill(run, list);
  } catch (const FileError&) {
    // The list stays; a later start registers again.
  }

  ListFolderContents(run, folder, u"*.*", kListFiles, false, false, false, 100000, 40000);
  const std::vector<std::u16string> left = run.files.FileList;
  ClearFolderLists(run);
  bool empty = left.empty();
  if (left.size() == 1 && EqualsIgnoringCase(folder, run.own.OwnFolder)) {
    ReplaceAtRestart(run, run.own.OwnFolder + u"\\" + run.own.OwnBaseName + u".exe", u"");
    empty = true;
  }
  if (empty) {
    ReplaceAtRestart(run, folder, u"");
    ScheduleWhenOnlyOneEntry(run, base + kInUseRootName);
    ScheduleWhenOnlyOneEntry(run, base + kPlatformFolder);
  }
  if (fromTaskOne || fromTaskTwo) {
    CloseFile(run, kAllFiles);
    DeleteHelperTasks(run, writer, fromTaskOne);
  }
}

}  // namespace

void ProcessAfterRestart(RunContext& run) {
  try {
    WorkThroughTheList(run, run.CommandArguments);
  } catch (const FileError&) {
    // An unreadable or missing list ends the run quietly.
  }
  CloseFile(run, kAllFiles);
  EndProgram(run, 0);
}

bool PreviousInstanceRunning(RunContext& run) {
  if (!TakeProcessList(run, true)) return false;
  const std::u16string own = UpperCase(run.own.OwnBaseName + u".exe");
  int same = 0;
  for (const ProcessListEntry& entry : run.processes.ProcessList) {
    const std::size_t slash = entry.image.rfind(u'\\');
    const std::u16string name =
        UpperCase(slash == std::u16string::npos ? entry.image : entry.image.substr(slash + 1));
    if (name == own) ++same;
  }
  return same > 1;
}

}  // namespace qoz
