// The user at the screen of the simulated machine: one queue of what the user will do, in
// order (answer a message box, act on a dialog, answer an elevation prompt), and one record of
// everything shown to the user, in order, with the process that showed it.
//
// Whatever appears takes the actions at the front of the queue that are meant for its kind: a
// message box takes one answer, a dialog takes dialog actions until its form ends it, an
// elevation prompt takes one answer. Something that finds no action of its kind at the front
// gets the default: a message box its first button (OK, Yes, ...), a dialog Enter (or, once it
// has taken actions, an end from outside, as by Windows shutting down), an elevation prompt
// Yes. An action left in the queue at the end of a test is one the run never asked for
// (Unused).
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/sim/SimScreen.h"

namespace qoz::sim {

// What the user sees and acts on.
enum class SimUiKind { kMessageBox, kDialog, kElevationPrompt };

// One thing the user will do.
struct SimUserAction {
  SimUiKind kind = SimUiKind::kMessageBox;
  int button = 0;          // a message box: the button pressed (IDOK, IDYES, ...)
  SimDialogAction dialog;  // a dialog: what the user does to it
  bool accept = true;      // an elevation prompt: Yes
};

// One thing shown to the user.
struct SimShown {
  SimUiKind kind = SimUiKind::kMessageBox;
  std::uint32_t pid = 0;   // the process that showed it
  std::u16string text;     // a message box's text; the program an elevation prompt names
  std::u16string caption;  // a message box's caption
  std::uint32_t type = 0;  // a message box's MB_* type
  int answer = 0;          // the button of a message box; 1 (Yes) or 0 for a prompt
  SimDialog dialog;        // a dialog: its layout, the user's actions and its form's events
};

class SimUserActions {
 public:
  // --- The script, in order ---
  SimUserActions& AnswerMessageBox(int button);
  SimUserActions& ActOnDialog(SimDialogAction action);
  SimUserActions& AnswerElevation(bool accept);
  // The actions nobody took, in order.
  const std::deque<SimUserAction>& Unused() const { return queue_; }

  // --- Taken by the simulated port: the front action when it is of that kind ---
  std::optional<int> TakeMessageBoxAnswer();
  std::optional<SimDialogAction> TakeDialogAction();
  std::optional<bool> TakeElevationAnswer();

  // --- The record ---
  std::vector<SimShown> shown;  // everything shown, in order
  std::vector<SimShown> MessageBoxes() const { return Shown(SimUiKind::kMessageBox); }
  std::vector<SimShown> ElevationPrompts() const { return Shown(SimUiKind::kElevationPrompt); }
  std::vector<SimDialog> Dialogs() const;
  std::vector<SimShown> Shown(SimUiKind kind) const;

 private:
  std::deque<SimUserAction> queue_;
};

}  // namespace qoz::sim
