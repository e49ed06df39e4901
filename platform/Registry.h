// The port's registry: keys and values in the 32- and 64-bit views, as the Reg* calls of the
// Windows API. Key handles are closed with RegCloseKey, not CloseHandle.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/WinTypes.h"

namespace qoz::port {

// HKEY: a predefined root or a key this process opened. 0 is the null key.
using RegKey = std::uintptr_t;
inline constexpr RegKey kHkeyClassesRoot = 0x80000000;
inline constexpr RegKey kHkeyCurrentUser = 0x80000001;
inline constexpr RegKey kHkeyLocalMachine = 0x80000002;
inline constexpr RegKey kHkeyUsers = 0x80000003;

// Access rights (REGSAM).
inline constexpr std::uint32_t kKeyQueryValue = 0x0001;
inline constexpr std::uint32_t kKeySetValue = 0x0002;
inline constexpr std::uint32_t kKeyCreateSubKey = 0x0004;
inline constexpr std::uint32_t kKeyEnumerateSubKeys = 0x0008;
inline constexpr std::uint32_t kKeyNotify = 0x0010;
inline constexpr std::uint32_t kKeyCreateLink = 0x0020;
inline constexpr std::uint32_t kKeyWow64_64Key = 0x0100;
inline constexpr std::uint32_t kKeyWow64_32Key = 0x0200;
inline constexpr std::uint32_t kKeyRead = 0x20019;
inline constexpr std::uint32_t kKeyWrite = 0x20006;
inline constexpr std::uint32_t kDelete = 0x10000;

// Value types.
inline constexpr std::uint32_t kRegNone = 0;
inline constexpr std::uint32_t kRegSz = 1;
inline constexpr std::uint32_t kRegExpandSz = 2;
inline constexpr std::uint32_t kRegBinary = 3;
inline constexpr std::uint32_t kRegDword = 4;
inline constexpr std::uint32_t kRegLink = 6;  // a link's target: UTF-16 without a NUL
inline constexpr std::uint32_t kRegMultiSz = 7;
inline constexpr std::uint32_t kRegQword = 11;

// Options (ulOptions, dwOptions) of RegOpenKeyExW and RegCreateKeyExW. A key made with
// kRegOptionCreateLink is a registry link: its value "SymbolicLinkValue" (kRegLink) names
// another key by its full name ("\REGISTRY\MACHINE\SOFTWARE\...", "\REGISTRY\USER\<sid>\...").
// Every open goes on to that key, unless the link is the key opened last and the open asks for
// kRegOptionOpenLink.
inline constexpr std::uint32_t kRegOptionNonVolatile = 0x0;
inline constexpr std::uint32_t kRegOptionCreateLink = 0x2;
inline constexpr std::uint32_t kRegOptionOpenLink = 0x8;

inline constexpr std::uint32_t kErrorMoreData = 234;     // ERROR_MORE_DATA
inline constexpr std::uint32_t kErrorNoMoreItems = 259;  // ERROR_NO_MORE_ITEMS

// What RegQueryValueExW reports about a value.
struct RegValue {
  std::uint32_t type = kRegNone;
  std::uint32_t size = 0;          // bytes of data the value holds
  std::vector<std::uint8_t> data;  // the bytes, when they were asked for
};

class Registry {
 public:
  virtual ~Registry() = default;

  // RegCreateKeyExW (no class, no security attributes) with kRegOptionNonVolatile or
  // kRegOptionCreateLink: opens the key, creating it and every missing key above it.
  // ERROR_INVALID_HANDLE for a null parent; ERROR_ACCESS_DENIED where a key may not be created.
  virtual Result<RegKey> RegCreateKeyExW(RegKey parent, const std::u16string& subKey,
                                         std::uint32_t options, std::uint32_t access) = 0;

  // RegOpenKeyExW, with 0 or kRegOptionOpenLink. ERROR_FILE_NOT_FOUND when the key does not
  // exist; ERROR_ACCESS_DENIED when the access asked for is not allowed.
  virtual Result<RegKey> RegOpenKeyExW(RegKey parent, const std::u16string& subKey,
                                       std::uint32_t options, std::uint32_t access) = 0;

  // RegOpenCurrentUser: the hive of the user the calling thread is (or impersonates).
  virtual Result<RegKey> RegOpenCurrentUser(std::uint32_t access) = 0;

  // RegQueryValueExW. With bufferSize 0 it reports type and size only; otherwise it also
  // reads the data, failing with ERROR_MORE_DATA when the buffer is too small.
  // ERROR_FILE_NOT_FOUND for a missing value; ERROR_INVALID_HANDLE for a null key.
  virtual Result<RegValue> RegQueryValueExW(RegKey key, const std::u16string& valueName,
                                            std::uint32_t bufferSize) = 0;

  // RegSetValueExW. ERROR_ACCESS_DENIED when the key was not opened to set values.
  virtual Status RegSetValueExW(RegKey key, const std::u16string& valueName, std::uint32_t type,
                                const std::vector<std::uint8_t>& data) = 0;

  // RegDeleteValueW. ERROR_FILE_NOT_FOUND for a missing value.
  virtual Status RegDeleteValueW(RegKey key, const std::u16string& valueName) = 0;

  // RegDeleteKeyW: deletes a key without subkeys, always in the program's own view (a view
  // flag of the parent is not remembered). ERROR_ACCESS_DENIED when it has subkeys;
  // ERROR_FILE_NOT_FOUND when it does not exist. A link named by `subKey` is followed: the key
  // it leads to is the one deleted. An empty `subKey` deletes the parent's own key.
  virtual Status RegDeleteKeyW(RegKey parent, const std::u16string& subKey) = 0;

  // RegDeleteKeyExW: as RegDeleteKeyW, in the view the access flags name.
  virtual Status RegDeleteKeyExW(RegKey parent, const std::u16string& subKey,
                                 std::uint32_t access) = 0;

  // RegEnumKeyExW: the name of the index-th subkey; ERROR_NO_MORE_ITEMS past the last.
  virtual Result<std::u16string> RegEnumKeyExW(RegKey key, std::uint32_t index) = 0;

  // RegEnumValueW: the name of the index-th value (empty for the default value);
  // ERROR_NO_MORE_ITEMS past the last. The data is read with RegQueryValueExW.
  virtual Result<std::u16string> RegEnumValueW(RegKey key, std::uint32_t index) = 0;

  // RegCloseKey. ERROR_INVALID_HANDLE for a key that is not open.
  virtual Status RegCloseKey(RegKey key) = 0;
};

}  // namespace qoz::port
