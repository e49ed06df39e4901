/*
 * Builds the user's script and hands it out: each Answer or Act call appends one action to the
 * back of the queue and returns the object, so calls chain in script order. Each Take call pops
 * the front action only when it is of the asked kind. The Shown and Dialogs calls filter the
 * record of what was shown, keeping its order.
 */
#include "platform/sim/SimUserActions.h"

namespace qoz::sim {

SimUserActions& SimUserActions::AnswerMessageBox(int button) {
  SimUserAction action;
  action.kind = SimUiKind::kMessageBox;
  action.button = button;
  queue_.push_back(action);
  return *this;
}

SimUserActions& SimUserActions::ActOnDialog(SimDialogAction dialog) {
  SimUserAction action;
  action.kind = SimUiKind::kDialog;
  action.dialog = std::move(dialog);
  queue_.push_back(std::move(action));
  return *this;
}

SimUserActions& SimUserActions::AnswerElevation(bool accept) {
  SimUserAction action;
  action.kind = SimUiKind::kElevationPrompt;
  action.accept = accept;
  queue_.push_back(action);
  return *this;
}

std::optional<int> SimUserActions::TakeMessageBoxAnswer() {
  // A front action of another kind blocks this one: nothing is popped and the caller gets no
  // answer. So a queued dialog action ahead of a message-box answer leaves the box to its default,
  // and both actions stay queued.
  if (queue_.empty() || queue_.front().kind != SimUiKind::kMessageBox) return {};
  const int button = queue_.front().button;
  queue_.pop_front();
  return button;
}

std::optional<SimDialogAction> SimUserActions::TakeDialogAction() {
  if (queue_.empty() || queue_.front().kind != SimUiKind::kDialog) return {};
  // The dialog is moved out before the pop, because pop_front destroys the front element.
  SimDialogAction action = std::move(queue_.front().dialog);
  queue_.pop_front();
  return action;
}

std::optional<bool> SimUserActions::TakeElevationAnswer() {
  if (queue_.empty() || queue_.front().kind != SimUiKind::kElevationPrompt) return {};
  const bool accept = queue_.front().accept;
  queue_.pop_front();
  return accept;
}

// Returns copies, so a caller cannot change the record through them.
std::vector<SimShown> SimUserActions::Shown(SimUiKind kind) const {
  std::vector<SimShown> found;
  for (const SimShown& item : shown)
    if (item.kind == kind) found.push_back(item);
  return found;
}

std::vector<SimDialog> SimUserActions::Dialogs() const {
  std::vector<SimDialog> found;
  for (const SimShown& item : shown)
    if (item.kind == SimUiKind::kDialog) found.push_back(item.dialog);
  return found;
}

}  // namespace qoz::sim
