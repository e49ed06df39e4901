// The main program's run list and the patches installed on top of it. A patch's installation
// puts a line into the "<RUNPROGRAMS>" section of the main program's definition file that runs
// the patch's uninstaller with "/AUTO"; the newest patch's line comes first. A patch may be
// removed on its own only while it is the newest one, and its removal takes its line out.
#pragma once

#include <cstddef>
#include <string>

namespace qoz {

struct RunContext;

// The patch that must go before this one, after CheckPatchRemovalOrder refused: its name and
// version text, empty when it is not known by name, or this marker when this patch can never
// be removed on its own.
inline constexpr char16_t kPatchNeverRemovable[] = u"*";

// Whether this patch (run.question.UninstallSettingsFile) is the one the first run line of the
// main definition's "<RUNPROGRAMS>" section uninstalls. When not, run.BlockingPatchName names
// the patch that must go first; a patch that can never go alone also loses its own uninstall
// entry (in the current registry view). A main definition that cannot be read refuses with an
// unknown blocking patch. Errors are passed over.
bool CheckPatchRemovalOrder(RunContext& run, const std::u16string& mainDefinitionPath);

// What the main definition named by a patch is: a definition file (one the reader would take as
// far as its sections: it reads whole as text and has the program information section), and how
// many lines of its "<RUNPROGRAMS>" section run this patch's uninstall.
struct MainDefinitionFound {
  bool definition = false;
  std::size_t ownRunLines = 0;
};
// Reads the file without changing it; a missing file is no definition.
MainDefinitionFound InspectMainDefinition(RunContext& run,
                                          const std::u16string& mainDefinitionPath);

// Takes this patch's lines out of the main definition's "<RUNPROGRAMS>" section. Only a
// definition file is rewritten (one the reader would take: it has the program information
// section, and all of it reads as text), and only when it holds such a line: any other file the
// definition names is not touched. The new file is written completely and flushed as
// "\untemp.dat" in the program folder, in the encoding and with the byte-order mark the main
// definition had, then takes the main definition's place in one rename with its security and
// gets its attributes: the main definition is at every moment the old file or the new one,
// whole, and no one may do more with it than before. Errors are passed over (the main
// definition then stays as it was).
void RemoveFromMainRunList(RunContext& run, const std::u16string& mainDefinitionPath);

}  // namespace qoz
