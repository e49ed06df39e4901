#include "steps/OverwrittenFiles.h"

#include <algorithm>
#include <optional>

#include "base/Text.h"
#include "core/RunContext.h"
#include "files/CopyIntoPlace.h"
#include "files/FileOperations.h"
#include "files/InstallationTime.h"
#include "files/RestartReplacement.h"
#include "files/TextFiles.h"
#include "steps/BackupIndex.h"
#include "steps/Fonts.h"

namespace qoz {
namespace {

bool IsInUse(std::uint32_t number) {
  return number == kFileErrorPermissionDenied || number == kFileErrorAccess;
}

// The target's last path component.
std::u16string FileNameOf(const std::u16string& path) {
  const std::size_t slash = path.rfind(u'\\');
  return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

bool IsFont(RunContext& run, const std::u16string& target) {
  const std::u16string upper = UpperCase(target);
  const std::u16string fonts = UpperCase(run.folders.FontsFolder);
  return Contains(upper, u".TTF") || (!fonts.empty() && Contains(upper, fonts));
}

class OverwrittenFilesRestore {
 public:
  explicit OverwrittenFilesRestore(RunContext& run)
      : run_(run),
        folder_(NumberedBackupFolder(run.question.ActualCurDir + kOverwriteBackupsName,
                                     run.definition.OverwriteBackupFolderNumber)),
        index_(folder_ + kBackupIndexName) {}

  void Run();

 private:
  template <typename Operation>
  void Passing(Operation&& operation) {
    try {
      operation();
    } catch (const FileError&) {
      // Passed over: the next operation runs.
    }
  }
  void RestoreLine(const BackupIndexLine& line);
  void CleanUp();

  RunContext& run_;
  const std::u16string folder_;
  const std::u16string index_;
  bool restorePending_ = false;  // a copy waits for the restart
  bool copyKept_ = false;        // a copy could not be put back: a later run may try again
};

void OverwrittenFilesRestore::Run() {
  const bool indexThere = FileExists(run_, index_);
  if (indexThere) (void)SetAttributes(run_, index_, 0);
  if (!FolderExistsStrict(run_, folder_) || !indexThere) return;
  (void)SetAttributes(run_, folder_, 0);

  const int number = FreeFileNumber(run_);
  if (number > 0) {
    try {
      (void)OpenForInput(run_, index_, number);
      for (LineRead line = ReadLine(run_, number);; line = ReadLine(run_, number)) {
        if (const std::optional<BackupIndexLine> parts = ReadBackupIndexLine(line.text))
          RestoreLine(*parts);
        if (!line.moreFollows) break;
      }
    } catch (const FileError&) {
      // An index that cannot be read restores nothing more; the clean-up still runs.
    }
    CloseFile(run_, number);
  }
  CleanUp();
}

// Puts one copy back. A target in use gets the copy at the restart; on any other failure the
// copy stays where it is. A line whose copy name leads elsewhere is passed over, and a target
// written after the installation finished is the user's newer work: it stays as it is, and so
// does its copy.
void OverwrittenFilesRestore::RestoreLine(const BackupIndexLine& line) {
  const std::optional<std::u16string> copyPath = CopyPathOf(run_, folder_, index_, line);
  if (!copyPath) return;
  const std::u16string& copy = *copyPath;
  const std::u16string& target = line.target;
  if (WrittenAfterInstallation(run_, target)) {
    if (!FileExists(run_, copy)) return;
    copyKept_ = true;
    NoteNewerTargetKept(run_, target, copy);
    return;
  }
  try {
    CopyIntoPlace(run_, copy, target);
    if (IsFont(run_, target)) (void)InstallFont(run_, target, FileNameOf(target));
  } catch (const FileError& error) {
    if (!IsInUse(error.Number)) {
      // The copy stays, and so does the index that says where it belongs.
      if (FileExists(run_, copy)) copyKept_ = true;
      return;
    }
    ReplaceAtRestart(run_, copy, target);
    run_.PendingAtRebootList.push_back(copy);
    restorePending_ = true;
    run_.RebootState = std::max<std::int16_t>(run_.RebootState, 1);
    return;
  }
  run_.port.ui.PumpWaitingMessages();
  (void)SetAttributes(run_, copy, 0);
  Passing([&] { (void)Kill(run_, copy); });
}

// A kept copy keeps the index, and with them the folders, which no restart could remove: none
// is scheduled for them.
void OverwrittenFilesRestore::CleanUp() {
  if (copyKept_) {
    // Nothing more to do here: the copy waiting for the restart, if any, is scheduled.
  } else if (restorePending_) {
    ReplaceAtRestart(run_, index_, u"");
    ReplaceAtRestart(run_, folder_, u"");
  } else {
    Passing([&] { (void)Kill(run_, index_); });
    Passing([&] { (void)RmDir(run_, folder_); });
    run_.port.ui.PumpWaitingMessages();
  }
  // The parent goes only when it is empty: another backup folder may still be in it.
  const std::u16string parent = run_.question.ActualCurDir + kOverwriteBackupsName;
  Passing([&] { (void)RmDir(run_, parent); });
  run_.port.ui.PumpWaitingMessages();
  if (!copyKept_ && FolderExistsStrict(run_, parent)) ReplaceAtRestart(run_, parent, u"");
  for (const std::u16string& path : {index_, folder_, parent})
    run_.PendingAtRebootList.push_back(path);
}

}  // namespace

void RestoreOverwrittenFiles(RunContext& run) { OverwrittenFilesRestore(run).Run(); }

}  // namespace qoz
