// port::Registry over the Windows API. The 64-bit build gives the 32-bit program's view:
// a call without a WOW64 flag works in the 32-bit view (KEY_WOW64_32KEY).
#pragma once

#include "platform/Registry.h"

namespace qoz::win32 {

// Each method wraps the advapi32 call of the same name. Keys are opaque port::RegKey values
// holding an HKEY and are closed with RegCloseKey.
class Win32Registry final : public port::Registry {
 public:
  Result<port::RegKey> RegCreateKeyExW(port::RegKey parent, const std::u16string& subKey,
                                       std::uint32_t options, std::uint32_t access) override;
  Result<port::RegKey> RegOpenKeyExW(port::RegKey parent, const std::u16string& subKey,
                                     std::uint32_t options, std::uint32_t access) override;
  Result<port::RegKey> RegOpenCurrentUser(std::uint32_t access) override;
  // A bufferSize of zero asks only for type and size. The result carries the Windows status even
  // when it is not success.
  Result<port::RegValue> RegQueryValueExW(port::RegKey key, const std::u16string& valueName,
                                          std::uint32_t bufferSize) override;
  Status RegSetValueExW(port::RegKey key, const std::u16string& valueName, std::uint32_t type,
                        const std::vector<std::uint8_t>& data) override;
  Status RegDeleteValueW(port::RegKey key, const std::u16string& valueName) override;
  // The 64-bit build deletes in the 32-bit view through RegDeleteKeyExW; the 32-bit build calls
  // RegDeleteKeyW directly.
  Status RegDeleteKeyW(port::RegKey parent, const std::u16string& subKey) override;
  Status RegDeleteKeyExW(port::RegKey parent, const std::u16string& subKey,
                         std::uint32_t access) override;
  // The index counts from zero, and a failure code reports each index past the last key.
  Result<std::u16string> RegEnumKeyExW(port::RegKey key, std::uint32_t index) override;
  Result<std::u16string> RegEnumValueW(port::RegKey key, std::uint32_t index) override;
  Status RegCloseKey(port::RegKey key) override;
};

}  // namespace qoz::win32
