/*
 * Edits ACL entry lists held in memory without touching any object. MergeEntries sorts the
 * existing entries into inherited, explicit deny and other explicit lists, applies each request
 * entry in turn, and then concatenates the lists. The other functions filter or rewrite a list in
 * place, or rebuild it in the case of ApplyTrusteeAction. An entry counts as explicit exactly when
 * its inherited flag is clear, and trustees are matched by SID string without regard to case.
 */
#include "tools/acltool/AclEdit.h"

#include <algorithm>

#include "base/Text.h"

namespace qoz::acltool {

namespace {

bool Explicit(const port::Ace& ace) { return !ace.Inherited(); }

bool IsAudit(AccessMode mode) {
  return mode == AccessMode::kAuditSuccess || mode == AccessMode::kAuditFailure;
}

// Only explicit entries of the listed ACE types are erased, so inherited entries of the same
// trustee always survive.
void RemoveExplicitOf(std::vector<port::Ace>& aces, const std::u16string& sid,
                      std::initializer_list<std::uint8_t> types) {
  std::erase_if(aces, [&](const port::Ace& ace) {
    return Explicit(ace) && SameSid(ace.sid, sid) &&
           std::find(types.begin(), types.end(), ace.type) != types.end();
  });
}

// Joins the rights into an entry of the same trustee, type and flags in `list`; false when
// there is none.
bool JoinInto(std::vector<port::Ace>& list, const port::Ace& ace) {
  // The first match wins, so at most one existing entry grows. Example: an explicit allow with
  // mask 0x1 and a new allow with mask 0x2 and equal flags leave one entry with mask 0x3.
  for (port::Ace& existing : list) {
    if (Explicit(existing) && existing.type == ace.type && existing.flags == ace.flags &&
        SameSid(existing.sid, ace.sid)) {
      existing.mask |= ace.mask;
      return true;
    }
  }
  return false;
}

}  // namespace

bool SameSid(const std::u16string& a, const std::u16string& b) { return EqualsIgnoringCase(a, b); }

std::vector<port::Ace> MergeEntries(const std::vector<port::Ace>& acl,
                                    const std::vector<AccessEntry>& entries) {
  std::vector<port::Ace> oldDeny;
  std::vector<port::Ace> oldOther;
  std::vector<port::Ace> inherited;
  for (const port::Ace& ace : acl) {
    if (ace.Inherited())
      inherited.push_back(ace);
    else if (ace.type == port::kAccessDeniedAceType)
      oldDeny.push_back(ace);
    else
      oldOther.push_back(ace);
  }
  std::vector<port::Ace> newDeny;
  std::vector<port::Ace> newOther;
  // Entries are applied in order, so a later set or revoke also removes entries that earlier
  // entries of the same call added to newDeny or newOther.
  for (const AccessEntry& entry : entries) {
    switch (entry.mode) {
      case AccessMode::kSet:
        for (auto* list : {&oldDeny, &oldOther, &newDeny, &newOther})
          RemoveExplicitOf(*list, entry.sid,
                           {port::kAccessAllowedAceType, port::kAccessDeniedAceType});
        break;
      case AccessMode::kRevoke:
        for (auto* list : {&oldOther, &newOther})
          RemoveExplicitOf(*list, entry.sid,
                           {port::kAccessAllowedAceType, port::kSystemAuditAceType});
        break;
      default:
        break;
    }
    // Revoke only removes, and a zero mask would add an entry granting nothing, so both stop here
    // after any removal above.
    if (entry.mode == AccessMode::kRevoke || entry.mask == 0) continue;
    port::Ace ace;
    ace.sid = entry.sid;
    ace.mask = entry.mask;
    ace.flags = entry.flags;
    if (entry.mode == AccessMode::kDeny) {
      ace.type = port::kAccessDeniedAceType;
      if (!JoinInto(newDeny, ace) && !JoinInto(oldDeny, ace)) newDeny.push_back(ace);
    } else if (IsAudit(entry.mode)) {
      ace.type = port::kSystemAuditAceType;
      // The success or failure flag becomes part of the flags that JoinInto compares, so a success
      // audit never merges with a failure audit of the same trustee.
      ace.flags |= entry.mode == AccessMode::kAuditSuccess ? port::kSuccessfulAccessAceFlag
                                                           : port::kFailedAccessAceFlag;
      if (!JoinInto(newOther, ace) && !JoinInto(oldOther, ace)) newOther.push_back(ace);
    } else {
      ace.type = port::kAccessAllowedAceType;
      // Only grant may join an existing old allow entry; any other mode reaching here joins only
      // entries added in this call, or appends a new one.
      const bool joined =
          entry.mode == AccessMode::kGrant && (JoinInto(newOther, ace) || JoinInto(oldOther, ace));
      if (!joined && !JoinInto(newOther, ace)) newOther.push_back(ace);
    }
  }
  std::vector<port::Ace> result;
  for (auto* list : {&newDeny, &oldDeny, &newOther, &oldOther, &inherited})
    result.insert(result.end(), list->begin(), list->end());
  return result;
}

void ClearExplicit(std::vector<port::Ace>& acl) { std::erase_if(acl, Explicit); }

void RemoveInherited(std::vector<port::Ace>& acl) {
  std::erase_if(acl, [](const port::Ace& ace) { return ace.Inherited(); });
}

void MakeInheritedExplicit(std::vector<port::Ace>& acl) {
  for (port::Ace& ace : acl) ace.flags &= static_cast<std::uint8_t>(~port::kInheritedAce);
}

void ApplyTrusteeAction(std::vector<port::Ace>& acl, std::uint32_t action,
                        const std::u16string& from, const std::u16string& to) {
  std::vector<port::Ace> result;
  for (const port::Ace& ace : acl) {
    const bool match = Explicit(ace) && SameSid(ace.sid, from);
    if (!match) {
      result.push_back(ace);
      continue;
    }
    // Any action value other than remove, replace or copy keeps the matching entry unchanged.
    if (action == trusteeaction::kRemove) continue;
    port::Ace changed = ace;
    changed.sid = to;
    if (action == trusteeaction::kReplace) {
      result.push_back(changed);
    } else {
      result.push_back(ace);
      if (action == trusteeaction::kCopy) result.push_back(changed);
    }
  }
  acl = std::move(result);
}

}  // namespace qoz::acltool
