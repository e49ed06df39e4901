// Matching a file name against a name pattern as Windows does for the names it lists: "*"
// stands for any run of characters, "?" for one character, a closing ".*" also matches a
// name without an extension, and case does not matter. The file layer applies it to the long
// name itself, since the system's own search also matches the 8.3 short names.
#pragma once

#include <string_view>

namespace qoz {

// The pattern matches the whole name.
bool NameMatchesPattern(std::u16string_view pattern, std::u16string_view name);

// The text holds "*" or "?".
bool HasWildcards(std::u16string_view text);

}  // namespace qoz
