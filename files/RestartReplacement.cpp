// Temporary until the restart scheduling branch lands.
#include "files/RestartReplacement.h"

#include "core/RunContext.h"

namespace qoz {

void ReplaceAtRestart(RunContext& run, const std::u16string& source, const std::u16string& target) {
  if (run.windows.PlatformId != 2) return;
  (void)run.port.files.MoveFileExW(source, target, port::kMoveFileDelayUntilReboot);
}

}  // namespace qoz
