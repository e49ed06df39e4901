/*
 * Builds the system-files form. The constructor places two labels and the Yes and No buttons at
 * their designed twips, with No bold and the default button. Load brings in the language's fonts,
 * the icon group and the texts. ToDialogSpec gives FixedFormSpec the four controls in a fixed
 * order, and ButtonOfControl reads indexes of that same order, so reordering the list means
 * updating kRestoreControl and kNoRestoreControl.
 */
#include "ui/SysBackupFilesForm.h"

#include "base/Text.h"
#include "ui/UnicodeCaption.h"
#include "ui/UninstQuestionForm.h"

namespace qoz {
namespace {

// The designed fonts: plain for the body, bold for the question, and larger bold for No. They are
// kept unless Load's size class replaces them.
const port::FontSpec kDesignedFont{u"Arial", 9.75, false, port::kDefaultCharset};
const port::FontSpec kQuestionFont{u"Arial", 9.75, true, port::kDefaultCharset};
const port::FontSpec kNoFont{u"Arial", 11.25, true, port::kDefaultCharset};

// The order of the controls in the port's description: the texts, then Yes and No.
constexpr int kRestoreControl = 2;
// Label1 is at index 0 and Label2 at 1, as listed in ToDialogSpec.
constexpr int kNoRestoreControl = 3;

}  // namespace

SysBackupFilesForm::SysBackupFilesForm()
    : Label1(MakeFormControl(u"Label1", port::ControlKind::kLabel, 120, 120, 8415, 1695,
                             kDesignedFont)),
      Label2(MakeFormControl(u"Label2", port::ControlKind::kLabel, 120, 1800, 8355, 660,
                             kQuestionFont)),
      cmdRestore(MakeFormControl(u"cmdRestore", port::ControlKind::kButton, 5040, 2280, 1575, 615,
                                 kDesignedFont)),
      cmdNoRestore(MakeFormControl(u"cmdNoRestore", port::ControlKind::kButton, 6840, 2280, 1695,
                                   615, kNoFont)) {
  // The form has no band of its own: its texts stand on its colour.
  Label1.formBackground = true;
  Label2.formBackground = true;
  // Enter answers No.
  cmdNoRestore.isDefault = true;
}

// The icon group and the texts are always set. Fonts change only for size classes 0 to 2.
void SysBackupFilesForm::Load(const DialogFontContext& fonts, const std::u16string& programName) {
  const LanguageRecord& language = fonts.language;
  iconGroup = kUninstQuestionIconGroup;

  const std::int16_t sizeClass = language.FontSizeClass;
  if (sizeClass == 0 || sizeClass == 1 || sizeClass == 2) {
    // Class 0 gives 10 points; classes 1 and 2 give 12.
    const std::int16_t size = sizeClass == 0 ? 10 : 12;
    for (FormControl* control : {&Label1, &Label2, &cmdRestore, &cmdNoRestore})
      ApplyDialogFont(fonts, control->font, size, false);
    ApplyDialogFont(fonts, font, 0, false);
  }

  // Every "%1" in text 1 becomes the program's name.
  SetUnicodeCaption(caption, ReplaceAll(language.Text[1], u"%1", programName));
  SetUnicodeCaption(Label1, language.Text[9]);
  SetUnicodeCaption(Label2, language.Text[10]);
  SetUnicodeCaption(cmdRestore, language.Text[3]);
  SetUnicodeCaption(cmdNoRestore, language.Text[4]);
}

// The control list's order here is what kRestoreControl and kNoRestoreControl count in.
port::DialogSpec SysBackupFilesForm::ToDialogSpec(int dpi) const {
  return FixedFormSpec(u"SysBackupFiles", caption, width, height, iconGroup, font, false,
                       {&Label1, &Label2, &cmdRestore, &cmdNoRestore}, dpi);
}

// The labels' indexes 0 and 1, and any other index, give kNone, which the handler takes as no
// answer.
SysBackupFilesForm::Button SysBackupFilesForm::ButtonOfControl(int controlIndex) {
  if (controlIndex == kRestoreControl) return Button::kRestore;
  if (controlIndex == kNoRestoreControl) return Button::kNoRestore;
  return Button::kNone;
}

}  // namespace qoz
