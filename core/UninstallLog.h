// The uninstall log: the run's journal of changes (platform/journal/ActionJournal.h) written
// as a plain UTF-8 text file, a header and then one action a line. A preview writes the same
// file as its report.
#pragma once

#include <cstdint>
#include <string>

#include "core/RunContext.h"

namespace qoz {

// Starts the journal of the run, when the port keeps one: a preview, or a record when a file
// is named. A preview without a file reports to "qozun-preview.txt" in the temporary folder.
void StartJournal(RunContext& run, bool preview, std::u16string file);

// The file's text: the header (program, uninstaller, definition, Windows, account, switches,
// start, end, exit code), a blank line, then the actions. CR LF ends every line.
std::u16string UninstallLogText(const RunContext& run, std::int16_t exitCode,
                                const port::LocalTime& ended);

// Writes the file, when the journal was started and names one; the journal does not record
// (or, in a preview, hold back) the writing of its own file. False when it could not be
// written.
bool WriteUninstallLog(RunContext& run, std::int16_t exitCode);

// Notes a decision that leaves the machine as it is (a file kept by the keep list, a deletion
// the guard refused), with what it is about and, when given, why.
void NoteInJournal(RunContext& run, journal::Action action, const std::u16string& subject,
                   const std::u16string& detail = {});

}  // namespace qoz
