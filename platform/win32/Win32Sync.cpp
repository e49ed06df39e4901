/*
 * Creates or opens Windows mutexes by name and releases them. The handle is returned together with
 * a code that tells a new mutex from an existing one.
 */
#include "platform/win32/Win32Sync.h"

#include "platform/win32/WindowsHeaders.h"

namespace qoz::win32 {

port::MutexCreation Win32Sync::CreateMutexA(bool initialOwner, const std::string& name) {
  ::SetLastError(ERROR_SUCCESS);
  HANDLE handle =
      ::CreateMutexA(nullptr, initialOwner ? TRUE : FALSE, name.empty() ? nullptr : name.c_str());
  const DWORD error = ::GetLastError();
  // The last error is cleared first, so ERROR_ALREADY_EXISTS with a valid handle can only come
  // from this call. That code is kept to say the mutex was opened, not created.
  return {reinterpret_cast<Handle>(handle), handle == nullptr || error == ERROR_ALREADY_EXISTS
                                                ? static_cast<std::uint32_t>(error)
                                                : winerr::kSuccess};
}

Status Win32Sync::ReleaseMutex(Handle mutex) {
  return ::ReleaseMutex(reinterpret_cast<HANDLE>(mutex)) ? Status::Success()
                                                         : Status::Failure(::GetLastError());
}

}  // namespace qoz::win32
