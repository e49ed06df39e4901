// The kinds of key values in the program information and miscellaneous sections: text is taken
// as it stands, a flag is its leading number not being 0, a small integer is its leading number
// rounded (halves to even) and must lie in -32768 to 32767.
#pragma once

#include <cstdint>
#include <string_view>

namespace qoz {

bool FlagValue(std::u16string_view value);

// Stores the small integer of `value` in `field`; false (field unchanged) when it is out of
// range, which refuses the definition.
[[nodiscard]] bool SetSmallInteger(std::u16string_view value, std::int16_t& field);

}  // namespace qoz
