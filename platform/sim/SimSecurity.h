// The simulated process's port::Security: tokens of the machine's accounts, and the
// impersonation of the process's (single) thread.
#pragma once

#include "platform/Security.h"

namespace qoz::sim {

class SimProcess;

class SimSecurity final : public port::Security {
 public:
  explicit SimSecurity(SimProcess& process) : process_(process) {}

  Status ImpersonateLoggedOnUser(Handle token) override;
  Status RevertToSelf() override;

 private:
  SimProcess& process_;
};

}  // namespace qoz::sim
