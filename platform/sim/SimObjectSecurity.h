// The security of the simulated machine's objects and the accounts it knows by name and SID.
//
// Each file, folder and registry key stores only its own part of the security descriptor
// (SimNode::security, SimRegKeyNode::security): owner, group, its explicit ACEs and whether
// its ACLs are protected. What it inherits is worked out from its parents when the
// descriptor is read, as Windows propagates inheritable ACEs: a node without a stored
// descriptor is owned by Administrators and inherits everything. Drive roots and the two
// hive roots carry the explicit entries Windows gives them (SYSTEM and Administrators full
// control, Users read). Services live in SimMachine::services with their whole descriptor.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/Security.h"
#include "platform/SecurityDescriptor.h"

namespace qoz::sim {

class SimProcess;
class SimMachine;

// A built-in account or group every Windows has: its SID, name, domain and SDDL alias.
struct SimWellKnownAccount {
  std::u16string_view sid;
  std::u16string_view name;
  std::u16string_view domain;
  std::u16string_view alias;  // two letters; empty when SDDL has none
};
const std::vector<SimWellKnownAccount>& WellKnownAccounts();

// The canonical "S-1-..." form of a SID string or alias; nullopt when it is neither.
std::optional<std::u16string> CanonicalSid(const std::u16string& text);

// Accounts by name ("Users", "BUILTIN\Users", "PC\User") and by SID, on the machine.
Result<port::AccountInfo> LookUpAccountName(SimMachine& machine, const std::u16string& name);
Result<port::AccountInfo> LookUpAccountSid(SimMachine& machine, const std::u16string& sid);

// GetNamedSecurityInfoW and SetNamedSecurityInfoW on the process's machine.
Result<port::SecurityDescriptor> ReadObjectSecurity(SimProcess& process,
                                                    const std::u16string& objectName,
                                                    int objectType, std::uint32_t information);
Status WriteObjectSecurity(SimProcess& process, const std::u16string& objectName, int objectType,
                           std::uint32_t information, const port::SecurityDescriptor& descriptor);

// What an object without a stored descriptor has of its own: owned by Administrators, no
// entries, not protected. Drive roots and hive roots start with the entries below instead.
port::SecurityDescriptor UnsetSecurity();
port::SecurityDescriptor RootFolderSecurity();
port::SecurityDescriptor RootKeySecurity();
// The common application data folder's own entries, as Windows sets them: standard users
// may create files and folders in it and in every folder below that inherits from it.
port::SecurityDescriptor CommonAppDataSecurity();

// A stored descriptor as one line of text, for snapshots and their differences:
// "O:S-1-5-32-544 G:S-1-5-18 D:P(A;0x3;0x1f01ff;S-1-5-18)..."; empty when there is none or
// it equals `unset`, what the object has without one.
std::u16string SecurityText(const std::optional<port::SecurityDescriptor>& descriptor,
                            const port::SecurityDescriptor& unset);

}  // namespace qoz::sim
