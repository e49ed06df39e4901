// Sorting the lines of a definition file as they are read: lines of the files section become
// file entries and "KEEP:" entries, every other line (and the "<UNINSTALLFILES>" marker line
// itself) a definition line.
#pragma once

#include <string>

#include "definition/DefinitionSections.h"
#include "definition/UninstallDefinition.h"

namespace qoz {

// Sorts one line read from the file into `reading` and `definition`. False when the line
// would exceed 2500 definition lines or 61500 file entries; the line is then not kept.
[[nodiscard]] bool AddDefinitionFileLine(DefinitionReading& reading,
                                         UninstallDefinition& definition, std::u16string line);

}  // namespace qoz
