#include "processes/ProgramWait.h"

namespace qoz {

namespace {
constexpr std::uint32_t kPumpIntervalMs = 1000;
}  // namespace

std::optional<std::uint32_t> WaitForProgramEnd(Port& port, Handle process) {
  // Signalled, abandoned or failed all end the wait; only a timeout goes round again.
  do {
    port.ui.PumpWaitingMessages();
  } while (port.programs.WaitForSingleObject(process, kPumpIntervalMs) == port::kWaitTimeout);
  const Result<std::uint32_t> code = port.programs.GetExitCodeProcess(process);
  if (!code.ok()) return std::nullopt;
  return code.value;
}

}  // namespace qoz
