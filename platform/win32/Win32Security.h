// port::Security over the Windows API.
#pragma once

#include "platform/Security.h"

namespace qoz::win32 {

class Win32Security final : public port::Security {
 public:
  Status ImpersonateLoggedOnUser(Handle token) override;
  Status RevertToSelf() override;
};

}  // namespace qoz::win32
