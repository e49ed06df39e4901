/*
 * Adds or removes the account rights that the definition lists through LSA, then refreshes group
 * policy so the changes take effect. ChangeAccountRight turns a SID string into an account name,
 * then looks that name up to get the SID it passes to LSA on the local machine. The machine is
 * named by LocalComputerName. ApplyRightsChanges ignores every outcome, so one failed record does
 * not stop the rest.
 */
#include "processes/AccountRights.h"

#include "base/Text.h"
#include "core/Environment.h"

namespace qoz {

void ApplyRightsChanges(RunContext& run) {
  if (run.definition.RightsChanges.empty()) return;
  for (const RightsChange& change : run.definition.RightsChanges)
    (void)ChangeAccountRight(run, change.RightsAdd, change.RightsAccount, change.RightName);
  (void)RefreshGroupPolicy(run, true, true);
  (void)RefreshGroupPolicy(run, false, true);
}

bool ChangeAccountRight(RunContext& run, bool add, const std::u16string& account,
                        const std::u16string& rightName) {
  port::Security& security = run.port.security;
  std::u16string name = account;
  // The test is on upper-cased text, so "s-1-..." counts as a SID string too, as does any name
  // containing "S-1-" anywhere.
  if (Contains(UpperCase(account), u"S-1-")) {
    auto named = security.LookupAccountSidW(account);
    if (!named.ok()) return false;
    // Built-in groups such as Everyone have no domain: their name alone is their name.
    name = named.value.domain.empty() ? named.value.name
                                      : named.value.domain + u"\\" + named.value.name;
  }
  // Every account, including one just named from a SID, is looked up by name to get the SID that
  // LSA needs.
  auto found = security.LookupAccountNameW(name);
  if (!found.ok()) return false;
  const std::u16string system = LocalComputerName(run);
  const Status changed =
      add ? run.port.policy.LsaAddAccountRights(system, found.value.sid, rightName)
          : run.port.policy.LsaRemoveAccountRights(system, found.value.sid, rightName);
  return changed.ok();
}

bool RefreshGroupPolicy(RunContext& run, bool userPolicy, bool force) {
  const WindowsVersion& v = run.windows;
  const bool vistaWithoutServicePack =
      v.MajorVersion == 6 && v.MinorVersion == 0 && v.ServicePackMajor == 0;
  // For example, Vista without a service pack (6.0, SP 0) and Windows 2000 (5.0) use plain
  // RefreshPolicy, while XP (5.1) and later use the forced refresh.
  const bool extended = force && !vistaWithoutServicePack &&
                        ((v.MajorVersion == 5 && v.MinorVersion > 0) || v.MajorVersion > 5);
  const bool machine = !userPolicy;
  const Result<bool> refreshed =
      extended ? run.port.policy.RefreshPolicyEx(machine, port::kRefreshPolicyForce)
               : run.port.policy.RefreshPolicy(machine);
  // True only when the call succeeded and also reported true.
  return refreshed.ok() && refreshed.value;
}

std::u16string LocalComputerName(RunContext& run) {
  auto name = run.port.policy.GetComputerNameW(512);
  // CutAtNul drops anything past the first NUL in the returned buffer.
  if (name.ok()) return CutAtNul(name.value);
  return GetEnvironmentText(run.port.system, u"COMPUTERNAME");
}

}  // namespace qoz
