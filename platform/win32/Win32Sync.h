// port::Sync over the Windows API.
#pragma once

#include "platform/Sync.h"

namespace qoz::win32 {

class Win32Sync final : public port::Sync {
 public:
  port::MutexCreation CreateMutexA(bool initialOwner, const std::string& name) override;
  Status ReleaseMutex(Handle mutex) override;
};

}  // namespace qoz::win32
