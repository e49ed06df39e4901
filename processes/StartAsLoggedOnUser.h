// Starting a program as the user logged on at the console, with the token the uninstaller
// kept for that user: the program gets the user's account, session and environment.
#pragma once

#include <string>

#include "core/RunContext.h"

namespace qoz {

// CreateProcessWithTokenW with LoggedOnUserToken. The command line goes as written, but for
// quotes around an unquoted program path with blanks in it that names an existing file. A blank
// working folder becomes the program's own folder; `hidden` starts its window hidden; `wait`
// returns once the program has ended (its exit code has no effect). True when the program was
// started.
bool StartAsLoggedOnUser(RunContext& run, const std::u16string& commandLine,
                         const std::u16string& workingFolder, bool hidden, bool wait);

}  // namespace qoz
