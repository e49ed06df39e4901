// The checks of the file entries and of the folders the uninstall removes whole, against the
// machine's protected folders (the deletion guard's) and the program's own folders: patterns and
// recursive entries outside the program folder and the folders setup created, or in a protected
// folder; paths whose text misleads the uninstaller's text comparisons ("..", relative, network
// paths); "KEEP:" lines the reader takes for file entries; tags cut away; a protected program
// folder; lines in the platform's own folder, whose in-use processing folders hold pending
// work. The run's program folder, system folders and setup-created folders must be known.
#pragma once

#include "checker/DefinitionFileMap.h"
#include "checker/Finding.h"
#include "checker/LocatedDefinition.h"
#include "core/RunContext.h"

namespace qoz::checker {

void CheckFileEntries(RunContext& run, const DefinitionFileMap& map,
                      const LocatedDefinition& located, Findings& findings);

}  // namespace qoz::checker
