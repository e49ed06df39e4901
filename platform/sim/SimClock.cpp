/*
 * Reads local time and ticks from the process's machine; Sleep adds the wait to the process's
 * slept total and advances the machine's virtual clock by it.
 */
#include "platform/sim/SimClock.h"

#include "platform/sim/SimMachine.h"
#include "platform/sim/SimProcess.h"

namespace qoz::sim {

port::LocalTime SimClock::GetLocalTime() { return process_.machine().LocalTime(); }

std::uint64_t SimClock::GetTickCount64() { return process_.machine().TickCount(); }

void SimClock::Sleep(std::uint32_t milliseconds) {
  process_.sleptMs += milliseconds;
  process_.machine().Advance(milliseconds);
}

}  // namespace qoz::sim
