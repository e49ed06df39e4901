// The leading number of a text: the number formed by its leading numeric characters after
// blanks, 0 when there are none. Definition values, switch arguments and counts are read this
// way, so "12 files" is 12 and "none" is 0.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace qoz {

// The leading number: after leading blanks (spaces and tabs), an optional sign, digits with an
// optional decimal point, and an optional exponent ("E" or "D", optional sign, digits). A
// number too large for a double is infinite; no number at all is 0.
double LeadingNumber(std::u16string_view text);

// The leading number rounded to the nearest whole number, halves to even, when the result lies
// in -32768 to 32767; nullopt when it lies outside.
std::optional<std::int16_t> LeadingSmallInteger(std::u16string_view text);

}  // namespace qoz
