// Waiting for a started program to end while the program's windows stay responsive: the
// waiting window messages run, then the wait goes on for up to a second, until the program
// has ended (or the wait fails). There is no time limit.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/Port.h"

namespace qoz {

// Waits for the process; its exit code, or nullopt when Windows would not give it.
std::optional<std::uint32_t> WaitForProgramEnd(Port& port, Handle process);

}  // namespace qoz
