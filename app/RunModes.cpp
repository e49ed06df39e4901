#include "app/RunModes.h"

#include "base/Text.h"

namespace qoz {

bool WantsTranslationDump(const std::u16string& upperArguments) {
  return Contains(upperArguments, u"/LANGDIAG");
}

RunMode SelectRunMode(const std::u16string& upperArguments, const std::u16string& ownBaseName) {
  if (Contains(upperArguments, u"/GETSETACL")) return RunMode::kAclToolExtraction;
  if (Contains(upperArguments, u"/PROCREG:")) return RunMode::kAfterRestart;
  if (UpperCase(ownBaseName) == u"QOZEXTRAPROC") return RunMode::kExtraProcGuard;
  // The blank before "/PP" is part of the test: arguments that begin with "/PP" copy.
  if (!Contains(upperArguments, u" /PP")) return RunMode::kCopyingRun;
  return RunMode::kWorkingRun;
}

}  // namespace qoz
