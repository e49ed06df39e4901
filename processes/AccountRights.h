// Account rights of the local security policy: the definition's "MODIFYRIGHTS:" records undone
// through LSA, the group-policy refresh that makes them take effect, and the machine's name
// the policy is opened on. Nothing here shows a message or stops the uninstall.
#pragma once

#include <string>

#include "core/RunContext.h"

namespace qoz {

// The sequence step: every record's right added or removed, in order, then the user's and
// the machine's policy refreshed (forced). Nothing happens without records.
void ApplyRightsChanges(RunContext& run);

// Adds or removes one right of one account. An account written as a SID string ("S-1-...")
// is named by its SID's account first. Whether LSA made the change.
bool ChangeAccountRight(RunContext& run, bool add, const std::u16string& account,
                        const std::u16string& rightName);

// Refreshes the user's (userPolicy) or the machine's group policy: RefreshPolicyEx with
// RP_FORCE where Windows has it and `force` is asked (XP and later, but for Vista without a
// service pack), else RefreshPolicy. Whether the refresh was started.
bool RefreshGroupPolicy(RunContext& run, bool userPolicy, bool force);

// The machine's name (GetComputerNameW), else the COMPUTERNAME variable.
std::u16string LocalComputerName(RunContext& run);

}  // namespace qoz
