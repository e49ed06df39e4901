// port::RestartManager over rstrtmgr.dll, loaded from the System folder by its full path when
// first asked (it is not imported: Windows before Vista does not have it). The x86 build under
// WOW64 loads the 32-bit library from the SysWOW64 folder, so that a load made while the
// file-system redirection is off does not reach the 64-bit one.
#pragma once

#include "platform/RestartManager.h"
#include "platform/win32/Win32Handles.h"

namespace qoz::win32 {

class Win32RestartManager final : public port::RestartManager {
 public:
  Result<port::RmSession> RmStartSession(std::uint32_t flags) override;
  Status RmRegisterResources(std::uint32_t session,
                             const std::vector<std::u16string>& files) override;
  port::RmList RmGetList(std::uint32_t session, std::uint32_t capacity) override;
  Status RmShutdown(std::uint32_t session, std::uint32_t flags) override;
  Status RmEndSession(std::uint32_t session) override;

 private:
  // The function of rstrtmgr.dll, or null (its error in `error`) when it cannot be had.
  void* Function(const char* name, std::uint32_t& error);

  UniqueLibrary library_;
};

}  // namespace qoz::win32
