// The local policy as the journal sees it: an account right given or taken is recorded with the
// account (its name when the SID has one) and the right. A preview changes nothing: it keeps
// the rights it gave and took, so that the account's rights read afterwards agree with them.
// The computer's name and the refresh of group policy (which applies what is already set)
// pass through.
#pragma once

#include <map>
#include <set>
#include <utility>

#include "platform/LocalPolicy.h"
#include "platform/journal/JournalContext.h"

namespace qoz::journal {

class JournalingLocalPolicy final : public port::LocalPolicy {
 public:
  explicit JournalingLocalPolicy(JournalContext& context)
      : c_(context), inner_(context.inner.policy) {}

  Result<std::u16string> GetComputerNameW(std::uint32_t bufferChars) override {
    return inner_.GetComputerNameW(bufferChars);
  }
  Status LsaAddAccountRights(const std::u16string& systemName, const std::u16string& sid,
                             const std::u16string& right) override;
  Status LsaRemoveAccountRights(const std::u16string& systemName, const std::u16string& sid,
                                const std::u16string& right) override;
  Result<std::vector<std::u16string>> LsaEnumerateAccountRights(const std::u16string& systemName,
                                                                const std::u16string& sid) override;
  Result<bool> RefreshPolicyEx(bool machine, std::uint32_t options) override {
    return inner_.RefreshPolicyEx(machine, options);
  }
  Result<bool> RefreshPolicy(bool machine) override { return inner_.RefreshPolicy(machine); }

 private:
  // The account as the journal names it: DOMAIN\name, else the SID.
  std::u16string AccountName(const std::u16string& sid);
  void Record(const std::u16string& sid, const std::u16string& right, bool added, Status status);

  JournalContext& c_;
  port::LocalPolicy& inner_;
  // A preview's rights by system and SID (upper-cased): those given, and those taken.
  using Account = std::pair<std::u16string, std::u16string>;
  std::map<Account, std::set<std::u16string>> given_;
  std::map<Account, std::set<std::u16string>> taken_;
};

}  // namespace qoz::journal
