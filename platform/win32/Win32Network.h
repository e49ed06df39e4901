// port::Network over wininet.dll and sensapi.dll, loaded from the System folder by their full
// paths when first asked (neither is imported, so that a start never loads them).
#pragma once

#include "platform/Network.h"
#include "platform/win32/Win32Handles.h"

namespace qoz::win32 {

class Win32Network final : public port::Network {
 public:
  port::ConnectedState InternetGetConnectedState() override;
  Result<std::uint32_t> IsNetworkAlive() override;

 private:
  UniqueLibrary wininet_;
  UniqueLibrary sensapi_;
};

}  // namespace qoz::win32
