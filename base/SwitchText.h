// The text the uninstaller's switch tests read. Each switch is found by a "contains" test on
// the upper-cased arguments, so a switch glued to the definition's path still counts; the
// argument of "/JOURNAL:" is a path of the caller's choosing, though, and a path written with
// "/" ("/JOURNAL:C:/Program Files/Logs/un.log") would turn switches on ("/PR", "/LOG", "/NR").
#pragma once

#include <string>
#include <string_view>

namespace qoz {

inline constexpr std::u16string_view kJournalSwitch = u"/JOURNAL:";

// The arguments upper-cased, with the argument of "/JOURNAL:" (up to the next " /", or to the
// end) taken out; the switch itself stays.
std::u16string SwitchTestText(std::u16string_view arguments);

}  // namespace qoz
