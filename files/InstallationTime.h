// When the installation finished, and whether a file was written after it: a file the
// installation wrote or replaced and that was written again afterwards holds the user's newer
// work (or a later program's), which the uninstall must not destroy.
//
// The installer writes the definition file last: it lists every file installed and every
// folder made, which are known only at the end. So the definition file's last write time is
// when the installation finished. The uninstall reads it before the installed-file step
// deletes the file, and never writes the definition itself before then. The other things an
// installation leaves do not tell it: a backup copy keeps the last write time of the file it
// copies (from before the installation), the backup index is written while the files are
// still being copied, and an installed file may carry the time its package gave it.
#pragma once

#include <cstdint>
#include <string>

namespace qoz {

struct RunContext;

// Some file systems keep last write times to 2 seconds (FAT): a file the installer wrote just
// before the definition may show a time up to this much after it.
inline constexpr std::uint64_t kFileTimeTolerance = 2 * 10'000'000;

// Sets run.InstallationFinished from the definition file (run.question.UninstallSettingsFile);
// 0 when its time cannot be read.
void FindInstallationFinished(RunContext& run);

// The file at `path` was last written more than kFileTimeTolerance after the installation
// finished. False when either time is not known: nothing then says the file changed since.
bool WrittenAfterInstallation(RunContext& run, const std::u16string& path);

}  // namespace qoz
