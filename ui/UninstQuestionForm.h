// The confirmation dialog's form: a white band with the question icon and "Are you sure you
// want to remove ... from your computer?", and Yes and No below it; while the uninstall runs, a
// label with its current step and a progress bar take the buttons' place. The form is data: its
// controls as designed (in twips), the looks and fonts its load step chooses, its captions,
// and the description the port shows. What its buttons do is the uninstall run's business.
#pragma once

#include <cstdint>
#include <string>

#include "core/LanguageRecord.h"
#include "platform/Dialogs.h"
#include "ui/DialogFont.h"
#include "ui/FormControl.h"

namespace qoz {

// The icon group of the confirmation dialog, which the completion dialog shows too.
inline constexpr char16_t kUninstQuestionIconGroup[] = u"MAINSETUP";

struct UninstQuestionForm {
  UninstQuestionForm();

  // --- The form (twips; the size is the client area's) ---
  std::u16string caption;
  int width = 6705;
  int height = 1755;
  std::u16string iconGroup = kUninstQuestionIconGroup;
  port::FontSpec font{u"Arial", 9.75, false, port::kDefaultCharset};

  FormControl Shape1;             // the white band
  FormControl Picture1;           // the 48 x 48 question icon
  FormControl lblUninstallTitle;  // the question
  FormControl cmdUninstallYes;
  FormControl cmdUninstallNo;
  FormControl lblProgress;  // the current step, hidden until the uninstall runs
  FormControl prgProgress;  // the bar under it, hidden as well

  // The icon on the white band (Vista and later), or the older look: no band, the icon and
  // the question on the form's colour.
  void ChooseLook(bool xpLook);
  // The language's font size class 0 gives size 10, 1 and 2 size 12: the question and the
  // progress label plain, the buttons emphasised, the form's own font at its size. Another class
  // keeps the designed fonts.
  void ApplyFonts(const DialogFontContext& fonts);
  // The window caption ("%1 Uninstall"), the question with the program's name and version, and
  // the buttons, from the language's texts 1 to 4.
  void SetCaptions(const LanguageRecord& language, const std::u16string& programName,
                   const std::u16string& programVersionText);

  // The form as the port shows it at `dpi`: centred on the screen and brought to the front.
  port::DialogSpec ToDialogSpec(int dpi) const;

  // The controls' places in ToDialogSpec's list: back to front, then Yes and No (the tab
  // order; the focus starts on Yes), then the progress label and bar. The port's calls on the
  // running dialog name them so.
  static constexpr int kShape1Index = 0;
  static constexpr int kPicture1Index = 1;
  static constexpr int kTitleIndex = 2;          // lblUninstallTitle
  static constexpr int kYesIndex = 3;            // cmdUninstallYes
  static constexpr int kNoIndex = 4;             // cmdUninstallNo
  static constexpr int kProgressLabelIndex = 5;  // lblProgress
  static constexpr int kProgressBarIndex = 6;    // prgProgress

  // Which button a control of ToDialogSpec's list is.
  enum class Button { kNone, kYes, kNo };
  static Button ButtonOfControl(int controlIndex);
};

}  // namespace qoz
