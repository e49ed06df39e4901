#include "steps/SystemFileBackups.h"

#include <algorithm>
#include <optional>

#include "base/Text.h"
#include "core/FileRedirection.h"
#include "core/RunContext.h"
#include "files/CopyIntoPlace.h"
#include "files/FileOperations.h"
#include "files/FolderListing.h"
#include "files/InstallationTime.h"
#include "files/RestartReplacement.h"
#include "files/TextFiles.h"
#include "steps/BackupIndex.h"
#include "steps/ComServers.h"
#include "steps/InUseSystemFiles.h"
#include "ui/SysBackupFiles.h"
#include "ui/WaitCursor.h"

namespace qoz {
namespace {

constexpr std::size_t kMaxListedFiles = 100000;
constexpr std::size_t kMaxListedFolders = 40000;
constexpr char16_t kSixtyFourBitTag[] = u"<64BIT>";

bool IsAutomatic(const RunContext& run) { return run.question.AutoUninstallMode != kFlagFalse; }

// The numbered folders have "\SystemFileBackups" as their parent, which goes with the first.
bool ParentGoesToo(const RunContext& run) { return run.definition.SystemBackupFolderNumber == 1; }

std::u16string ParentFolder(const RunContext& run) {
  return run.question.ActualCurDir + kSystemBackupsName;
}

template <typename Operation>
void Passing(Operation&& operation) {
  try {
    operation();
  } catch (const FileError&) {
    // Passed over: the next operation runs.
  }
}

// A folder that could not be removed now goes at the restart; one that is not there any more
// asks for nothing.
void LeaveFolderToRestart(RunContext& run, const std::u16string& folder) {
  if (!FolderExistsStrict(run, folder)) return;
  ReplaceAtRestart(run, folder, u"");
  run.PendingAtRebootList.push_back(folder);
  run.RebootState = std::max<std::int16_t>(run.RebootState, 1);
}

class SystemFileRestore {
 public:
  explicit SystemFileRestore(RunContext& run) : run_(run), folder_(run.question.SFBFolder) {}

  void RestoreLine(const std::u16string& text);
  // A copy could not be put back for another reason than its target being in use: it stays,
  // and the index with it, so that the restore can be tried again.
  bool CopyKept() const { return copyKept_; }

 private:
  // Runs one operation under the line's error rule: permission denied means the target is in
  // use (the rest of the line is left to the restart), every other error is passed over.
  template <typename Operation>
  bool Attempt(Operation&& operation) {
    try {
      operation();
      return true;
    } catch (const FileError& error) {
      if (error.Number == kFileErrorPermissionDenied) inUse_ = true;
      return false;
    }
  }
  bool SwitchRedirectionFor(bool is64);
  void SwitchRedirectionBack();
  void PutBack(const std::u16string& copy, const std::u16string& target, bool is64);

  RunContext& run_;
  const std::u16string folder_;
  bool switched_ = false;
  bool inUse_ = false;
  bool copyKept_ = false;
};

// False when the file's bitness needs the other redirection and it cannot be switched: the
// target's name would then lead to the other bitness's folder.
bool SystemFileRestore::SwitchRedirectionFor(bool is64) {
  if (!run_.windows.Is64BitWindows) return true;
  FileRedirectionState& redirection = run_.redirection;
  if (is64 && !redirection.FsRedirectionOff)
    switched_ = DisableFileRedirection(run_.port.system, redirection) != 0;
  else if (!is64 && redirection.FsRedirectionOff)
    switched_ = RevertFileRedirection(run_.port.system, redirection) != 0;
  else
    return true;
  return switched_;
}

void SystemFileRestore::SwitchRedirectionBack() {
  if (!switched_) return;
  if (run_.redirection.FsRedirectionOff)
    (void)RevertFileRedirection(run_.port.system, run_.redirection);
  else
    (void)DisableFileRedirection(run_.port.system, run_.redirection);
  switched_ = false;
}

// The newer file is unregistered and replaced by the copy, which is then registered. A copy that
// did not get into place stays, and the file that is there is registered again.
void SystemFileRestore::PutBack(const std::u16string& copy, const std::u16string& target,
                                bool is64) {
  const std::u16string& system = run_.folders.SystemFolder;
  (void)SetAttributes(run_, copy, 0);
  (void)SetAttributes(run_, target, 0);
  if (is64)
    (void)UnregisterWithRegsvr32(run_, system, target);
  else
    (void)UnregisterServer(run_, target);
  run_.port.ui.PumpWaitingMessages();
  const bool restored = Attempt([&] { CopyIntoPlace(run_, copy, target); });
  if (inUse_) return;
  run_.port.ui.PumpWaitingMessages();
  if (is64)
    (void)RegisterWithRegsvr32(run_, system, target);
  else
    (void)RegisterServer(run_, target);
  if (restored)
    (void)Attempt([&] { (void)Kill(run_, copy); });
  else if (FileExists(run_, copy))
    copyKept_ = true;
}

// A line whose copy name leads elsewhere is passed over. A target written after the
// installation finished (a newer version that came with a later program or an update) stays
// as it is, registered as it is, and its copy stays.
void SystemFileRestore::RestoreLine(const std::u16string& text) {
  inUse_ = false;
  const std::optional<BackupIndexLine> line = ReadBackupIndexLine(text);
  const std::optional<std::u16string> copyPath =
      line ? CopyPathOf(run_, folder_, folder_ + kBackupIndexName, *line) : std::nullopt;
  if (copyPath) {
    const std::u16string& copy = *copyPath;
    std::u16string target = line->target;
    const std::size_t tag = UpperCase(target).find(kSixtyFourBitTag);
    const bool is64 = tag != std::u16string::npos;
    if (is64) target.resize(tag);
    const bool redirected = SwitchRedirectionFor(is64);
    if (!redirected) {
      if (FileExists(run_, copy)) copyKept_ = true;
    } else if (FileExists(run_, copy)) {
      if (WrittenAfterInstallation(run_, target)) {
        copyKept_ = true;
        NoteNewerTargetKept(run_, target, copy);
      } else {
        PutBack(copy, target, is64);
        if (inUse_) RecordInUseSystemFile(run_, copy, target, is64);
      }
    }
  }
  SwitchRedirectionBack();
}

}  // namespace

void HandleSystemFileBackups(RunContext& run) {
  run.question.SFBFolder = NumberedBackupFolder(run.question.ActualCurDir + kSystemBackupsName,
                                                run.definition.SystemBackupFolderNumber);
  const std::u16string& folder = run.question.SFBFolder;
  (void)SetAttributes(run, folder, 0);
  run.port.ui.PumpWaitingMessages();
  Passing([&] {
    ListFolderContents(run, folder, u"*.*", kListFiles, false, false, false, kMaxListedFiles,
                       kMaxListedFolders);
  });
  RestoreNormalCursor(run);

  bool anyFile = !run.files.FileList.empty();
  if (!anyFile && Contains(UpperCase(run.definition.UninstallDiagFlags), u"SYS")) anyFile = true;
  if (!anyFile) {
    Passing([&] { (void)RmDir(run, folder); });
    if (ParentGoesToo(run)) Passing([&] { (void)RmDir(run, ParentFolder(run)); });
  } else {
    const bool restore =
        IsAutomatic(run) ? run.question.NOSYSRESTMODE == kFlagFalse : ShowSysBackupFiles(run);
    if (restore)
      RestoreSystemFileBackups(run);
    else
      DiscardSystemFileBackups(run);
  }
  ClearFolderLists(run);
  run.port.ui.PumpWaitingMessages();
}

void RestoreSystemFileBackups(RunContext& run) {
  const std::u16string& folder = run.question.SFBFolder;
  const std::u16string index = folder + kBackupIndexName;
  const int number = FreeFileNumber(run);
  SystemFileRestore restore(run);
  if (number > 0) {
    try {
      (void)OpenForInput(run, index, number);
      for (LineRead line = ReadLine(run, number);; line = ReadLine(run, number)) {
        restore.RestoreLine(line.text);
        if (!line.moreFollows) break;
      }
    } catch (const FileError&) {
      // An index that cannot be read restores nothing more.
    }
  }

  // The folder's clean-up: the index, then the folder, now or at the restart. A kept copy
  // keeps the index and the folders, which no restart could remove: none is scheduled.
  const bool kept = restore.CopyKept();
  try {
    if (number > 0) CloseFile(run, number);
    if (!kept) {
      run.port.ui.PumpWaitingMessages();
      (void)SetAttributes(run, index, 0);
      (void)Kill(run, index);
      run.port.ui.PumpWaitingMessages();
      (void)RmDir(run, folder);
    }
  } catch (const FileError&) {
    if (!kept) LeaveFolderToRestart(run, folder);
  }
  if (kept) return;

  if (!ParentGoesToo(run)) return;
  try {
    (void)RmDir(run, ParentFolder(run));
  } catch (const FileError&) {
    LeaveFolderToRestart(run, ParentFolder(run));
  }
}

void DiscardSystemFileBackups(RunContext& run) {
  const std::u16string& folder = run.question.SFBFolder;
  for (const std::u16string& file : std::vector<std::u16string>(run.files.FileList)) {
    (void)SetAttributes(run, file, 0);
    Passing([&] { (void)Kill(run, file); });
  }
  Passing([&] { (void)Kill(run, folder + u"\\*.*"); });
  Passing([&] { (void)RmDir(run, folder); });
  if (!ParentGoesToo(run)) return;
  Passing([&] { (void)Kill(run, ParentFolder(run) + u"\\*.*"); });
  Passing([&] { (void)RmDir(run, ParentFolder(run)); });
}

}  // namespace qoz
