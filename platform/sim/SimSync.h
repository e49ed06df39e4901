// The simulated process's port::Sync: mutexes in the machine's object namespace, seen by
// every simulated process.
#pragma once

#include "platform/Sync.h"

namespace qoz::sim {

class SimProcess;

class SimSync final : public port::Sync {
 public:
  explicit SimSync(SimProcess& process) : process_(process) {}

  port::MutexCreation CreateMutexA(bool initialOwner, const std::string& name) override;
  Status ReleaseMutex(Handle mutex) override;

 private:
  SimProcess& process_;
};

}  // namespace qoz::sim
