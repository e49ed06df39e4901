// The journal of a run: every change the run made to the machine or scheduled for the next
// restart, or, in a preview, every change it would have made, with the sequence step it
// belongs to and its outcome. The journaling port (JournalingPort.h) writes it as the calls
// pass through; the few decisions that change nothing on the machine (a file kept by the
// keep list, a deletion the guard refused) are noted by the code that makes them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Clock.h"

namespace qoz::journal {

enum class JournalMode {
  kOff,      // calls pass through, nothing is kept
  kRecord,   // calls pass through and every change is kept
  kPreview,  // changes are not made: they are kept and answered as a successful call
};

enum class Action {
  kDeleteFile,
  kRemoveFolder,
  kCreateFolder,
  kWriteFile,
  kCopyFile,
  kMoveFile,
  kSetAttributes,
  kScheduleDelete,   // deleted at the next restart
  kScheduleReplace,  // replaced at the next restart
  kShellFileOperation,
  kEmptyDacl,
  kKeptByKeepList,
  kRefusedByGuard,
  kPassedOverLine,  // a line of a list the uninstall reads, not acted on
  kKeptNewerFile,   // a file written after the installation finished, not replaced
  kCreateKey,
  kSetValue,
  kSetSharedCount,
  kDeleteValue,
  kDeleteKey,
  kRegistryLinkNotFollowed,  // a registry instruction met a link and acted on nothing
  kStartProgram,
  kProgramEnded,
  kCloseProcess,
  kTerminateProcess,
  kShutDownProcesses,
  kCreateTask,
  kRunTask,
  kStopTask,
  kDeleteTask,
  kChangeRights,
  kChangeSecurity,
  kRegisterServer,
  kUnregisterServer,
  kRemoveFont,
  kAddFont,
  kShowDialog,
  kRequestRestart,
};

// The action's words in the journal ("delete file").
std::string_view ActionName(Action action);

// A step name for what runs before the sequence and after it.
inline constexpr std::string_view kNoStep = "start";

struct JournalEntry {
  std::string step;  // the sequence step that ran the call
  Action action = Action::kDeleteFile;
  std::u16string subject;   // the path, key, program or task the action is about
  std::u16string detail;    // the new name, value, command line or exit code; may be empty
  std::uint32_t error = 0;  // the Windows error code of the call; 0 when it succeeded
};

class ActionJournal {
 public:
  JournalMode mode() const { return mode_; }
  // Recording or previewing, and not paused.
  bool active() const { return mode_ != JournalMode::kOff && pauses_ == 0; }
  bool previewing() const { return mode_ == JournalMode::kPreview && pauses_ == 0; }

  void Start(JournalMode mode, const port::LocalTime& now);
  const port::LocalTime& started() const { return started_; }

  void BeginStep(std::string_view name) { step_ = name; }
  const std::string& step() const { return step_; }

  // Keeps one action, when the journal is active.
  void Record(Action action, std::u16string subject, std::u16string detail = {},
              std::uint32_t error = 0);

  const std::vector<JournalEntry>& entries() const { return entries_; }

  // While paused, calls pass through unrecorded and unsuppressed (the journal's own file).
  void Pause() { ++pauses_; }
  void Resume() { --pauses_; }

 private:
  JournalMode mode_ = JournalMode::kOff;
  int pauses_ = 0;
  port::LocalTime started_;
  std::string step_{kNoStep};
  std::vector<JournalEntry> entries_;
};

// Pauses the journal for a scope.
class JournalPause {
 public:
  explicit JournalPause(ActionJournal* journal) : journal_(journal) {
    if (journal_ != nullptr) journal_->Pause();
  }
  ~JournalPause() {
    if (journal_ != nullptr) journal_->Resume();
  }
  JournalPause(const JournalPause&) = delete;
  JournalPause& operator=(const JournalPause&) = delete;

 private:
  ActionJournal* journal_;
};

// One line of the journal: the step, the action, the subject, the detail and the outcome,
// separated by " | " ("installed files | delete file | C:\App\a.dll | done").
std::u16string FormatJournalEntry(const JournalEntry& entry);

// The outcome's words for an error code: "done", "in use" (32, 33), "access denied" (5),
// "not found" (2, 3), else "failed (error N)".
std::u16string OutcomeText(std::uint32_t error);

}  // namespace qoz::journal
