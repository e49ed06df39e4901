/*
 * Builds the remaining-files dialog as plain data. RemainingFilesListText puts together the text
 * box's list, and the constructor lays out the five controls with their design fonts. Load then
 * sets the language texts and the resized fonts, and ToDialogSpec passes the result to the port.
 * Load must run before ToDialogSpec, which reads the caption, icon group and fonts that Load sets.
 * ButtonOfControl maps a clicked control's index back to Yes or No, so it depends on the order of
 * ToDialogSpec's list.
 */
#include "ui/UninstallRemainingFilesForm.h"

#include "base/Text.h"
#include "ui/UnicodeCaption.h"
#include "ui/UninstQuestionForm.h"

namespace qoz {
namespace {

const port::FontSpec kTextFont{u"Arial", 9.75, false, port::kDefaultCharset};
const port::FontSpec kQuestionFont{u"Arial", 9.75, true, port::kDefaultCharset};
// Used only by Command2, the No button, which Enter presses.
const port::FontSpec kNoFont{u"Arial", 11.25, true, port::kDefaultCharset};

constexpr char16_t kSampleLine[] =
    u"C:\\My Folder\\My Subfolder is really fairly long\\My 2nd subfolder is almost as "
    u"long\\My file.exe";
constexpr int kSampleLines = 30;

// The order of the controls in the port's description.
constexpr int kYesControl = 3;
// These match the positions of Command1 and Command2, counted from zero, in ToDialogSpec's control
// list; reordering that list means changing these too.
constexpr int kNoControl = 4;

}  // namespace

std::u16string RemainingFilesListText(const std::vector<std::u16string>& entries,
                                      const std::u16string& diagFlags) {
  std::u16string text;
  // Because Contains runs on the upper-cased flags, "rem" in any letter case anywhere in the
  // option words puts the 30 sample lines before the real entries.
  if (Contains(UpperCase(diagFlags), u"REM"))
    for (int i = 0; i < kSampleLines; ++i) text += std::u16string(kSampleLine) + u"\r\n";
  for (const std::u16string& entry : entries) {
    if (entry.empty()) continue;
    text += entry + u"\r\n";
    // The check comes after the append, so the entry that crosses the limit is kept whole and the
    // cut line follows it; a list that stays under the limit gets no cut line.
    if (text.size() > kRemainingListMaxChars) {
      text += kRemainingListCutLine;
      break;
    }
  }
  return text;
}

UninstallRemainingFilesForm::UninstallRemainingFilesForm()
    : lblRemainingTitle(MakeFormControl(u"lblRemainingTitle", port::ControlKind::kLabel, 120, 120,
                                        8055, 1215, kTextFont)),
      TextBoxW1(MakeFormControl(u"TextBoxW1", port::ControlKind::kTextBox, 120, 1440, 8055, 1935,
                                kTextFont)),
      lblRemainDeleteQuestion(MakeFormControl(u"lblRemainDeleteQuestion", port::ControlKind::kLabel,
                                              120, 3720, 8055, 495, kQuestionFont)),
      Command1(MakeFormControl(u"Command1", port::ControlKind::kButton, 4680, 4200, 1575, 585,
                               kTextFont)),
      Command2(MakeFormControl(u"Command2", port::ControlKind::kButton, 6480, 4200, 1695, 585,
                               kNoFont)) {
  for (FormControl* label : {&lblRemainingTitle, &lblRemainDeleteQuestion})
    label->formBackground = true;
  // Enter keeps the files: deleting them takes a click on Yes.
  Command2.isDefault = true;
}

void UninstallRemainingFilesForm::Load(const DialogFontContext& fonts,
                                       const std::u16string& programName,
                                       const std::u16string& listText) {
  const LanguageRecord& language = fonts.language;
  iconGroup = kUninstQuestionIconGroup;

  const std::int16_t sizeClass = language.FontSizeClass;
  // Only size classes 0, 1 and 2 get dialog fonts: class 0 gives 10-point texts and 11-point
  // buttons, classes 1 and 2 give 12 for both; any other class keeps the constructor's design
  // fonts.
  if (sizeClass == 0 || sizeClass == 1 || sizeClass == 2) {
    const std::int16_t textSize = sizeClass == 0 ? 10 : 12;
    const std::int16_t buttonSize = sizeClass == 0 ? 11 : 12;
    ApplyDialogFont(fonts, lblRemainingTitle.font, textSize, false);
    ApplyDialogFont(fonts, TextBoxW1.font, textSize, false);
    ApplyDialogFont(fonts, lblRemainDeleteQuestion.font, textSize, true);
    ApplyDialogFont(fonts, Command1.font, buttonSize, true);
    ApplyDialogFont(fonts, Command2.font, buttonSize, true);
    ApplyDialogFont(fonts, font, 0, false);
  }

  // Text 1 names the program through %1, and every %1 in it becomes programName.
  SetUnicodeCaption(caption, ReplaceAll(language.Text[1], u"%1", programName));
  SetUnicodeCaption(lblRemainingTitle, language.Text[12]);
  SetUnicodeCaption(lblRemainDeleteQuestion, language.Text[13]);
  SetUnicodeCaption(Command1, language.Text[3]);
  SetUnicodeCaption(Command2, language.Text[4]);
  SetUnicodeCaption(TextBoxW1, listText);
}

port::DialogSpec UninstallRemainingFilesForm::ToDialogSpec(int dpi) const {
  return FixedFormSpec(
      u"UninstallRemainingFiles", caption, width, height, iconGroup, font, false,
      {&lblRemainingTitle, &TextBoxW1, &lblRemainDeleteQuestion, &Command1, &Command2}, dpi);
}

UninstallRemainingFilesForm::Button UninstallRemainingFilesForm::ButtonOfControl(int controlIndex) {
  if (controlIndex == kYesControl) return Button::kYes;
  if (controlIndex == kNoControl) return Button::kNo;
  return Button::kNone;
}

}  // namespace qoz
