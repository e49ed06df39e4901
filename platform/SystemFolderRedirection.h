// The WOW64 file-system redirection of the System folder, as a 32-bit process on 64-bit
// Windows sees it while redirection is on: <Windows>\System32 leads to <Windows>\SysWOW64
// (apart from the few subfolders Windows exempts), and <Windows>\Sysnative is the real
// System32. Both file-system ports apply it on their own where Windows does not do it for
// them (the simulation, and the 64-bit build of the Windows port).
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "base/Text.h"

namespace qoz::port {

// The path as redirection turns it; `path` unchanged when redirection does not touch it.
// `windowsFolder` has no trailing backslash ("C:\Windows").
inline std::u16string RedirectSystemFolder(const std::u16string& path,
                                           const std::u16string& windowsFolder) {
  std::u16string prefix;
  std::u16string rest = path;
  if (rest.rfind(u"\\\\?\\", 0) == 0) {
    prefix = u"\\\\?\\";
    rest = rest.substr(4);
  }
  const std::u16string upper = UpperCase(rest);
  const std::u16string base = UpperCase(windowsFolder) + u"\\";
  if (upper.rfind(base, 0) != 0) return path;
  const std::u16string tail = upper.substr(base.size());
  auto startsWithName = [](std::u16string_view text, std::u16string_view name) {
    return text.substr(0, name.size()) == name &&
           (text.size() == name.size() || text[name.size()] == u'\\');
  };
  if (startsWithName(tail, u"SYSNATIVE"))
    return prefix + rest.substr(0, base.size()) + u"System32" + rest.substr(base.size() + 9);
  if (!startsWithName(tail, u"SYSTEM32")) return path;
  if (tail.size() > 9) {
    static constexpr std::array<std::u16string_view, 6> kExempt = {
        u"CATROOT", u"CATROOT2", u"DRIVERSTORE", u"DRIVERS\\ETC", u"LOGFILES", u"SPOOL"};
    const std::u16string_view inside = std::u16string_view(tail).substr(9);
    for (const auto exempt : kExempt)
      if (startsWithName(inside, exempt)) return path;
  }
  return prefix + rest.substr(0, base.size()) + u"SysWOW64" + rest.substr(base.size() + 8);
}

}  // namespace qoz::port
