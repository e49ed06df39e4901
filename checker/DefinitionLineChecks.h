// The checks of the definition lines, made while parsing them one by one as the reader does:
// the section markers, the lines the reader passes over (outside every section, without a key
// of their section, instructions that make no record), keys it reads otherwise than they look,
// and the line at which it refuses an incomplete definition.
#pragma once

#include "checker/DefinitionFileMap.h"
#include "checker/Finding.h"
#include "checker/LocatedDefinition.h"

namespace qoz::checker {

LocatedDefinition CheckDefinitionLines(const DefinitionFileMap& map, Findings& findings);

}  // namespace qoz::checker
