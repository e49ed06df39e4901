/*
 * Switches WOW64 file-system redirection off and back on through the system port, and keeps the
 * returned cookie and the off flag in the caller's state; a failure returns 0 and changes nothing.
 */
#include "core/FileRedirection.h"

namespace qoz {

std::int16_t DisableFileRedirection(port::System& system, FileRedirectionState& state) {
  const auto disabled = system.Wow64DisableWow64FsRedirection();
  if (!disabled.ok()) return 0;
  state.saved = disabled.value;
  state.FsRedirectionOff = true;
  return 1;
}

std::int16_t RevertFileRedirection(port::System& system, FileRedirectionState& state) {
  if (!system.Wow64RevertWow64FsRedirection(state.saved).ok()) return 0;
  state.FsRedirectionOff = false;
  return 1;
}

}  // namespace qoz
