// Which language of the table speaks: the one asked for by name, else the one that matches
// the system's language, else the table's first.
#pragma once

#include <cstdint>
#include <string>

#include "ui/TranslationTable.h"

namespace qoz {

struct LanguageChoice {
  std::size_t index = 0;   // into LanguageLines::languages
  bool isEnglish = false;  // English is in use
};

// The choice for `requestedName` ("" or "AUTO" in any case asks for the automatic choice)
// among `languages` (not empty), given the system's language identifier (0 when it cannot
// be read).
LanguageChoice ChooseLanguage(const std::vector<LanguageLine>& languages,
                              const std::u16string& requestedName, std::uint16_t systemLangId);

}  // namespace qoz
