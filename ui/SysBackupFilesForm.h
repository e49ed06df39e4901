// The system-files question's form: the installation replaced some system files by newer
// versions; restore the old ones? Yes or No, with No recommended. The form is data: its
// controls as designed (in twips), what its load step sets, and the description the port
// shows. What the answer does is in SysBackupFiles.
#pragma once

#include <string>

#include "platform/Dialogs.h"
#include "ui/DialogFont.h"
#include "ui/FormControl.h"

namespace qoz {

struct SysBackupFilesForm {
  SysBackupFilesForm();

  // --- The form (twips; the designed size is the client area's) ---
  std::u16string caption;
  int width = 8625;
  int height = 3045;
  std::u16string iconGroup;  // set by Load
  port::FontSpec font{u"Arial", 9.75, false, port::kDefaultCharset};

  FormControl Label1;        // what happened to the system files
  FormControl Label2;        // the question, in bold
  FormControl cmdRestore;    // Yes
  FormControl cmdNoRestore;  // No, in bold, the default button

  // The load step: the confirmation dialog's icon; the fonts of the language's size class; the
  // caption and the texts from the language's texts 1, 9, 10, 3 and 4.
  void Load(const DialogFontContext& fonts, const std::u16string& programName);

  // The form as the port shows it at `dpi`: centred on the screen, as the confirmation dialog
  // that owns it is, and kept out of the taskbar.
  port::DialogSpec ToDialogSpec(int dpi) const;

  // Which button a control of ToDialogSpec's list is.
  enum class Button { kNone, kRestore, kNoRestore };
  static Button ButtonOfControl(int controlIndex);
};

}  // namespace qoz
