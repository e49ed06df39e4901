#include "platform/sim/SimSecurity.h"

#include "platform/sim/SimMachine.h"
#include "platform/sim/SimProcess.h"

namespace qoz::sim {

Status SimSecurity::ImpersonateLoggedOnUser(Handle token) {
  if (const auto error = process_.machine().Faults().Take("ImpersonateLoggedOnUser"))
    return Status::Failure(*error);
  const auto* user = dynamic_cast<const SimToken*>(process_.Object(token).get());
  if (user == nullptr) return Status::Failure(winerr::kInvalidHandle);
  process_.impersonatedSid = user->userSid;
  return Status::Success();
}

Status SimSecurity::RevertToSelf() {
  if (const auto error = process_.machine().Faults().Take("RevertToSelf"))
    return Status::Failure(*error);
  process_.impersonatedSid.reset();
  return Status::Success();
}

}  // namespace qoz::sim
