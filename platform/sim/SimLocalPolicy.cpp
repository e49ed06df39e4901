/*
 * Keeps the machine's name and its per-SID account rights for one simulated process, and records
 * group-policy refresh requests on the machine for tests to inspect. Each rights call first goes
 * through OpenPolicy, which checks the target system and the process's elevation. Only then does a
 * call take its own fault and validate the SID and the right. SIDs are canonicalised before they
 * are used as keys, so different spellings of one SID share one set of rights.
 */
#include "platform/sim/SimLocalPolicy.h"

#include "base/Text.h"
#include "platform/sim/SimMachine.h"
#include "platform/sim/SimObjectSecurity.h"
#include "platform/sim/SimProcess.h"

namespace qoz::sim {

namespace {

// Whether Windows knows the right: the logon rights (Se...Right) and privileges
// (Se...Privilege).
bool IsKnownRight(const std::u16string& right) {
  // A right is known if it starts with Se, is longer than two characters, and ends in Right or
  // Privilege. Nothing beyond that pattern is checked.
  return StartsWith(right, u"Se") && right.size() > 2 &&
         (right.ends_with(u"Right") || right.ends_with(u"Privilege"));
}

}  // namespace

Result<std::u16string> SimLocalPolicy::GetComputerNameW(std::uint32_t bufferChars) {
  SimMachine& machine = process_.machine();
  if (const auto error = machine.Faults().Take(SimCall::GetComputerNameW))
    return Result<std::u16string>::Failure(*error);
  // The name's length plus one for the NUL must fit: a 2-character name needs at least 3
  // characters.
  if (machine.computerName.size() + 1 > bufferChars)
    return Result<std::u16string>::Failure(winerr::kInsufficientBuffer);
  return Result<std::u16string>::Success(machine.computerName);
}

std::uint32_t SimLocalPolicy::OpenPolicy(const std::u16string& systemName) {
  SimMachine& machine = process_.machine();
  // The open fault is taken before the system name is examined, so an injected failure wins over a
  // wrong name.
  if (const auto error = machine.Faults().Take(SimCall::LsaOpenPolicy)) return *error;
  // An empty name means the local machine, and the name matches with or without a leading double
  // backslash, ignoring case. Any other name means an unavailable server.
  if (!systemName.empty() && !EqualsIgnoringCase(systemName, machine.computerName) &&
      !EqualsIgnoringCase(systemName, u"\\\\" + machine.computerName))
    return port::lsaerr::kServerUnavailable;
  // Only elevated processes may open the policy; the function returns 0 when the open succeeds.
  if (!process_.elevated) return winerr::kAccessDenied;
  return 0;
}

Status SimLocalPolicy::LsaAddAccountRights(const std::u16string& systemName,
                                           const std::u16string& sid, const std::u16string& right) {
  if (const std::uint32_t error = OpenPolicy(systemName)) return Status::Failure(error);
  SimMachine& machine = process_.machine();
  if (const auto error = machine.Faults().Take(SimCall::LsaAddAccountRights))
    return Status::Failure(*error);
  const auto canonical = CanonicalSid(sid);
  if (!canonical) return Status::Failure(winerr::kInvalidParameter);
  if (!IsKnownRight(right)) return Status::Failure(port::lsaerr::kNoSuchPrivilege);
  // The rights form a set, so adding the same right again changes nothing.
  machine.accountRights[*canonical].insert(right);
  return Status::Success();
}

Status SimLocalPolicy::LsaRemoveAccountRights(const std::u16string& systemName,
                                              const std::u16string& sid,
                                              const std::u16string& right) {
  if (const std::uint32_t error = OpenPolicy(systemName)) return Status::Failure(error);
  SimMachine& machine = process_.machine();
  if (const auto error = machine.Faults().Take(SimCall::LsaRemoveAccountRights))
    return Status::Failure(*error);
  const auto canonical = CanonicalSid(sid);
  if (!canonical) return Status::Failure(winerr::kInvalidParameter);
  if (!IsKnownRight(right)) return Status::Failure(port::lsaerr::kNoSuchPrivilege);
  const auto it = machine.accountRights.find(*canonical);
  // An unknown SID gives file-not-found. Removing a right that the known SID lacks still succeeds.
  if (it == machine.accountRights.end()) return Status::Failure(winerr::kFileNotFound);
  it->second.erase(right);
  // An account left with no rights is dropped, so a later enumeration reports file-not-found for
  // it.
  if (it->second.empty()) machine.accountRights.erase(it);
  return Status::Success();
}

Result<std::vector<std::u16string>> SimLocalPolicy::LsaEnumerateAccountRights(
    const std::u16string& systemName, const std::u16string& sid) {
  using R = Result<std::vector<std::u16string>>;
  // Enumeration takes no fault of its own; only the policy open can fail by injection.
  if (const std::uint32_t error = OpenPolicy(systemName)) return R::Failure(error);
  const auto canonical = CanonicalSid(sid);
  if (!canonical) return R::Failure(winerr::kInvalidParameter);
  const auto it = process_.machine().accountRights.find(*canonical);
  if (it == process_.machine().accountRights.end()) return R::Failure(winerr::kFileNotFound);
  return R::Success({it->second.begin(), it->second.end()});
}

Result<bool> SimLocalPolicy::RefreshPolicyEx(bool machinePolicy, std::uint32_t options) {
  SimMachine& machine = process_.machine();
  if (const auto error = machine.Faults().Take(SimCall::RefreshPolicyEx))
    return Result<bool>::Failure(*error);
  // RefreshPolicyEx came with Windows XP.
  if (!machine.IsAtLeast(5, 1)) return Result<bool>::Failure(winerr::kProcNotFound);
  // The third field marks the refresh as requested through the Ex call, the only call that carries
  // options.
  machine.policyRefreshes.push_back({machinePolicy, options, true});
  return Result<bool>::Success(true);
}

Result<bool> SimLocalPolicy::RefreshPolicy(bool machinePolicy) {
  SimMachine& machine = process_.machine();
  if (const auto error = machine.Faults().Take(SimCall::RefreshPolicy))
    return Result<bool>::Failure(*error);
  // The plain call always records options 0 and false.
  machine.policyRefreshes.push_back({machinePolicy, 0, false});
  return Result<bool>::Success(true);
}

}  // namespace qoz::sim
