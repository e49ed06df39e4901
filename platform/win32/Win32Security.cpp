#include "platform/win32/Win32Security.h"

#include "platform/win32/WindowsHeaders.h"

namespace qoz::win32 {

Status Win32Security::ImpersonateLoggedOnUser(Handle token) {
  return ::ImpersonateLoggedOnUser(reinterpret_cast<HANDLE>(token))
             ? Status::Success()
             : Status::Failure(::GetLastError());
}

Status Win32Security::RevertToSelf() {
  return ::RevertToSelf() ? Status::Success() : Status::Failure(::GetLastError());
}

}  // namespace qoz::win32
