// Parsing decoded definition lines without a file: the reader's line classes, sections and
// parse stage, with the refusal each would end the run with.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "definition/DefinitionSections.h"
#include "definition/MiscellaneousKeys.h"
#include "definition/UninstallDefinition.h"
#include "uninstall/DefinitionRefusal.h"

namespace qoz::testing {

struct ParsedLines {
  std::optional<DefinitionRefusal> refusal;  // nullopt when the definition was accepted
  UninstallDefinition definition;
  DefinitionReading reading;
};

// Sorts the lines, finds the sections and parses them, as the reader's stages do. `random`
// gives the "<RANDOM>" draws (a fraction of 0 keeps every page).
ParsedLines ParseLines(
    const std::vector<std::u16string>& lines, RandomFraction random = [] { return 0.0; });

}  // namespace qoz::testing
