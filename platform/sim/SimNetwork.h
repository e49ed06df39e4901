// The simulated process's port::Network: the machine's network state (SimMachine::network).
#pragma once

#include "platform/Network.h"

namespace qoz::sim {

class SimProcess;

class SimNetwork final : public port::Network {
 public:
  explicit SimNetwork(SimProcess& process) : process_(process) {}

  port::ConnectedState InternetGetConnectedState() override;
  Result<std::uint32_t> IsNetworkAlive() override;

 private:
  SimProcess& process_;
};

}  // namespace qoz::sim
