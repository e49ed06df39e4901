// The definition's "ACLCUSTOMLINE:" records: argument lines for the ACL tool that the program
// carries as RCDATA 10, written out, run hidden one after the other and deleted again.
//
// The uninstaller runs elevated, so the tool it starts must be the tool it carries: it is
// written into a fresh folder of its own in the temporary folder, which only SYSTEM,
// Administrators and the folder's owner may change (a protected DACL; other users may read
// and run the tool), and right before each start the file is opened so that nobody can write
// or delete it, compared with the carried bytes and kept open until the tool has ended. A
// file that differs is not started. Lines for the logged-on user run with that user's own
// rights, from the user's temporary folder.
#pragma once

#include <string>

#include "core/RunContext.h"

namespace qoz {

// The tool's file name, in whichever folder it is written to.
inline constexpr char16_t kAclToolFileName[] = u"QOZ-SetACL.exe";

// Writes the tool as "QOZ-SetACL.exe" into the temporary folder (an old file of that name is
// deleted first), for the "/GETSETACL" mode. Whether the file was written whole.
bool WriteAclTool(RunContext& run);

// The sequence step: each record's arguments passed to the tool, as the run's account or, for
// lines on HKEY_CURRENT_USER and lines marked "<IMP>", as the logged-on user while the run
// acts for one ("<IMP>" lines are left out otherwise). The outcome of a line is not looked
// at. Afterwards no copy of the tool is left.
void RunAclCommandLines(RunContext& run);

}  // namespace qoz
