// Turning the definition lines into UninstallDefinition: the program information, the registry
// instructions, the miscellaneous keys and blocks, the language name, the programs to run and
// the program folders, in this order.
#pragma once

#include "definition/DefinitionSections.h"
#include "definition/MiscellaneousKeys.h"
#include "definition/UninstallDefinition.h"

namespace qoz {

// Fills `definition` from the sections of `reading` (its file entries and keep entries come
// from reading the file). False when the definition is incomplete: no file entries, a small
// integer out of range, more records than a list holds, or a task block without its closing
// line; `definition` must then not be used.
[[nodiscard]] bool ParseDefinitionLines(const DefinitionReading& reading,
                                        UninstallDefinition& definition,
                                        const RandomFraction& random);

}  // namespace qoz
