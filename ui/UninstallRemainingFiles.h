// The remaining-files dialog: shows what the uninstall found left in the program's folders and
// asks whether to delete it. Deleting asks a second time.
#pragma once

#include <string>
#include <vector>

#include "core/RunContext.h"

namespace qoz {

// Loads the dialog with the list of `entries` (empty ones are left out, see
// RemainingFilesListText) and shows it modally; returns its RemoveFiles. Yes asks again in the
// notice dialog (text 14, Yes and No) and deletes only on its Yes; No, the close box, an end from
// outside and a dialog that cannot be shown keep the files.
bool ShowUninstallRemainingFiles(RunContext& run, const std::vector<std::u16string>& entries);

}  // namespace qoz
