// The update-option files of the installer platform ("qoziuopt*.dat" in the platform folder of
// the local application data): the second line of each names a program, "/*\" and its version.
// Uninstalling a program deletes its own files, for the account that runs the uninstall and,
// when the run acts for the user at the console, for that user as well.
#pragma once

#include <string>

namespace qoz {

struct RunContext;

// The platform's folder under a base folder.
inline constexpr char16_t kPlatformFolderName[] = u"QOZ Setup Installer Platform";

// Both passes: the running account's local application data, then, when the run acts for the
// logged-on user, that user's as seen while impersonating the user. Errors are ignored.
void RemoveUpdateOptionFiles(RunContext& run);

// One pass: deletes this program's update-option files in the platform folder under
// `baseFolder`, then the platform folder when nothing is left in it. A blank base does nothing.
void RemoveUpdateOptionFilesUnder(RunContext& run, const std::u16string& baseFolder);

}  // namespace qoz
