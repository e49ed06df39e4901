/*
 * Records account-right changes and, in a preview, keeps them in given_ and taken_ instead of
 * calling LSA. Adding a right puts it in given_ and takes it out of taken_, and removing does the
 * reverse, so the last call for a right wins. LsaEnumerateAccountRights overlays both sets on the
 * machine's answer, which is how later reads in the preview agree with what it did.
 */
#include "platform/journal/JournalingLocalPolicy.h"

#include <algorithm>

#include "base/Text.h"

namespace qoz::journal {

// Falls back to the SID when the lookup fails or gives no name; a name with no domain is used
// bare, while domain BUILTIN and name Users give BUILTIN\Users.
std::u16string JournalingLocalPolicy::AccountName(const std::u16string& sid) {
  const Result<port::AccountInfo> account = c_.inner.security.LookupAccountSidW(sid);
  if (!account.ok() || account.value.name.empty()) return sid;
  if (account.value.domain.empty()) return account.value.name;
  return account.value.domain + u"\\" + account.value.name;
}

void JournalingLocalPolicy::Record(const std::u16string& sid, const std::u16string& right,
                                   bool added, Status status) {
  c_.journal.Record(Action::kChangeRights, AccountName(sid),
                    right + (added ? u" added" : u" removed"), status.error);
}

Result<std::vector<std::u16string>> JournalingLocalPolicy::LsaEnumerateAccountRights(
    const std::u16string& systemName, const std::u16string& sid) {
  using Rights = Result<std::vector<std::u16string>>;
  Rights rights = inner_.LsaEnumerateAccountRights(systemName, sid);
  // With no preview changes held, the inner answer is returned untouched.
  if (!c_.journal.previewing() || (given_.empty() && taken_.empty())) return rights;
  // kFileNotFound means the account holds no rights, which the preview may still have given; any
  // other failure is passed on.
  if (!rights.ok() && rights.error != winerr::kFileNotFound) return rights;
  // Keys are upper-cased so a SID or system name spelled in another case finds the same entry.
  const Account account{UpperCase(systemName), UpperCase(sid)};
  if (const auto taken = taken_.find(account); taken != taken_.end())
    std::erase_if(rights.value,
                  [&](const std::u16string& right) { return taken->second.count(right) != 0; });
  if (const auto given = given_.find(account); given != given_.end())
    for (const std::u16string& right : given->second)
      if (std::find(rights.value.begin(), rights.value.end(), right) == rights.value.end())
        rights.value.push_back(right);
  // An account left without rights has none to list, as LSA answers.
  return rights.value.empty() ? Rights::Failure(winerr::kFileNotFound)
                              : Rights::Success(std::move(rights.value));
}

Status JournalingLocalPolicy::LsaAddAccountRights(const std::u16string& systemName,
                                                  const std::u16string& sid,
                                                  const std::u16string& right) {
  if (!c_.journal.active()) return inner_.LsaAddAccountRights(systemName, sid, right);
  Status status;
  if (c_.journal.previewing()) {
    const Account account{UpperCase(systemName), UpperCase(sid)};
    given_[account].insert(right);
    taken_[account].erase(right);
  } else {
    status = inner_.LsaAddAccountRights(systemName, sid, right);
  }
  Record(sid, right, true, status);
  return status;
}

Status JournalingLocalPolicy::LsaRemoveAccountRights(const std::u16string& systemName,
                                                     const std::u16string& sid,
                                                     const std::u16string& right) {
  if (!c_.journal.active()) return inner_.LsaRemoveAccountRights(systemName, sid, right);
  Status status;
  if (c_.journal.previewing()) {
    // LSA refuses an account that holds no rights at all.
    const Result<std::vector<std::u16string>> held = LsaEnumerateAccountRights(systemName, sid);
    if (held.ok()) {
      const Account account{UpperCase(systemName), UpperCase(sid)};
      taken_[account].insert(right);
      given_[account].erase(right);
    } else {
      status = Status::Failure(held.error);
    }
  } else {
    status = inner_.LsaRemoveAccountRights(systemName, sid, right);
  }
  Record(sid, right, false, status);
  return status;
}

}  // namespace qoz::journal
