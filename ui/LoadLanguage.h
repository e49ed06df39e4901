// Loading a language: the translation table is read from the program's resource, a language
// is chosen (by name, by the system's language, or the first), its dialog font is checked,
// and its texts fill CurrentLanguage. A table that cannot be used ends the program after the
// system message box says so.
#pragma once

#include <string>

namespace qoz {

struct RunContext;

// Fills run.CurrentLanguage. "" or "AUTO" (any case) asks for the automatic choice; any other
// value names a language. May be called again: each call starts from the resource, and keys
// that the new series lacks keep their earlier texts.
void LoadLanguage(RunContext& run, const std::u16string& requestedName);

}  // namespace qoz
