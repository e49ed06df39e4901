// The run modes a start can take, chosen from the argument text and the program's own name.
#pragma once

#include <string>

namespace qoz {

enum class RunMode {
  kAclToolExtraction,  // "/GETSETACL": write the access-control tool out and end
  kAfterRestart,       // "/PROCREG:": finish the work left for the restart and end
  kExtraProcGuard,     // started as the reserved after-restart helper name: end at once
  kCopyingRun,         // an ordinary start: run from a temporary copy
  kWorkingRun,         // " /PP": the uninstall itself
};

// Whether the translation table is to be written out first ("/LANGDIAG"); the start goes on
// with the run mode afterwards.
bool WantsTranslationDump(const std::u16string& upperArguments);

// The run mode, tested in this order: ACL tool, after-restart, helper-name guard, copying
// run, working run. `upperArguments` is the upper-cased argument text.
RunMode SelectRunMode(const std::u16string& upperArguments, const std::u16string& ownBaseName);

}  // namespace qoz
