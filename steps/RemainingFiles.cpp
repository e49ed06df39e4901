#include "steps/RemainingFiles.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

#include "base/Text.h"
#include "core/RunContext.h"
#include "core/Waits.h"
#include "files/DeletionBatch.h"
#include "files/DeletionGuard.h"
#include "files/FileOperations.h"
#include "files/FolderListing.h"
#include "files/RestartReplacement.h"
#include "files/SharedFileCounts.h"
#include "steps/SharedDllCounts.h"
#include "ui/UninstallRemainingFiles.h"

namespace qoz {
namespace {

constexpr std::size_t kMaxListedFiles = 100000;
constexpr std::size_t kMaxListedFolders = 40000;

// Files that help viewers, Explorer and the platform leave behind, by their whole name or by
// their extension, and the platform's folder of files in use. A name is matched as a whole:
// "notes on thumbs.db.txt" or a document in a folder named "old.gid" is the user's.
constexpr const char16_t* kIgnorableNames[] = {u"THUMBS.DB", u"DESKTOP.INI", u"QOZPATCH.DAT",
                                               u"QOZINTUPDRET.DAT", u"ENABLEQOZIUDEBUGLOG.TXT"};
constexpr const char16_t* kIgnorableExtensions[] = {u".GID", u".FTS", u".CHW"};
constexpr char16_t kInUseProcessingFolder[] = u"\\QOZ SETUP INSTALLER PLATFORM\\INUSEPROCESSING\\";

bool EndsWith(const std::u16string& text, std::u16string_view suffix) {
  return text.size() >= suffix.size() &&
         std::u16string_view(text).substr(text.size() - suffix.size()) == suffix;
}

bool IsIgnorable(const std::u16string& entry) {
  const std::u16string upper = UpperCase(entry);
  if (Contains(upper + u"\\", kInUseProcessingFolder)) return true;
  const std::u16string name = upper.substr(upper.rfind(u'\\') + 1);
  return std::any_of(std::begin(kIgnorableNames), std::end(kIgnorableNames),
                     [&](const char16_t* ignorable) { return name == ignorable; }) ||
         std::any_of(std::begin(kIgnorableExtensions), std::end(kIgnorableExtensions),
                     [&](const char16_t* extension) { return EndsWith(name, extension); });
}

std::u16string ParentOf(const std::u16string& path) {
  const std::size_t separator = path.rfind(u'\\');
  return separator == std::u16string::npos ? std::u16string() : path.substr(0, separator);
}

bool IsRefusalInUse(const FileError& error) {
  return error.Number == kFileErrorPermissionDenied || error.Number == kFileErrorAccess;
}

void RaiseRebootState(RunContext& run) {
  run.RebootState = std::max<std::int16_t>(run.RebootState, 1);
}

// Runs a file operation whose failure is passed over; false when it failed.
template <typename Operation>
bool Quietly(Operation&& operation) {
  try {
    operation();
    return true;
  } catch (const FileError&) {
    return false;
  }
}

// A folder that could not be removed now goes at the next restart, when it is empty by then.
// Nothing is scheduled for a folder that is not there, nor for one that holds a folder of kept
// bookkeeping, which no restart would empty.
void RemoveFolderNowOrAtRestart(RunContext& run, const std::u16string& folder,
                                const std::vector<std::u16string>& kept) {
  run.port.ui.PumpWaitingMessages();
  if (Quietly([&] { (void)RmDirClearingReadOnly(run, folder); })) return;
  if (!FolderExistsStrict(run, folder) || HoldsKeptFolder(kept, folder)) return;
  ReplaceAtRestart(run, folder, u"");
  RaiseRebootState(run);
}

std::u16string VirtualStoreCopyOf(const RunContext& run) {
  return run.VirtualStoreRoot.empty() ? std::u16string()
                                      : run.VirtualStoreRoot + u"\\" + run.ProgramFolderName;
}

bool IsAutomatic(const RunContext& run) { return run.question.AutoUninstallMode != kFlagFalse; }

// The step's work, with what it works out once. The entries are run.files.FileList; an entry
// taken off the list is emptied, so that the list keeps its order and the dialog skips it.
class RemainingFileRemoval {
 public:
  explicit RemainingFileRemoval(RunContext& run)
      : run_(run),
        programFolder_(run.question.ActualCurDir),
        virtualStoreCopy_(VirtualStoreCopyOf(run)) {}

  bool ProgramFolderIsWorkedOn();
  void Gather();
  void DropPendingEntries();
  void DropCountedSharedFiles();
  void DropKeptBookkeeping();
  void DeleteIgnorableFiles();
  void RemoveIgnorableFileFolders();
  bool NothingRemains() const;
  bool AskWhetherToDelete();
  bool StillWorkedOnAfterTheAnswer();
  void DeleteEntries();
  void RemoveSetupCreatedFolders();
  void RemoveProgramFolder();
  void RemoveEmptyProgramFolder();
  void ShowHourglass(bool on);
  const std::vector<std::u16string>& KeptFolders() const { return keptFolders_; }

 private:
  std::vector<std::u16string>& Entries() { return run_.files.FileList; }
  bool InOwnArea(const std::u16string& entry) const;
  bool InCreatedFolder(const std::u16string& entry) const;
  void DeleteEntry(const std::u16string& entry);

  RunContext& run_;
  const std::u16string programFolder_;
  const std::u16string virtualStoreCopy_;
  bool virtualStoreCopyListed_ = false;
  std::vector<std::u16string> createdFolders_;       // the setup-created folders worked on
  std::vector<std::u16string> IgnorableFileFolders;  // the folders ignorable files went from
  std::vector<std::u16string> keptFolders_;          // the folders of kept bookkeeping
};

// Never inside the Windows or System folder, nor over the whole Program Files folder, nor over
// a folder of Windows or of a user.
bool RemainingFileRemoval::ProgramFolderIsWorkedOn() {
  if (Trim(programFolder_).empty()) return false;
  const std::u16string upper = UpperCase(programFolder_);
  const SystemFolders& system = run_.folders;
  for (const std::u16string* folder : {&system.WindowsFolder, &system.SystemFolder})
    if (!Trim(*folder).empty() && Contains(upper, UpperCase(*folder))) return false;
  if (EqualsIgnoringCase(programFolder_, system.ProgramFilesFolder)) return false;
  return MayDeleteUnder(run_, programFolder_, programFolder_);
}

void RemainingFileRemoval::Gather() {
  ClearFolderLists(run_);
  ListFolderContents(run_, programFolder_, u"*.*", kListFilesAndFolders, true, false, false,
                     kMaxListedFiles, kMaxListedFolders);
  if (!virtualStoreCopy_.empty() && MayDeleteUnder(run_, virtualStoreCopy_, virtualStoreCopy_)) {
    virtualStoreCopyListed_ = true;
    ListFolderContents(run_, virtualStoreCopy_, u"*.*", kListFilesAndFolders, true, true, false,
                       kMaxListedFiles, kMaxListedFolders);
  }
  for (const std::u16string& folder : run_.SetupCreatedFolders) {
    if (Trim(folder).empty() || EqualsIgnoringCase(folder, run_.InUseFolder)) continue;
    if (!MayDeleteUnder(run_, folder, folder)) continue;
    createdFolders_.push_back(folder);
    ListFolderContents(run_, folder, u"*.*", kListFilesAndFolders, true, true, false,
                       kMaxListedFiles, kMaxListedFolders);
  }
}

// What is scheduled for the restart already is not offered again.
void RemainingFileRemoval::DropPendingEntries() {
  if (run_.PendingAtRebootList.empty()) return;
  std::unordered_set<std::u16string> pending;
  for (const std::u16string& path : run_.PendingAtRebootList) pending.insert(UpperCase(path));
  for (std::u16string& entry : Entries())
    if (!entry.empty() && pending.contains(UpperCase(entry))) entry.clear();
}

// A shared file that other programs still count on (the installed-file step lowered this
// installation's count, if the definition names the file, and kept it) is theirs: the deletion
// guard keeps it from the sweep, so it is neither offered nor deleted, nor are the folders that
// hold it.
void RemainingFileRemoval::DropCountedSharedFiles() {
  const SharedFileCounts counts(run_);
  std::vector<std::u16string> kept;
  for (std::u16string& entry : Entries()) {
    if (entry.empty() || FolderExistsStrict(run_, entry)) continue;
    if (MaySweepFile(run_, counts, entry)) continue;
    kept.push_back(entry);
    entry.clear();
  }
  if (kept.empty()) return;
  for (std::u16string& entry : Entries())
    if (!entry.empty() && std::any_of(kept.begin(), kept.end(), [&](const std::u16string& file) {
          return IsInsideFolder(file, entry);
        }))
      entry.clear();
}

// The platform's pending work (files/DeletionGuard.h) is neither offered nor deleted, nor
// are the folders that hold it.
void RemainingFileRemoval::DropKeptBookkeeping() {
  for (const std::u16string& entry : Entries()) {
    if (entry.empty()) continue;
    const std::u16string folder = KeptBookkeepingFolderOf(run_, entry);
    if (!folder.empty() && !HoldsKeptFolder(keptFolders_, folder)) keptFolders_.push_back(folder);
  }
  if (keptFolders_.empty()) return;
  for (std::u16string& entry : Entries()) {
    if (entry.empty()) continue;
    const bool inKept =
        std::any_of(keptFolders_.begin(), keptFolders_.end(),
                    [&](const std::u16string& kept) { return IsInsideFolder(entry, kept); });
    if (inKept || HoldsKeptFolder(keptFolders_, entry)) entry.clear();
  }
}

bool RemainingFileRemoval::InOwnArea(const std::u16string& entry) const {
  return IsInsideFolder(entry, programFolder_) ||
         (virtualStoreCopyListed_ && IsInsideFolder(entry, virtualStoreCopy_));
}

bool RemainingFileRemoval::InCreatedFolder(const std::u16string& entry) const {
  return std::any_of(createdFolders_.begin(), createdFolders_.end(),
                     [&](const std::u16string& folder) { return IsInsideFolder(entry, folder); });
}

// In the program folder and its copy only while the program folder is to go; in a folder that
// setup created always. Each folder they went from (other than the program folder and its copy)
// is noted, to be removed when they were all it held.
void RemainingFileRemoval::DeleteIgnorableFiles() {
  auto& entries = Entries();
  for (std::size_t i = entries.size(); i-- > 0;) {
    const std::u16string entry = entries[i];
    if (entry.empty() || !IsIgnorable(entry)) continue;
    if (InOwnArea(entry) ? !run_.definition.RemoveProgramFolder : !InCreatedFolder(entry)) continue;
    (void)Quietly([&] { (void)KillClearingReadOnly(run_, entry); });
    (void)Quietly([&] { (void)RmDirClearingReadOnly(run_, entry); });
    // A folder of that name that holds something else stays on the list with its contents.
    if (FolderExistsStrict(run_, entry)) continue;
    entries[i].clear();
    const std::u16string folder = ParentOf(entry);
    if (EqualsIgnoringCase(folder, programFolder_) ||
        (!virtualStoreCopy_.empty() && EqualsIgnoringCase(folder, virtualStoreCopy_)))
      continue;
    if (std::none_of(
            IgnorableFileFolders.begin(), IgnorableFileFolders.end(),
            [&](const std::u16string& noted) { return EqualsIgnoringCase(noted, folder); }))
      IgnorableFileFolders.push_back(folder);
  }
}

// The folders the ignorable files went from, and the listed folders above them, are removed
// when they are empty now, the deepest first; those that went are taken off the list.
void RemainingFileRemoval::RemoveIgnorableFileFolders() {
  if (IgnorableFileFolders.empty()) return;
  std::unordered_set<std::u16string> folders;
  for (std::u16string folder : IgnorableFileFolders) {
    for (; !folder.empty(); folder = ParentOf(folder)) folders.insert(ComparablePath(folder));
  }
  auto& entries = Entries();
  for (std::size_t i = entries.size(); i-- > 0;) {
    const std::u16string entry = entries[i];
    if (entry.empty() || !folders.contains(ComparablePath(entry))) continue;
    (void)Quietly([&] { (void)RmDirClearingReadOnly(run_, entry); });
    if (!FolderExistsStrict(run_, entry) && !FileExists(run_, entry)) entries[i].clear();
  }
}

bool RemainingFileRemoval::NothingRemains() const {
  const auto& entries = run_.files.FileList;
  if (Contains(UpperCase(run_.definition.UninstallDiagFlags), u"REM")) return false;
  return std::all_of(entries.begin(), entries.end(),
                     [](const std::u16string& entry) { return entry.empty(); });
}

// An automatic run asks only with "/PR"; an interactive one unless the definition keeps the
// files without asking.
bool RemainingFileRemoval::AskWhetherToDelete() {
  const bool ask = IsAutomatic(run_) ? run_.question.PROMPTREMAINING != kFlagFalse
                                     : run_.definition.AutoKeepExtraFiles == 0;
  return ask && ShowUninstallRemainingFiles(run_, Entries());
}

// The dialog ran the machine's messages for as long as it was open: the folders decided on
// before it are asked about again, as they are now. When the program folder may no longer be
// worked on nothing is deleted; a folder setup created that may not is left out.
bool RemainingFileRemoval::StillWorkedOnAfterTheAnswer() {
  if (!ProgramFolderIsWorkedOn()) return false;
  if (virtualStoreCopyListed_ && !MayDeleteUnder(run_, virtualStoreCopy_, virtualStoreCopy_)) {
    for (std::u16string& entry : Entries())
      if (IsInsideFolder(entry, virtualStoreCopy_)) entry.clear();
  }
  std::erase_if(createdFolders_, [&](const std::u16string& folder) {
    if (MayDeleteUnder(run_, folder, folder)) return false;
    for (std::u16string& entry : Entries())
      if (IsInsideFolder(entry, folder)) entry.clear();
    return true;
  });
  return true;
}

// A folder is removed when it is empty by now (its contents came before it); a file is deleted.
// What Windows refuses because it is in use goes at the next restart. Attributes are cleared
// only when Windows refuses a read-only item.
void RemainingFileRemoval::DeleteEntry(const std::u16string& entry) {
  if (FolderExistsStrict(run_, entry)) {
    try {
      (void)RmDirClearingReadOnly(run_, entry);
    } catch (const FileError& error) {
      if (IsRefusalInUse(error)) ScheduleUnlessLocked(run_, entry);
    }
    return;
  }
  try {
    (void)KillClearingReadOnly(run_, entry);
  } catch (const FileError& error) {
    if (!IsRefusalInUse(error)) return;
    ReplaceAtRestart(run_, entry, u"");
    RaiseRebootState(run_);
    run_.PendingAtRebootList.push_back(entry);
  }
}

void RemainingFileRemoval::DeleteEntries() {
  const DeletionBatch batch(run_);
  auto& entries = Entries();
  for (std::size_t i = entries.size(); i-- > 0;)
    if (!entries[i].empty()) DeleteEntry(entries[i]);
}

void RemainingFileRemoval::RemoveSetupCreatedFolders() {
  for (const std::u16string& folder : createdFolders_)
    (void)Quietly([&] { (void)RmDirClearingReadOnly(run_, folder); });
}

// The files left in the program folder itself go (the pattern deletion asks the deletion
// guard, which keeps the files other programs count on), then the folder; when it stays, it goes
// at the next restart.
void RemainingFileRemoval::RemoveProgramFolder() {
  const SharedFileCounts counts(run_);
  (void)Quietly([&] { (void)KillSweeping(run_, programFolder_ + u"\\*.*", counts); });
  RemoveFolderNowOrAtRestart(run_, programFolder_, keptFolders_);
}

// Kept files keep the folder: it goes only when it is empty.
void RemainingFileRemoval::RemoveEmptyProgramFolder() {
  run_.port.ui.PumpWaitingMessages();
  (void)Quietly([&] { (void)RmDirClearingReadOnly(run_, programFolder_); });
}

void RemainingFileRemoval::ShowHourglass(bool on) {
  if (IsAutomatic(run_)) return;
  (void)run_.port.dialogs.ShowWaitCursor(on);
  if (on) run_.port.ui.PumpWaitingMessages();
}

// The definition's extra program folders; one that holds kept bookkeeping is not scheduled.
void RemoveProgramFoldersExcept(RunContext& run, const std::vector<std::u16string>& kept) {
  std::vector<std::u16string> folders;
  for (const std::u16string& folder : run.definition.ProgramFoldersToRemove)
    if (!Trim(folder).empty() && MayDeleteUnder(run, folder, folder)) folders.push_back(folder);
  if (folders.empty()) return;
  run.port.ui.PumpWaitingMessages();
  WaitSeconds(run.port.clock, 0.5f);
  run.port.ui.PumpWaitingMessages();
  for (const std::u16string& folder : folders) RemoveFolderNowOrAtRestart(run, folder, kept);
}

void RemoveRemainingFilesWithin(RunContext& run) {
  RemainingFileRemoval removal(run);
  if (!removal.ProgramFolderIsWorkedOn()) return;
  removal.ShowHourglass(true);
  removal.Gather();
  // A folder that could not be read whole does not show what remains in it: whatever the run
  // would decide for the files it did not see, they stay, as when the user keeps them.
  const bool everythingSeen = run.files.ListingComplete;
  // The kept bookkeeping first: its index may be among the entries scheduled already.
  removal.DropKeptBookkeeping();
  removal.DropPendingEntries();
  removal.DropCountedSharedFiles();
  removal.DeleteIgnorableFiles();
  removal.RemoveIgnorableFileFolders();
  removal.ShowHourglass(false);

  const bool removeProgramFolder = run.definition.RemoveProgramFolder;
  if (!everythingSeen) {
    if (removeProgramFolder) removal.RemoveEmptyProgramFolder();
    return;
  }
  if (removal.NothingRemains()) {
    removal.RemoveSetupCreatedFolders();
    ScheduleLockedFolders(run);
    if (removeProgramFolder) removal.RemoveProgramFolder();
    RemoveProgramFoldersExcept(run, removal.KeptFolders());
    return;
  }
  if (!removal.AskWhetherToDelete()) {
    // The files stay, and so do the folders that hold them; nothing is scheduled.
    if (removeProgramFolder) removal.RemoveEmptyProgramFolder();
    return;
  }
  if (!removal.StillWorkedOnAfterTheAnswer()) return;
  removal.ShowHourglass(true);
  removal.DeleteEntries();
  removal.RemoveSetupCreatedFolders();
  ScheduleLockedFolders(run);
  removal.ShowHourglass(false);
  if (removeProgramFolder) removal.RemoveProgramFolder();
  RemoveProgramFoldersExcept(run, removal.KeptFolders());
}

}  // namespace

void RemoveRemainingFiles(RunContext& run) {
  RemoveRemainingFilesWithin(run);
  ClearListsAndVirtualStoreCopy(run);
}

void RemoveProgramFolders(RunContext& run) { RemoveProgramFoldersExcept(run, {}); }

void ClearListsAndVirtualStoreCopy(RunContext& run) {
  ClearFolderLists(run);
  const std::u16string copy = VirtualStoreCopyOf(run);
  if (run.RemoveVirtualStoreCopy && !copy.empty()) (void)Quietly([&] { (void)RmDir(run, copy); });
}

}  // namespace qoz
