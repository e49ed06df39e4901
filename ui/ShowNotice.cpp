/*
 * Runs the notice form modally. The title falls back to language text 8, and OK, Yes and No take
 * their captions from the current language while Cancel stays English. The form is laid out for
 * the screen's DPI and size before it runs. The handler passes clicks and close requests to the
 * form, and ReturnedMsgBoxResult is read after the dialog ends, so a dialog closed any other way
 * returns 0.
 */
#include "ui/ShowNotice.h"

#include "core/RunContext.h"
#include "ui/Notice2.h"

namespace qoz {

std::int32_t ShowNotice(RunContext& run, const std::u16string& message, std::u16string title,
                        std::int32_t buttonsToShow, bool swapYesNoPositions,
                        std::int16_t defaultButton) {
  const LanguageRecord& language = run.CurrentLanguage;
  // `title` is taken by value so that an empty one can be replaced here.
  if (title.empty()) title = language.Text[8];

  Notice2 form;
  form.Load(DialogFontContextOf(run));
  // The translation table has no text for Cancel.
  form.InitEverything(message, buttonsToShow, language.Text[7], u"Cancel", language.Text[3],
                      language.Text[4], swapYesNoPositions, defaultButton, title,
                      run.windows.MajorVersion);

  const int dpi = run.port.dialogs.GetScreenDpi();
  form.FirstLayout(run.port.dialogs, dpi, run.port.ui.GetSystemMetrics(port::kSmCxScreen),
                   run.port.ui.GetSystemMetrics(port::kSmCyScreen));
  // Returning true lets the dialog close. A click on a control that is not a button returns false,
  // which keeps the dialog open.
  const auto handler = [&form](const port::DialogEvent& event) {
    switch (event.kind) {
      case port::DialogEvent::Kind::kButtonClicked: {
        const int button = Notice2::ButtonOfControl(event.control);
        return button != 0 && form.Click(button);
      }
      case port::DialogEvent::Kind::kCloseBox:
        return form.CloseRequest();
      case port::DialogEvent::Kind::kClosedOtherwise:
        return true;
    }
    return true;
  };
  // A dialog that cannot be shown answers nothing.
  (void)run.port.dialogs.RunModalDialog(form.ToDialogSpec(dpi), handler);

  const std::int32_t result = form.ReturnedMsgBoxResult;
  run.port.ui.PumpWaitingMessages();
  return result;
}

}  // namespace qoz
