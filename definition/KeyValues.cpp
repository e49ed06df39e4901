/*
 * Converts key values into flags and small integers through their leading numbers.
 */
#include "definition/KeyValues.h"

#include "base/LeadingNumber.h"

namespace qoz {

// Any nonzero leading number counts as true, so "-1" and "0.5" are both true.
bool FlagValue(std::u16string_view value) { return LeadingNumber(value) != 0.0; }

bool SetSmallInteger(std::u16string_view value, std::int16_t& field) {
  const auto number = LeadingSmallInteger(value);
  if (!number) return false;
  field = *number;
  return true;
}

}  // namespace qoz
