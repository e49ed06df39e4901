// Which language the confirmation dialog's load step forces once the definition file is read:
// the command line's "/LANGFORCE:" first, then the installer's language under the diagnostic
// option "LANG", then the definition's "LANGUAGEFORCE:". Otherwise the automatic choice made
// before the definition was read stays.
#pragma once

#include <optional>
#include <string>

namespace qoz {

struct LanguageForcingInputs {
  bool commandLineForces = false;      // the arguments hold "/LANGFORCE:" (any case)
  std::u16string commandLineLanguage;  // the name the command line gives after it
  std::u16string LanguageName;         // the definition's language (name or from its number)
  std::u16string UninstallDiagFlags;   // the definition's diagnostic option words
  std::u16string LanguageForce;        // the definition's "LANGUAGEFORCE:" value
};

// The name for the second LoadLanguage call, or nullopt when there is none.
std::optional<std::u16string> LanguageToForce(const LanguageForcingInputs& inputs);

}  // namespace qoz
