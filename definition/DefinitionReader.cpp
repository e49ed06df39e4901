/*
 * Runs the reader's steps on the run context: find the sections among the definition lines, parse
 * them into run.definition, then release the lines. A missing program-information marker or a
 * failed parse ends the run through RefuseDefinition.
 */
#include "definition/DefinitionReader.h"

#include "app/RandomDraw.h"
#include "app/RunContext.h"
#include "definition/DefinitionRefusal.h"
#include "definition/ParseDefinition.h"

namespace qoz {

void FindDefinitionSections(RunContext& run) {
  DefinitionReading& reading = run.definitionReading;
  reading.Sections = LocateDefinitionSections(reading.DefinitionLines);
  const SectionMarkers& info = reading.Sections.ProgramInfo;
  // Both markers are required; 0 means the marker line was not found.
  if (info.Start == 0 || info.End == 0) RefuseDefinition(run, DefinitionRefusal::kSectionsMissing);
}

void ParseDefinition(RunContext& run) {
  run.RebootState = 0;
  // Each call draws a fresh fraction from the system.
  const RandomFraction random = [&run] { return DrawRandomFraction(run.port.system); };
  if (!ParseDefinitionLines(run.definitionReading, run.definition, random))
    RefuseDefinition(run, DefinitionRefusal::kIncomplete);
}

void FreeDefinitionLines(RunContext& run) {
  run.definitionReading.DefinitionLines.clear();
  // clear alone keeps the vector's capacity; shrink_to_fit asks for that memory back as well.
  run.definitionReading.DefinitionLines.shrink_to_fit();
}

}  // namespace qoz
