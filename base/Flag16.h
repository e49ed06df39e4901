// Flags kept as 16-bit values, as the run settings keep them: -1 is true, 0 is false. Any other
// value also counts as true when tested.
#pragma once

#include <cstdint>

namespace qoz {

using Flag16 = std::int16_t;
inline constexpr Flag16 kFlagTrue = -1;
inline constexpr Flag16 kFlagFalse = 0;

constexpr Flag16 ToFlag16(bool value) { return value ? kFlagTrue : kFlagFalse; }

}  // namespace qoz
