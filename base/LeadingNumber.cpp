// The leading number of a text. The characters that form the number are copied into a short
// ASCII buffer and converted with std::from_chars, which is exact and ignores the locale.
#include "base/LeadingNumber.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace qoz {
namespace {

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// At most this many digits are converted: later digits of the integer part still count
// through the exponent, later fraction digits cannot change a double.
constexpr std::size_t kKeptDigits = 400;

}  // namespace

double LeadingNumber(std::u16string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;

  std::string number;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
    if (text[i] == u'-') number.push_back('-');
    ++i;
  }
  // Integer digits beyond the kept ones raise the decimal exponent instead.
  long long extraExponent = 0;
  bool anyDigit = false;
  for (; i < text.size() && IsDigit(text[i]); ++i) {
    anyDigit = true;
    if (number.size() < kKeptDigits)
      number.push_back(static_cast<char>(text[i]));
    else
      ++extraExponent;
  }
  const bool anyIntegerDigit = anyDigit;
  if (i < text.size() && text[i] == u'.') {
    ++i;
    bool point = false;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
      anyDigit = true;
      if (number.size() >= kKeptDigits) continue;
      if (!point) {
        if (!anyIntegerDigit) number.push_back('0');
        number.push_back('.');
        point = true;
      }
      number.push_back(static_cast<char>(text[i]));
    }
  }
  if (!anyDigit) return 0.0;

  long long exponent = 0;
  if (i < text.size() &&
      (text[i] == u'E' || text[i] == u'e' || text[i] == u'D' || text[i] == u'd')) {
    std::size_t j = i + 1;
    bool negative = false;
    if (j < text.size() && (text[j] == u'+' || text[j] == u'-')) negative = text[j++] == u'-';
    if (j < text.size() && IsDigit(text[j])) {
      for (; j < text.size() && IsDigit(text[j]); ++j)
        if (exponent < 100'000) exponent = exponent * 10 + (text[j] - u'0');
      if (negative) exponent = -exponent;
    }
  }
  exponent += extraExponent;
  if (exponent != 0) number += "e" + std::to_string(exponent);

  double value = 0.0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  (void)end;
  if (error == std::errc::result_out_of_range) {
    // Too large gives infinity, too small gives zero, each with the sign.
    const bool negative = number.front() == '-';
    const bool tiny = exponent < 0;
    value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    if (negative) value = -value;
  }
  return value;
}

std::optional<std::int16_t> LeadingSmallInteger(std::u16string_view text) {
  const double rounded = std::nearbyint(LeadingNumber(text));  // halves to even
  if (!(rounded >= -32768.0 && rounded <= 32767.0)) return std::nullopt;
  return static_cast<std::int16_t>(rounded);
}

}  // namespace qoz
