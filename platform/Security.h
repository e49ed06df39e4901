// The port's accounts and tokens: what the system needs to act as another user.
#pragma once

#include "platform/WinTypes.h"

namespace qoz::port {

class Security {
 public:
  virtual ~Security() = default;

  // ImpersonateLoggedOnUser: the calling thread acts as the token's user until RevertToSelf.
  // ERROR_INVALID_HANDLE for a handle that is not a token.
  virtual Status ImpersonateLoggedOnUser(Handle token) = 0;

  // RevertToSelf: the calling thread acts as the process's own user again.
  virtual Status RevertToSelf() = 0;
};

}  // namespace qoz::port
