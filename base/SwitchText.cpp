/*
 * Upper-cases the arguments and erases the journal path from that copy, so no switch test can
 * match inside it.
 */
#include "base/SwitchText.h"

#include "base/Text.h"

namespace qoz {

std::u16string SwitchTestText(std::u16string_view arguments) {
  std::u16string upper = UpperCase(arguments);
  const std::size_t at = upper.find(kJournalSwitch);
  if (at == std::u16string::npos) return upper;
  const std::size_t start = at + kJournalSwitch.size();
  // Example: "/journal:c:/x.log /s" becomes "/JOURNAL: /S"; with no later " /" the rest of the
  // line goes.
  const std::size_t end = upper.find(u" /", start);
  upper.erase(start, end == std::u16string::npos ? std::u16string::npos : end - start);
  return upper;
}

}  // namespace qoz
