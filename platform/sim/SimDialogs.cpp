/*
 * Runs the simulated process's dialogs against a scripted user. RunModalDialog records the dialog
 * as shown and pushes a stack-held Running entry onto running_. It then takes the user's queued
 * actions one at a time and turns each into an event for the form's handler, until the handler
 * says the dialog ends. While the handler runs, the control-changing methods reach the innermost
 * entry through ControlOf, edit its live copy of the description and append a text line to the
 * record at its index. Font realisation and text measuring come from the machine's screen, each
 * behind a fault check.
 */
#include "platform/sim/SimDialogs.h"

#include <algorithm>
#include <stdexcept>

#include "base/Text.h"
#include "platform/sim/SimMachine.h"
#include "platform/sim/SimProcess.h"

namespace qoz::sim {
namespace {

using Event = port::DialogEvent;

// What a button shows: its text without the access-key marks ("&&" shows one "&").
std::u16string ShownText(const std::u16string& text) {
  std::u16string shown;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A '&' followed by another character is skipped and that character kept, so "&&" keeps one
    // '&' and "E&xit" shows "Exit"; a lone '&' at the very end stays.
    if (text[i] == u'&' && i + 1 < text.size()) ++i;
    shown += text[i];
  }
  return shown;
}

bool IsLiveButton(const port::ControlSpec& control) {
  return control.kind == port::ControlKind::kButton && control.visible;
}

// The button Enter presses: the default button, or else the one the focus starts on, the
// first visible button.
int EnterTarget(const port::DialogSpec& dialog) {
  // A default button wins even when an earlier visible button exists; otherwise the first visible
  // button is kept. Hidden buttons and other kinds never qualify, and -1 means there is no button
  // to press.
  int first = -1;
  for (int i = 0; i < static_cast<int>(dialog.controls.size()); ++i) {
    if (!IsLiveButton(dialog.controls[i])) continue;
    if (dialog.controls[i].isDefault) return i;
    if (first < 0) first = i;
  }
  return first;
}

// The script names a control by its name or, for a button, by its shown text; the first match
// decides. A match that is hidden or not a button is a script error thrown as logic_error, not a
// failed call.
int ClickTarget(const port::DialogSpec& dialog, const std::u16string& target) {
  for (int i = 0; i < static_cast<int>(dialog.controls.size()); ++i) {
    const port::ControlSpec& control = dialog.controls[i];
    if (control.name == target ||
        (control.kind == port::ControlKind::kButton && ShownText(control.text) == target)) {
      if (!IsLiveButton(control))
        throw std::logic_error("the script clicks " + ToUtf8(target) +
                               ", which is not a visible button");
      return i;
    }
  }
  throw std::logic_error("the script clicks " + ToUtf8(target) + ", which the dialog lacks");
}

}  // namespace

int SimDialogs::GetScreenDpi() { return process_.machine().Screen().dpi; }

Result<std::u16string> SimDialogs::GetRealizedFaceName(const port::FontSpec& font) {
  // Each fault check counts as one machine call and comes before any work, so an injected error
  // returns before the screen is consulted.
  if (const auto error = process_.machine().Faults().Take(SimCall::CreateFontIndirectW))
    return Result<std::u16string>::Failure(*error);
  return Result<std::u16string>::Success(process_.machine().Screen().fonts.Realize(font.face));
}

Result<int> SimDialogs::MeasureWrappedText(const port::FontSpec& font, const std::u16string& text,
                                           int widthPx) {
  if (const auto error = process_.machine().Faults().Take(SimCall::DrawTextW))
    return Result<int>::Failure(*error);
  return Result<int>::Success(process_.machine().Screen().MeasureWrappedText(font, text, widthPx));
}

Status SimDialogs::RunModalDialog(const port::DialogSpec& dialog,
                                  const port::DialogHandler& handler) {
  SimMachine& machine = process_.machine();
  // The window-creation fault fires before anything is recorded, so a dialog that fails to open
  // leaves no entry in the user's record.
  if (const auto error = machine.Faults().Take(SimCall::CreateWindowExW))
    return Status::Failure(*error);
  SimUserActions& user = machine.User();
  SimShown shown;
  shown.kind = SimUiKind::kDialog;
  shown.pid = process_.pid();
  // The record starts with the process id, a copy of the description and empty lists that this run
  // fills.
  shown.dialog = {process_.pid(), dialog, {}, {}, {}};
  user.shown.push_back(std::move(shown));
  // By index: what the form's handler shows is recorded after it.
  const std::size_t index = user.shown.size() - 1;
  // running lives in this stack frame and running_ holds its address only while this call is
  // active; live starts as a copy of the description, which the handler's changes then edit.
  Running running{dialog, index, &handler};
  running_.push_back(&running);
  // Also when the process ends inside the handler and unwinds through here.
  struct EndOfRun {
    std::vector<Running*>& stack;
    ~EndOfRun() { stack.pop_back(); }
  } endOfRun{running_};
  // Each event is written to the record before the handler sees it, so the record stays in order
  // even when the handler opens a nested dialog or ends the process.
  const auto record = [&](const Event& event) {
    user.shown[index].dialog.events.push_back(event);
    return handler(event);
  };

  // tookAction tells a dialog the script never touched from one it has dealt with: an empty queue
  // at the start presses Enter, while an empty queue later closes the dialog otherwise.
  bool tookAction = false;
  while (true) {
    std::optional<SimDialogAction> next = user.TakeDialogAction();
    if (!next) {
      if (tookAction) {
        (void)record({Event::Kind::kClosedOtherwise, -1});
        return Status::Success();
      }
      // With nothing queued, Enter is pressed as the user's default answer; if the handler keeps
      // the dialog open, the next empty queue closes it.
      next = SimDialogAction::Enter();
    }
    const SimDialogAction action = *next;
    user.shown[index].dialog.actions.push_back(action);
    // A look only lets the script read the live description and does not count as an action, so a
    // dialog answered only by looks still gets the Enter default.
    if (action.kind == SimDialogAction::Kind::kLook) {
      action.look(running.live);
      continue;
    }
    tookAction = true;
    bool ended = false;
    switch (action.kind) {
      case SimDialogAction::Kind::kEnter: {
        const int target = EnterTarget(running.live);
        // With no visible button, Enter does nothing and the loop goes on to the next action.
        if (target >= 0) ended = record({Event::Kind::kButtonClicked, target});
        break;
      }
      case SimDialogAction::Kind::kClick:
        // ClickTarget throws for a name the dialog lacks; the exception leaves through EndOfRun,
        // which pops this dialog's entry.
        ended = record({Event::Kind::kButtonClicked, ClickTarget(running.live, action.target)});
        break;
      case SimDialogAction::Kind::kCloseBox:
        ended = record({Event::Kind::kCloseBox, -1});
        break;
      case SimDialogAction::Kind::kEndSession:
        (void)record({Event::Kind::kClosedOtherwise, -1});
        ended = true;
        break;
      // Not reached, since looks continue above; listed so the switch covers every kind.
      case SimDialogAction::Kind::kLook:
        break;
    }
    if (ended) return Status::Success();
  }
}

// The event goes straight to the innermost dialog's record and handler, outside the action loop;
// the handler's answer is only returned, so the running loop does not end because of it.
bool SimDialogs::DeliverCloseRequest() {
  Running* dialog = Innermost();
  if (dialog == nullptr) return false;
  const Event event{Event::Kind::kCloseBox, -1};
  process_.machine().User().shown[dialog->record].dialog.events.push_back(event);
  return (*dialog->handler)(event);
}

SimDialogs::Running* SimDialogs::Innermost() {
  return running_.empty() ? nullptr : running_.back();
}

Result<port::ControlSpec*> SimDialogs::ControlOf(int control) {
  Running* dialog = Innermost();
  // With no running dialog there is no window, so every change fails as an invalid handle; an
  // index outside the live controls fails as an unknown control id.
  if (dialog == nullptr) return Result<port::ControlSpec*>::Failure(winerr::kInvalidWindowHandle);
  if (control < 0 || control >= static_cast<int>(dialog->live.controls.size()))
    return Result<port::ControlSpec*>::Failure(winerr::kControlIdNotFound);
  return Result<port::ControlSpec*>::Success(
      &dialog->live.controls[static_cast<std::size_t>(control)]);
}

void SimDialogs::Record(const std::string& change) {
  // Callers reach this only after ControlOf or their own check has found a running dialog.
  process_.machine().User().shown[Innermost()->record].dialog.changes.push_back(change);
}

Status SimDialogs::SetControlText(int control, const std::u16string& text) {
  const auto found = ControlOf(control);
  if (!found.ok()) return Status::Failure(found.error);
  found.value->text = text;
  // The line uses the control's name, as in: status: text "Done".
  Record(ToUtf8(found.value->name) + ": text \"" + ToUtf8(text) + "\"");
  return Status::Success();
}

Status SimDialogs::ShowControl(int control, bool show) {
  const auto found = ControlOf(control);
  if (!found.ok()) return Status::Failure(found.error);
  found.value->visible = show;
  Record(ToUtf8(found.value->name) + (show ? ": shown" : ": hidden"));
  return Status::Success();
}

Status SimDialogs::SetProgressBar(int control, int position, int range) {
  const auto found = ControlOf(control);
  if (!found.ok()) return Status::Failure(found.error);
  port::ControlSpec& bar = *found.value;
  // Checked before any field changes, so a rejected call leaves the bar as it was. The position is
  // clamped into [0, range]: 150 with range 100 is stored and logged as "100 of 100".
  if (bar.kind != port::ControlKind::kProgressBar || range <= 0)
    return Status::Failure(winerr::kInvalidParameter);
  bar.range = range;
  bar.position = std::clamp(position, 0, range);
  Record(ToUtf8(bar.name) + ": " + std::to_string(bar.position) + " of " + std::to_string(range));
  return Status::Success();
}

Status SimDialogs::ShowDialogWindow(bool show) {
  // The window itself is not modelled beyond the line in the record.
  if (Innermost() == nullptr) return Status::Failure(winerr::kInvalidWindowHandle);
  Record(show ? "window: shown" : "window: hidden");
  return Status::Success();
}

Status SimDialogs::ShowWaitCursor(bool on) {
  if (Innermost() == nullptr) return Status::Failure(winerr::kInvalidWindowHandle);
  Record(on ? "cursor: wait" : "cursor: arrow");
  return Status::Success();
}

}  // namespace qoz::sim
