// The completion dialog's form: a white band with "... has been removed from your computer."
// and OK; when the uninstall left work for the next start of Windows, a taller form that says
// so and offers Restart Now beside OK. The form is data: its controls as designed (in twips),
// what its load step sets, and the description the port shows. What its buttons do is in
// UninstallComplete.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Dialogs.h"
#include "ui/DialogFont.h"
#include "ui/FormControl.h"

namespace qoz {

struct UninstallCompleteForm {
  UninstallCompleteForm();

  // --- The form (twips; the designed size is the client area's) ---
  std::u16string caption;
  int width = 7335;
  int height = 1695;
  bool outerHeight = false;  // the restart offer sets the height of the whole window
  std::u16string iconGroup;  // set by Load
  port::FontSpec font{u"Arial", 9.75, false, port::kDefaultCharset};

  FormControl Shape1;                 // the white band
  FormControl lblProgramUninstalled;  // "... has been removed from your computer."
  FormControl lblReboot;              // the restart text, shown with the restart offer
  FormControl Command1;               // OK
  FormControl Command2;               // Restart Now, shown with the restart offer

  // The load step: the confirmation dialog's icon; the fonts of the language's size class
  // (the removal text emphasised when a restart is recommended, the restart text when one is
  // required); the look before Vista or with "FONTXP" (no white band); the caption, the
  // removal text and OK from the language's texts 5, 6 and 7; and with `rebootState` 1 or 2
  // the taller form with the restart text (23 or 24) and Restart Now (25), which keeps its
  // wide design size for translations and takes the width of OK in English.
  void Load(const DialogFontContext& fonts, const std::u16string& programName,
            std::int16_t rebootState);

  // The removal text wraps at its width and the label takes the height of its lines (sizes in
  // pixels, converted at `dpi`); a text that cannot be measured keeps the designed height.
  void SizeRemovalTextToFit(port::Dialogs& dialogs, int dpi);

  // The form as the port shows it at `dpi`: centred on the screen.
  port::DialogSpec ToDialogSpec(int dpi) const;

  // Which button a control of ToDialogSpec's list is.
  enum class Button { kNone, kOk, kRestartNow };
  static Button ButtonOfControl(int controlIndex);
};

}  // namespace qoz
