/*
 * Answers the two network queries from the machine's simulated network state, first letting the
 * machine's fault list make the call fail.
 */
#include "platform/sim/SimNetwork.h"

#include "platform/sim/SimMachine.h"
#include "platform/sim/SimProcess.h"

namespace qoz::sim {

port::ConnectedState SimNetwork::InternetGetConnectedState() {
  SimMachine& machine = process_.machine();
  // A taken fault yields a default-constructed ConnectedState; the fault's error code itself is
  // not passed on.
  if (machine.Faults().Take(SimCall::InternetGetConnectedState)) return {};
  return {machine.network.connected, machine.network.connectionFlags};
}

Result<std::uint32_t> SimNetwork::IsNetworkAlive() {
  SimMachine& machine = process_.machine();
  if (const auto error = machine.Faults().Take(SimCall::IsNetworkAlive))
    return Result<std::uint32_t>::Failure(*error);
  // An unset aliveFlags means no live network, so the call fails with kNotConnected rather than
  // succeeding.
  if (!machine.network.aliveFlags) return Result<std::uint32_t>::Failure(winerr::kNotConnected);
  return Result<std::uint32_t>::Success(*machine.network.aliveFlags);
}

}  // namespace qoz::sim
