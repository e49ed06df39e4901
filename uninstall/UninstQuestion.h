// The confirmation dialog: "Are you sure you want to remove ... from your computer?". Its
// public members carry the run's settings; its load step reads the definition, chooses the
// language and runs the pre-checks before the program decides between the automatic and the
// interactive path.
#pragma once

#include <string>

#include "platform/WinTypes.h"

namespace qoz {

struct RunContext;

struct UninstQuestion {
  WindowHandle window = 0;         // the dialog's window, created hidden by Load
  bool AutoUninstallMode = false;  // the run needs no answer from the user
  std::u16string TheCaptionLine;   // the message about to be shown

  // Creates the dialog hidden and prepares the run.
  void Load(RunContext& run);
};

}  // namespace qoz
