// The patch list of the program folder ("qozpatch.dat"): one installed patch a line, its name,
// "/*\" and its version. Removing a patch takes its line out, and the lines of the patches it
// includes; the list goes when no line is left.
#pragma once

#include <string>

namespace qoz {

struct RunContext;
struct UninstallDefinition;

// Separates a patch's name from its version in the list's lines.
inline constexpr char16_t kPatchLineSeparator[] = u"/*\\";

// Whether the run removes a patch or a program that brought patches with it.
bool IsPatchRelatedRun(const UninstallDefinition& definition);

// Rewrites the patch list of the program folder (run.question.ActualCurDir) without this
// patch's line and the lines of the patches it includes, in the list's own encoding with a
// byte-order mark; deletes it when no line is left. Only in a patch-related run and only when
// the list exists. The new list is written completely and flushed beside the old one, then
// takes its place in one rename: whatever happens, the list is the old one or the new one,
// whole. Errors are ignored (the list then stays as it was).
void RewritePatchList(RunContext& run);

}  // namespace qoz
