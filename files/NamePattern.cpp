/*
 * Matches names against "*" and "?" patterns without regard to case, by upper-casing both and
 * scanning once with backtracking. A pattern ending in ".*" is tried once more without it, so that
 * it also takes names with no extension.
 */
#include "files/NamePattern.h"

#include <string>

#include "base/Text.h"

namespace qoz {
namespace {

// Both upper-cased. Greedy match with one backtrack point for the last "*".
bool Matches(std::u16string_view pattern, std::u16string_view name) {
  std::size_t p = 0, n = 0;
  std::size_t starAt = std::u16string_view::npos, resumeAt = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == u'?' || pattern[p] == name[n])) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == u'*') {
      // Remembers the star and the name position. On a later mismatch the star takes one more
      // character and matching resumes after it: "A*C" against "ABXC" backtracks twice before "C"
      // matches.
      starAt = p++;
      resumeAt = n;
    } else if (starAt != std::u16string_view::npos) {
      p = starAt + 1;
      n = ++resumeAt;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == u'*') ++p;
  // The stars skipped above match an empty rest, so "LOG*" matches "LOG".
  return p == pattern.size();
}

}  // namespace

bool NameMatchesPattern(std::u16string_view pattern, std::u16string_view name) {
  const std::u16string upperPattern = UpperCase(pattern);
  const std::u16string upperName = UpperCase(name);
  if (Matches(upperPattern, upperName)) return true;
  // "name*.*" also takes "name1", which has no extension.
  const std::u16string_view anyExtension = u".*";
  // "NAME*.*" is retried as "NAME*", which matches "NAME1".
  if (upperPattern.size() >= anyExtension.size() &&
      std::u16string_view(upperPattern).substr(upperPattern.size() - anyExtension.size()) ==
          anyExtension)
    return Matches(std::u16string_view(upperPattern).substr(0, upperPattern.size() - 2), upperName);
  return false;
}

bool HasWildcards(std::u16string_view text) {
  return text.find_first_of(u"*?") != std::u16string_view::npos;
}

}  // namespace qoz
