// The remaining-files dialog's form: what the uninstall found left in the program's folders,
// listed in a read-only text box, with the question whether to delete it. The form is data:
// its controls as designed (in twips), what its load step sets, the list text, and the
// description the port shows. What its buttons do is in UninstallRemainingFiles.
#pragma once

#include <string>
#include <vector>

#include "platform/Dialogs.h"
#include "ui/DialogFont.h"
#include "ui/FormControl.h"

namespace qoz {

// The list text stops growing past this many characters.
inline constexpr std::size_t kRemainingListMaxChars = 2000000;

// Ends a list that was cut short.
inline constexpr char16_t kRemainingListCutLine[] =
    u"<IMPORTANT: There are more files and/or folders that cannot be shown in this window due to "
    u"reaching max memory available. They will still be deleted as well though if you choose to "
    u"delete these files.>";

// The list of the text box: with the diagnostic option "REM" 30 sample lines first, then each
// entry that is not empty (an empty entry is one taken off the list), in order, each followed by
// CR LF. Once the text is longer than kRemainingListMaxChars, kRemainingListCutLine follows and no
// further entry is added.
std::u16string RemainingFilesListText(const std::vector<std::u16string>& entries,
                                      const std::u16string& diagFlags);

struct UninstallRemainingFilesForm {
  UninstallRemainingFilesForm();

  // --- The form (twips; the designed size is the client area's) ---
  std::u16string caption;
  int width = 8310;
  int height = 4980;
  std::u16string iconGroup;  // set by Load
  port::FontSpec font{u"Arial", 9.75, false, port::kDefaultCharset};

  FormControl lblRemainingTitle;        // what the list is
  FormControl TextBoxW1;                // the list
  FormControl lblRemainDeleteQuestion;  // "Do you want to delete these files?"
  FormControl Command1;                 // Yes
  FormControl Command2;                 // No, the button Enter presses

  // The user's answer: delete what is listed.
  bool RemoveFiles = false;

  // The load step: the confirmation dialog's icon; the fonts of the language's size class; the
  // caption (text 1), the texts 12 and 13, Yes (3) and No (4); and the list.
  void Load(const DialogFontContext& fonts, const std::u16string& programName,
            const std::u16string& listText);

  // The form as the port shows it at `dpi`: centred on the screen, not in the taskbar.
  port::DialogSpec ToDialogSpec(int dpi) const;

  // Which button a control of ToDialogSpec's list is.
  enum class Button { kNone, kYes, kNo };
  static Button ButtonOfControl(int controlIndex);
};

}  // namespace qoz
