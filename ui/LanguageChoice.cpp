/*
 * Chooses an index into the language table, together with whether English is in use. It tries the
 * requested name first, then the system language identifier, then the first entry. Both searches
 * scan the whole table, so a later match replaces an earlier one.
 */
#include "ui/LanguageChoice.h"

#include <algorithm>
#include <optional>

#include "base/Text.h"

namespace qoz {
namespace {

constexpr std::uint32_t kPrimaryEnglish = 0x09;

bool HasId(const std::vector<std::uint32_t>& ids, std::uint32_t id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// By name: the last language of that name, any case.
std::optional<LanguageChoice> ChooseByName(const std::vector<LanguageLine>& languages,
                                           const std::u16string& requestedName) {
  std::optional<LanguageChoice> choice;
  for (std::size_t i = 0; i < languages.size(); ++i) {
    if (!EqualsIgnoringCase(languages[i].Name, requestedName)) continue;
    // English when the request contains ENGLISH or the line lists the English primary identifier.
    choice = LanguageChoice{i, Contains(UpperCase(requestedName), u"ENGLISH") ||
                                   HasId(languages[i].PrimaryLangIds, kPrimaryEnglish)};
  }
  return choice;
}

// By the system's language: an exact sub-language match beats a language that takes any
// sub-language; among equals the later one wins.
std::optional<LanguageChoice> ChooseBySystemLanguage(const std::vector<LanguageLine>& languages,
                                                     std::uint16_t systemLangId) {
  // The low 10 bits hold the primary language and the high bits the sub-language; 0x0409 gives
  // primary 0x09, sub 1.
  const std::uint32_t primary = systemLangId & 0x3FFu;
  const std::uint32_t sub = systemLangId >> 10;
  std::optional<std::size_t> taken;
  bool exact = false;
  for (std::size_t i = 0; i < languages.size(); ++i) {
    for (std::uint32_t id : languages[i].PrimaryLangIds) {
      if (id != primary) continue;
      // A line with sub-languages matches only on an exact sub-language; a line without them
      // matches any, but only while no exact match has been found.
      if (!languages[i].SubLangIds.empty()) {
        if (HasId(languages[i].SubLangIds, sub)) {
          taken = i;
          exact = true;
          break;
        }
      } else if (!exact) {
        taken = i;
      }
    }
  }
  if (!taken) return std::nullopt;
  return LanguageChoice{*taken, primary == kPrimaryEnglish};
}

}  // namespace

LanguageChoice ChooseLanguage(const std::vector<LanguageLine>& languages,
                              const std::u16string& requestedName, std::uint16_t systemLangId) {
  if (!requestedName.empty() && !EqualsIgnoringCase(requestedName, u"AUTO")) {
    if (const auto byName = ChooseByName(languages, requestedName)) return *byName;
  }
  if (systemLangId != 0) {
    if (const auto bySystem = ChooseBySystemLanguage(languages, systemLangId)) return *bySystem;
  }
  // Relies on a non-empty table; English only if the first line's name contains ENGLISH.
  return {0, Contains(UpperCase(languages.front().Name), u"ENGLISH")};
}

}  // namespace qoz
