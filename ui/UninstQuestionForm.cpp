/*
 * Builds the confirmation dialog's form as plain data. The constructor places the seven controls
 * in twips, hides the progress pair and picks the band look; ChooseLook, ApplyFonts and
 * SetCaptions then adjust it for the system and the language. ToDialogSpec turns it into the
 * port's description, listing the controls in the order that the index constants and
 * ButtonOfControl rely on.
 */
#include "ui/UninstQuestionForm.h"

#include "base/Text.h"
#include "ui/UnicodeCaption.h"

namespace qoz {
namespace {

// The question icon's images: a resource type of their own each.
constexpr std::uint16_t kWin7QuestionId = 2;
constexpr std::uint16_t kXpQuestionId = 4;

// The same face and size as the form's own font; the constructor gives it to the title, both
// buttons and the progress label, and ApplyFonts may replace it.
const port::FontSpec kDesignedFont{u"Arial", 9.75, false, port::kDefaultCharset};

}  // namespace

UninstQuestionForm::UninstQuestionForm()
    : Shape1(MakeFormControl(u"Shape1", port::ControlKind::kRectangle, 0, 0, 6735, 1095)),
      Picture1(MakeFormControl(u"Picture1", port::ControlKind::kPicture, 120, 120, 720, 720)),
      lblUninstallTitle(
          MakeFormControl(u"lblUninstallTitle", port::ControlKind::kLabel, 1080, 120, 5490, 855)),
      cmdUninstallYes(
          MakeFormControl(u"cmdUninstallYes", port::ControlKind::kButton, 3120, 1200, 1695, 450)),
      cmdUninstallNo(
          MakeFormControl(u"cmdUninstallNo", port::ControlKind::kButton, 4920, 1200, 1695, 450)),
      lblProgress(MakeFormControl(u"lblProgress", port::ControlKind::kLabel, 120, 1140, 6465, 300)),
      prgProgress(
          MakeFormControl(u"prgProgress", port::ControlKind::kProgressBar, 120, 1455, 6465, 210)) {
  for (FormControl* control : {&lblUninstallTitle, &cmdUninstallYes, &cmdUninstallNo, &lblProgress})
    control->font = kDesignedFont;
  // Below the white band, on the form's colour; both come up when the uninstall begins.
  lblProgress.formBackground = true;
  lblProgress.visible = false;
  prgProgress.visible = false;
  // The form starts on the band look, so one used without a further ChooseLook call still shows
  // the white band and the newer image.
  ChooseLook(false);
}

void UninstQuestionForm::ChooseLook(bool xpLook) {
  // The older look has no band, so the icon and the question switch to the form's colour instead
  // of sitting on white.
  Shape1.visible = !xpLook;
  Picture1.formBackground = xpLook;
  lblUninstallTitle.formBackground = xpLook;
  Picture1.imageType = port::ResourceId::Text(xpLook ? u"XPQUESTION" : u"WIN7QUESTION");
  Picture1.imageName = port::ResourceId::Number(xpLook ? kXpQuestionId : kWin7QuestionId);
}

void UninstQuestionForm::ApplyFonts(const DialogFontContext& fonts) {
  const std::int16_t sizeClass = fonts.language.FontSizeClass;
  // Any other size class returns before a font is touched, leaving the designed Arial 9.75
  // everywhere.
  if (sizeClass != 0 && sizeClass != 1 && sizeClass != 2) return;
  const std::int16_t size = sizeClass == 0 ? 10 : 12;
  ApplyDialogFont(fonts, lblUninstallTitle.font, size, false);
  ApplyDialogFont(fonts, lblProgress.font, size, false);
  ApplyDialogFont(fonts, cmdUninstallYes.font, size, true);
  ApplyDialogFont(fonts, cmdUninstallNo.font, size, true);
  ApplyDialogFont(fonts, font, 0, false);
}

void UninstQuestionForm::SetCaptions(const LanguageRecord& language,
                                     const std::u16string& programName,
                                     const std::u16string& programVersionText) {
  SetUnicodeCaption(caption, ReplaceAll(language.Text[1], u"%1", programName));
  // The version text is appended straight to the name, so any space between them must be part of
  // programVersionText.
  SetUnicodeCaption(lblUninstallTitle,
                    ReplaceAll(language.Text[2], u"%1", programName + programVersionText));
  SetUnicodeCaption(cmdUninstallYes, language.Text[3]);
  SetUnicodeCaption(cmdUninstallNo, language.Text[4]);
}

port::DialogSpec UninstQuestionForm::ToDialogSpec(int dpi) const {
  // In the order of the control indices.
  port::DialogSpec layout =
      FixedFormSpec(u"UninstQuestion", caption, width, height, iconGroup, font, true,
                    {&Shape1, &Picture1, &lblUninstallTitle, &cmdUninstallYes, &cmdUninstallNo,
                     &lblProgress, &prgProgress},
                    dpi);
  layout.bringToFront = true;
  return layout;
}

UninstQuestionForm::Button UninstQuestionForm::ButtonOfControl(int controlIndex) {
  // These match the positions in ToDialogSpec's list, counted from 0: Yes is fourth and No fifth.
  if (controlIndex == kYesIndex) return Button::kYes;
  if (controlIndex == kNoIndex) return Button::kNo;
  return Button::kNone;
}

}  // namespace qoz
