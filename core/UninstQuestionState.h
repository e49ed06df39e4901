// The confirmation dialog's data: "Are you sure you want to remove ... from your computer?".
// Its members carry the run's settings, which the dialog's load step fills.
#pragma once

#include <string>

#include "base/Flag16.h"

namespace qoz {

struct UninstQuestion {
  // The run settings. Flags are -1 (true) or 0 (false).
  std::u16string UninstallSettingsFile;    // full path of the definition file, or empty
  Flag16 AutoUninstallMode = kFlagFalse;   // the run needs no answer from the user
  Flag16 NOSYSRESTMODE = kFlagFalse;       // "/NS": do not restore backed-up system files
  Flag16 PROMPTREMAINING = kFlagFalse;     // "/PR": ask about remaining files anyway
  Flag16 NOREGISTRYPROCESS = kFlagFalse;   // "/NR": only the uninstall entry's registry work
  Flag16 AUTOFORCEREBOOTONE = kFlagFalse;  // "/RB1": restart when one is recommended or required
  Flag16 AUTOFORCEREBOOTTWO = kFlagFalse;  // "/RB2": restart when one is required
  std::u16string ActualCurDir;             // the program folder, without a trailing backslash
  std::u16string SFBFolder;                // the folder of the system-file backups
  std::u16string TheCaptionLine;           // the message about to be shown
};

}  // namespace qoz
