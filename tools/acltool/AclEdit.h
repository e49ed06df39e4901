// The changes the tool makes to an ACL, on the plain form of platform/SecurityDescriptor.h:
// merging new entries as SetEntriesInAclW merges them, clearing the explicit entries,
// removing, replacing or copying a trustee's entries, and protection. Pure functions: the
// caller reads the descriptor, edits it here, and writes it back once.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/SecurityDescriptor.h"
#include "tools/acltool/AclRequest.h"

namespace qoz::acltool {

// One entry to merge, as EXPLICIT_ACCESS_W: the trustee's SID, the mode, the access mask and
// the ACE flags (inheritance).
struct AccessEntry {
  std::u16string sid;
  AccessMode mode = AccessMode::kSet;
  std::uint32_t mask = 0;
  std::uint8_t flags = 0;
};

// Merges the entries, in order, into the ACL as SetEntriesInAclW does:
//  - set: the trustee's explicit allow and deny entries go, then an allow entry is added;
//  - grant: the rights join an explicit allow entry of the trustee with the same flags, or
//    a new allow entry carries them; nothing is removed;
//  - deny: a deny entry is added (joined with one of the same flags);
//  - revoke: the trustee's explicit allow entries (DACL) or audit entries (SACL) go; deny
//    entries stay;
//  - audit success / failure: an audit entry with SUCCESSFUL_/FAILED_ACCESS_ACE_FLAG.
// An entry with mask 0 adds nothing. The result is in canonical order: explicit deny
// entries (new ones first), the other explicit entries (new allow entries before the
// existing ones), then the inherited entries as they were.
std::vector<port::Ace> MergeEntries(const std::vector<port::Ace>& acl,
                                    const std::vector<AccessEntry>& entries);

// Removes every explicit (not inherited) entry.
void ClearExplicit(std::vector<port::Ace>& acl);

// Removes every inherited entry.
void RemoveInherited(std::vector<port::Ace>& acl);

// Turns inherited entries into explicit ones (protection with copy).
void MakeInheritedExplicit(std::vector<port::Ace>& acl);

// -trst on the explicit entries of `from`: remove them, give them to `to` in place, or add a
// copy for `to` right after each. Inherited entries are never touched.
void ApplyTrusteeAction(std::vector<port::Ace>& acl, std::uint32_t action,
                        const std::u16string& from, const std::u16string& to);

// Whether two SID strings name the same SID.
bool SameSid(const std::u16string& a, const std::u16string& b);

}  // namespace qoz::acltool
