// The confirmation dialog: "Are you sure you want to remove ... from your computer?". Its load
// step prepares the whole run before the program decides between the automatic and the
// interactive path: the definition file's path and the switches from the command line, the
// language, the definition itself, and the pre-checks that decide whether this user, on this
// system, may uninstall the program. The run's settings it finds are in the run's `question`.
#pragma once

#include <functional>

#include "core/RunContext.h"
#include "ui/UninstQuestionForm.h"
#include "ui/WaitCursor.h"

namespace qoz {

// The load step, in this order: the system folders; the definition path and the switches; the
// 32-bit registry view; the automatic language; the Windows version; without a definition
// path the module information (which ends the run); the definition file; "/?" and "/HELP"
// (the help ends the run); in the copying run it stops here. Then the uninstall entry's
// registry view and the Program Files folder, the forced language, the question's look and
// fonts, the 64-bit check, the account pre-checks on the NT platform, and the captions. A
// refusal ends the run.
void LoadUninstQuestion(RunContext& run, UninstQuestionForm& form);

// Shows the loaded dialog until the user decides: Yes runs `onYes` (the uninstall, which ends
// the run); No and the close box end the run with exit code 0. Never returns.
[[noreturn]] void RunUninstQuestion(RunContext& run, const UninstQuestionForm& form,
                                    const std::function<void()>& onYes);

// While the uninstall runs from Yes, on the dialog that is still up (the normal cursor comes
// back with the system-file backups step, ui/WaitCursor.h). Both do nothing in an automatic
// run, where no dialog is shown.
//
// The uninstall has begun: the hourglass, "Please wait..." (the language's text 19) in place
// of the question, Yes and No hidden and the progress label and bar shown in their place, one
// round of window messages so that it shows, then two seconds for the user to read it.
void ShowPleaseWait(RunContext& run);
// Hides the dialog, before the completion dialog takes its place.
void HideUninstQuestion(RunContext& run);

// "QOZ Setup Uninstall Module." with the warning not to delete this program: what a start
// without a definition path shows. Then the run ends with exit code 0.
[[noreturn]] void ShowModuleInformation(RunContext& run);

// Unless the definition keeps it, the running executable of a working run (the temporary
// copy) and the temporary folder made for it are deleted at the next restart. The copying run
// runs the installed executable and schedules nothing.
void ScheduleOwnExecutableRemoval(RunContext& run);

}  // namespace qoz
