/*
 * Builds the completion dialog's form as data. The constructor lays out the short form with the
 * restart text and Restart Now hidden; Load sets fonts, look and captions from the language and,
 * for a restart, stretches the form and reveals both. SizeRemovalTextToFit, called after Load,
 * sets the removal text's height from the measured text, and ToDialogSpec and ButtonOfControl
 * share one control order.
 */
#include "ui/UninstallCompleteForm.h"

#include "base/Text.h"
#include "ui/UnicodeCaption.h"
#include "ui/UninstQuestionForm.h"

namespace qoz {
namespace {

const port::FontSpec kLabelFont{u"Arial", 9.75, false, port::kDefaultCharset};
const port::FontSpec kButtonFont{u"Arial", 11.25, false, port::kDefaultCharset};

// The taller form of the restart offer.
constexpr int kRestartFormHeight = 2455;
constexpr int kRestartTextTop = 780;
constexpr int kRestartButtonsTop = 1420;
constexpr int kRestartBandHeight = 1315;
// Restart Now in English: the width of OK, just left of it.
constexpr int kEnglishRestartLeft = 3120;
// Restart Now then spans 3120 to 5055, the same right edge as its translated design (1680 + 3375),
// leaving 225 twips before OK at 5280.
constexpr int kEnglishRestartWidth = 1935;

// The order of the controls in the port's description: back to front, then OK and Restart
// Now (the tab order: the focus starts on OK, so Enter never restarts the computer).
constexpr int kOkControl = 3;
constexpr int kRestartNowControl = 4;

}  // namespace

UninstallCompleteForm::UninstallCompleteForm()
    : Shape1(MakeFormControl(u"Shape1", port::ControlKind::kRectangle, 0, 0, 7490, 975)),
      lblProgramUninstalled(MakeFormControl(u"lblProgramUninstalled", port::ControlKind::kLabel,
                                            165, 150, 6900, 240, kLabelFont)),
      lblReboot(MakeFormControl(u"lblReboot", port::ControlKind::kLabel, 165, 510, 7095, 615,
                                kLabelFont)),
      Command1(MakeFormControl(u"Command1", port::ControlKind::kButton, 5280, 1080, 1935, 495,
                               kButtonFont)),
      Command2(MakeFormControl(u"Command2", port::ControlKind::kButton, 1680, 1080, 3375, 495,
                               kButtonFont)) {
  // Both stay hidden unless Load meets a reboot state of 1 or 2.
  lblReboot.visible = false;
  Command2.visible = false;
}

void UninstallCompleteForm::Load(const DialogFontContext& fonts, const std::u16string& programName,
                                 std::int16_t rebootState) {
  const LanguageRecord& language = fonts.language;
  iconGroup = kUninstQuestionIconGroup;

  const std::int16_t sizeClass = language.FontSizeClass;
  if (sizeClass == 0 || sizeClass == 1 || sizeClass == 2) {
    // Class 0 gives buttons 11 and labels 10; classes 1 and 2 give 12 to both; any other class
    // keeps the designed Arial sizes.
    const std::int16_t buttonSize = sizeClass == 0 ? 11 : 12;
    const std::int16_t labelSize = sizeClass == 0 ? 10 : 12;
    ApplyDialogFont(fonts, Command1.font, buttonSize, true);
    ApplyDialogFont(fonts, Command2.font, buttonSize, true);
    // Emphasis follows the reboot state: 1 marks the removal text, 2 the restart text, any other
    // state neither.
    ApplyDialogFont(fonts, lblProgramUninstalled.font, labelSize, rebootState == 1);
    ApplyDialogFont(fonts, lblReboot.font, labelSize, rebootState == 2);
    ApplyDialogFont(fonts, font, 0, false);
  }

  // Windows before major version 6, or diagnostic flags containing FONTXP in any case, drop the
  // white band and put both labels on the form's colour.
  if (fonts.windows.MajorVersion < 6 || Contains(UpperCase(fonts.diagFlags), u"FONTXP")) {
    Shape1.visible = false;
    lblProgramUninstalled.formBackground = true;
    lblReboot.formBackground = true;
  }

  SetUnicodeCaption(caption, ReplaceAll(language.Text[5], u"%1", programName));
  SetUnicodeCaption(lblProgramUninstalled, ReplaceAll(language.Text[6], u"%1", programName));
  SetUnicodeCaption(Command1, language.Text[7]);

  // Any state other than 1 or 2 keeps the short form with OK alone.
  if (rebootState != 1 && rebootState != 2) return;
  height = kRestartFormHeight;
  // The taller height counts the whole window rather than the client area; ToDialogSpec passes
  // this flag on to the port.
  outerHeight = true;
  lblReboot.top = kRestartTextTop;
  Command1.top = kRestartButtonsTop;
  Command2.top = kRestartButtonsTop;
  Shape1.height = kRestartBandHeight;
  if (language.IsEnglish) {
    Command2.left = kEnglishRestartLeft;
    Command2.width = kEnglishRestartWidth;
  }
  SetUnicodeCaption(lblReboot, language.Text[rebootState == 1 ? 23 : 24]);
  lblReboot.visible = true;
  SetUnicodeCaption(Command2, language.Text[25]);
  Command2.visible = true;
}

void UninstallCompleteForm::SizeRemovalTextToFit(port::Dialogs& dialogs, int dpi) {
  const auto measured =
      dialogs.MeasureWrappedText(lblProgramUninstalled.font, lblProgramUninstalled.text,
                                 TwipsToPixels(lblProgramUninstalled.width, dpi));
  // The width goes to pixels for the measurement and the result back to twips; on failure the
  // label keeps whatever height it had.
  if (measured.ok()) lblProgramUninstalled.height = PixelsToTwips(measured.value, dpi);
}

port::DialogSpec UninstallCompleteForm::ToDialogSpec(int dpi) const {
  port::DialogSpec layout =
      FixedFormSpec(u"UninstallComplete", caption, width, height, iconGroup, font, true,
                    {&Shape1, &lblProgramUninstalled, &lblReboot, &Command1, &Command2}, dpi);
  layout.outerHeight = outerHeight;
  return layout;
}

UninstallCompleteForm::Button UninstallCompleteForm::ButtonOfControl(int controlIndex) {
  // Indices 3 and 4 are Command1's and Command2's places in ToDialogSpec's list.
  if (controlIndex == kOkControl) return Button::kOk;
  if (controlIndex == kRestartNowControl) return Button::kRestartNow;
  return Button::kNone;
}

}  // namespace qoz
