// The "/LANGDIAG" switch: the decoded translation table written to a text file in the current
// folder, so that translators can read what the program carries. The start goes on after it.
#pragma once

namespace qoz {

struct RunContext;

// The file's name, in the process's current folder.
inline constexpr char16_t kTranslationDumpName[] = u"QOZSetup-UninstallTranslations.txt";

// Writes the table as UTF-16 little-endian text with a byte-order mark, replacing any file of
// that name. A table that cannot be loaded or a file that cannot be written is passed over:
// nothing is reported and the start goes on.
void WriteTranslationDump(RunContext& run);

}  // namespace qoz
