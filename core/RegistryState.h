// The registry layer's state for the run: the current view and the last value read.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace qoz {

// A view: the access masks the layer opens keys with, and its bitness.
struct RegistryView {
  std::uint32_t writeAccess = 0x3F;    // query, set, create, enumerate, notify, link
  std::uint32_t readAccess = 0x20019;  // KEY_READ
  int bitness = 32;
};

// The data of the last value read: text (REG_SZ, REG_EXPAND_SZ), a number (REG_DWORD), or
// nothing.
using RegReadValue = std::variant<std::monostate, std::u16string, std::int32_t>;

struct RegistryState {
  RegistryView CurrentRegView;
  RegReadValue LastRegReadValue;
  std::int32_t LastRegReadStatus = 0;  // 0 = read; anything else = not read
  bool ClassesRootChanged = false;     // a record named HKEY_CLASSES_ROOT during the run
};

}  // namespace qoz
