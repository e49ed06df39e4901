/*
 * Returns the forced language by precedence. A command-line force wins even with an empty name,
 * and an empty or AUTO definition value forces nothing.
 */
#include "ui/LanguageForcing.h"

#include "base/Text.h"

namespace qoz {

std::optional<std::u16string> LanguageToForce(const LanguageForcingInputs& inputs) {
  if (inputs.commandLineForces) return inputs.commandLineLanguage;
  if (!inputs.LanguageName.empty() && Contains(UpperCase(inputs.UninstallDiagFlags), u"LANG"))
    return inputs.LanguageName;
  if (!inputs.LanguageForce.empty() && !EqualsIgnoringCase(inputs.LanguageForce, u"AUTO"))
    return inputs.LanguageForce;
  return std::nullopt;
}

}  // namespace qoz
