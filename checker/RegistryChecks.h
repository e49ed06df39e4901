// The checks of the registry instructions: key paths of settings and deletions that meet a
// registry link on this machine, key deletions of a whole hive or of keys that Windows and other
// programs share, key paths without a hive name the uninstaller knows, the
// uninstall entry's parent written so that "/NR" keeps the entry, value settings the uninstaller
// passes over, and conditions that are ignored or can never hold.
#pragma once

#include "checker/DefinitionFileMap.h"
#include "checker/Finding.h"
#include "checker/LocatedDefinition.h"
#include "core/RunContext.h"

namespace qoz::checker {

void CheckRegistryRecords(RunContext& run, const DefinitionFileMap& map,
                          const LocatedDefinition& located, Findings& findings);

}  // namespace qoz::checker
