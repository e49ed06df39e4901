// Switching the WOW64 file-system redirection of the System folder off and back on. The
// uninstall of a 64-bit installation switches it off once and leaves it off; the
// after-restart work switches it per entry.
#pragma once

#include <cstdint>

#include "platform/System.h"

namespace qoz {

struct FileRedirectionState {
  bool FsRedirectionOff = false;      // this process has switched redirection off
  port::RedirectionCookie saved = 0;  // what the switch-off returned, for the switch-back
};

// Non-zero when redirection is now off. A failure leaves the state as it was.
std::int16_t DisableFileRedirection(port::System& system, FileRedirectionState& state);

// Non-zero when redirection is on again.
std::int16_t RevertFileRedirection(port::System& system, FileRedirectionState& state);

}  // namespace qoz
