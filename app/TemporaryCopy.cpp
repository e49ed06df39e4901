#include "app/TemporaryCopy.h"

#include <optional>

#include "accounts/AdminChecks.h"
#include "base/Text.h"
#include "core/EndProgram.h"
#include "core/Environment.h"
#include "files/DeletionGuard.h"
#include "files/FileOperations.h"
#include "files/FolderListing.h"
#include "processes/RunProgram.h"
#include "uninstall/TemporaryCopyFolder.h"
#include "uninstall/UninstQuestion.h"

namespace qoz {
namespace {

// Folder names drawn before giving up: each draw is 64 random bits, so a second one is only
// needed when someone made that folder on purpose.
constexpr int kFolderNameDraws = 8;

// The exit code of the copy as this process reports it: the uninstaller's own codes pass; a
// code outside them (a crash, a kill) is a failed uninstall, never a success.
std::int16_t ReportedExitCode(std::uint32_t copyExitCode) {
  return copyExitCode <= 0x7FFF ? static_cast<std::int16_t>(copyExitCode) : 2;
}

// Makes a new, empty folder for the copy; nullopt when none could be made.
std::optional<std::u16string> MakeCopyFolder(RunContext& run) {
  for (int draw = 0; draw < kFolderNameDraws; ++draw) {
    const auto name = DrawTemporaryCopyFolderName(run.port.system);
    if (!name) return std::nullopt;
    const std::u16string folder = run.folders.TempFolder + u"\\" + *name;
    // Only a folder this call made counts: one that exists already may hold anything.
    if (UniCreateFolder(run, folder)) return folder;
  }
  return std::nullopt;
}

// A copy of the same name directly in the temporary folder, where earlier versions put it.
void DeleteLeftOverCopy(RunContext& run) {
  const std::u16string leftOver = run.folders.TempFolder + u"\\" + run.own.OwnBaseName + u".exe";
  if (!FileExists(run, leftOver)) return;
  try {
    (void)Kill(run, leftOver);
  } catch (const FileError&) {
    // Still in use or protected: it stays, and the copy goes elsewhere anyway.
  }
}

// The working copies of earlier runs that ended without removing theirs (a copy's removal waits
// for a restart): a folder of a copy's name directly under the temporary folder that holds one
// program and nothing else. A copy still running cannot be deleted and stays; a folder that holds
// anything else is not a copy's.
void DeleteEarlierCopies(RunContext& run) {
  const std::u16string& temp = run.folders.TempFolder;
  if (Trim(temp).empty()) return;
  std::uint32_t seen = 0;
  for (const port::FindData& entry : ReadFolder(run, temp + u"\\", seen)) {
    const std::u16string folder = temp + u"\\" + entry.fileName;
    if ((entry.attributes & port::kFileAttributeDirectory) == 0 ||
        (entry.attributes & port::kFileAttributeReparsePoint) != 0 ||
        !IsTemporaryCopyFolder(folder, temp))
      continue;
    std::uint32_t inside = 0;
    const std::vector<port::FindData> contents = ReadFolder(run, folder + u"\\", inside);
    if (contents.size() != 1 || (contents[0].attributes & port::kFileAttributeDirectory) != 0 ||
        !UpperCase(contents[0].fileName).ends_with(u".EXE") || !MayDeleteUnder(run, folder, folder))
      continue;
    if (UniRemoveFile(run, folder + u"\\" + contents[0].fileName))
      (void)UniRemoveEmptyFolder(run, folder);
  }
}

std::u16string CopyArguments(RunContext& run) {
  const std::u16string arguments = Trim(run.CommandArguments);
  if (Contains(UpperCase(arguments), u"QOZUN")) return arguments;
  const std::u16string beside = run.own.OwnFolder + u"\\qozun.dat";
  if (FileExists(run, beside)) return beside + u" " + arguments;
  return arguments;
}

// The definition asks for an administrator and this process does not have the rights in
// effect: the copy goes through the elevation prompt (Vista and later).
bool NeedsElevation(RunContext& run) {
  if (!run.definition.AdminRequired || run.windows.MajorVersion <= 5) return false;
  if (run.windows.PlatformId != kPlatformNt) return false;
  if (!IsAdministrator(run)) return true;
  const int state = UacAdminState(run);
  return state == 0 || state == 3 || state == 6;
}

}  // namespace

void RelaunchFromTemporaryCopy(RunContext& run) {
  FindSystemFolders(run);
  DeleteLeftOverCopy(run);
  DeleteEarlierCopies(run);

  // The definition is read before anything is copied: a run that ends with the definition's
  // message, the help or the module information leaves no copy behind.
  run.CommandArguments = CopyArguments(run);
  run.RelaunchPending = true;
  UninstQuestionForm form;
  LoadUninstQuestion(run, form);

  const std::u16string source = run.own.OwnFolder + u"\\" + run.own.OwnBaseName + u".exe";
  const std::optional<std::u16string> folder = MakeCopyFolder(run);
  if (!folder) EndProgram(run, 0);
  const std::u16string copy = *folder + u"\\" + run.own.OwnBaseName + u".exe";
  try {
    (void)BestFileCopy(run, source, copy);
  } catch (const FileError&) {
    // Whether a copy is there is checked next.
  }
  run.port.ui.PumpWaitingMessages();
  if (!FileExists(run, copy)) {
    (void)UniRemoveEmptyFolder(run, *folder);
    EndProgram(run, 0);
  }

  const bool elevate = NeedsElevation(run);
  const bool automatic = run.question.AutoUninstallMode != kFlagFalse;
  // The copy gets the temporary folder as its working folder from the launch in any case.
  (void)SetWorkingFolder(run.port.system, run.folders.TempFolder);
  const bool wait = elevate || automatic;
  const int method = elevate ? kLaunchShellExecuteEx : kLaunchCreateProcess;
  const bool started =
      RunProgram(run, u"\"" + copy + u"\"", run.CommandArguments + u" /PP", run.folders.TempFolder,
                 wait, port::kSwShowNormal, elevate, method, 0);
  if (automatic) EndProgram(run, started ? ReportedExitCode(run.launcher.LastExitCode) : 2);
  EndProgram(run, 0);
}

}  // namespace qoz
