// The definition reader's stages, in the order the confirmation dialog's load step calls them:
// read the file (ReadDefinitionFile), find the sections (FindDefinitionSections), fill
// UninstallDefinition (ParseDefinition), release the lines (FreeDefinitionLines). A stage that
// refuses the file ends the run and does not return.
#pragma once

namespace qoz {

struct RunContext;

// Reads the file named by the confirmation dialog's UninstallSettingsFile: its definition
// lines, file entries and "KEEP:" entries, and its encoding, which also becomes the default
// encoding of text files written later. Refuses a file that is missing or unreadable, or that
// holds more than 2500 definition lines or 61500 file entries.
void ReadDefinitionFile(RunContext& run);

// Finds the sections among the definition lines; refuses a file without both program
// information markers.
void FindDefinitionSections(RunContext& run);

// Fills run.definition from the sections (and the run's copy of the diagnostic option words)
// and sets the run's reboot state to 0; refuses an incomplete definition. The "<RANDOM>"
// chance of the closing web page is drawn here.
void ParseDefinition(RunContext& run);

// Releases the definition lines; the parsed definition keeps everything the run needs.
void FreeDefinitionLines(RunContext& run);

}  // namespace qoz
