// Text helpers of the system: upper-casing for the "contains" tests on switches, keys and
// markers, trimming of blanks, cutting at NUL, and UTF-8 for tests and diagnostics.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qoz {

// The text up to its first NUL character; the whole text when it holds none.
std::u16string CutAtNul(std::u16string_view text);

// Upper-cases letters of the Latin, Greek and Cyrillic alphabets; leaves the rest alone.
std::u16string UpperCase(std::u16string_view text);

// Lower-cases what UpperCase upper-cases.
std::u16string LowerCase(std::u16string_view text);

// The text without leading and trailing blanks (spaces only, not tabs).
std::u16string Trim(std::u16string_view text);

// Substring tests on text as it stands (callers upper-case first where a rule says so).
bool Contains(std::u16string_view text, std::u16string_view part);
bool StartsWith(std::u16string_view text, std::u16string_view prefix);

// `text` with every occurrence of `from` (not empty) replaced by `to`, left to right; what was
// put in is not searched again.
std::u16string ReplaceAll(std::u16string_view text, std::u16string_view from,
                          std::u16string_view to);

// Case-insensitive equality, by UpperCase.
bool EqualsIgnoringCase(std::u16string_view a, std::u16string_view b);

// UTF-16 text as little-endian bytes with its terminating NUL (as REG_SZ data), and back:
// the text up to the first NUL or the end of the bytes.
std::vector<std::uint8_t> ToUtf16LeBytesZ(std::u16string_view text);
std::u16string FromUtf16LeBytes(const std::vector<std::uint8_t>& bytes);

// UTF-8 <-> UTF-16. Invalid sequences become U+FFFD.
std::u16string FromUtf8(std::string_view text);
std::string ToUtf8(std::u16string_view text);

}  // namespace qoz
