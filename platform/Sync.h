// The port's named synchronisation objects. Handles are closed with System::CloseHandle.
#pragma once

#include <cstdint>
#include <string>

#include "platform/WinTypes.h"

namespace qoz::port {

// What CreateMutexA gives: the handle (0 on failure) and the thread's last error, which is
// ERROR_ALREADY_EXISTS beside a valid handle when the named mutex existed before the call.
struct MutexCreation {
  Handle handle = 0;
  std::uint32_t lastError = 0;
};

class Sync {
 public:
  virtual ~Sync() = default;

  // CreateMutexA with no security attributes. The name is in the ANSI code page; an empty
  // name makes an unnamed mutex. When the mutex already exists, its handle is returned with
  // ERROR_ALREADY_EXISTS and initialOwner has no effect on ownership.
  virtual MutexCreation CreateMutexA(bool initialOwner, const std::string& name) = 0;

  // ReleaseMutex. ERROR_NOT_OWNER when the calling process does not own it.
  virtual Status ReleaseMutex(Handle mutex) = 0;
};

}  // namespace qoz::port
