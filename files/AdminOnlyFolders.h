// Folders and files that only administrators can change. The in-use helper runs elevated, and
// as the system account, from a folder under the common application data, where standard
// users may create folders and files: what it runs and reads must be out of their reach. A
// folder made for it is owned by Administrators and carries its own protected entries
// (Administrators and SYSTEM full control, Users read and execute); a folder or file found
// there is used only when it is not a link, is owned by Administrators, SYSTEM,
// TrustedInstaller or the administrator this program runs as, and no entry lets any other
// account write to it, add to it, delete it or change its security.
#pragma once

#include <string>

#include "core/RunContext.h"

namespace qoz {

// The file or folder is there, is not a junction or symbolic link, and only administrators
// can change it (as above).
bool IsAdminOnly(RunContext& run, const std::u16string& path);

// Makes the folder Administrators' (where the account may) and gives it the protected
// entries; whether the entries were written.
bool MakeAdminOnly(RunContext& run, const std::u16string& folder);

// Creates the folder (it must not exist yet) and makes it Administrators'; false when it
// cannot be created or does not end up as only administrators can change it.
bool CreateAdminOnlyFolder(RunContext& run, const std::u16string& folder);

// The folder as a place for the helper: one that exists is taken when only administrators can
// change it; a missing one is created and made theirs. False when it cannot be used.
bool UseAdminOnlyFolder(RunContext& run, const std::u16string& folder);

// The file can be opened for reading (it exists, is not a link and is not held exclusively).
bool CanOpenForReading(RunContext& run, const std::u16string& path);

}  // namespace qoz
