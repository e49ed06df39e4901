// The simulated account queries: names from the machine's accounts, the administrator test
// from membership, elevation and User Account Control, the console user as WMI reports it,
// and the account database of the machine and of the domains it can reach.
#include "platform/sim/SimAccounts.h"

#include "base/Text.h"
#include "platform/sim/SimMachine.h"
#include "platform/sim/SimProcess.h"

namespace qoz::sim {

namespace {

// MK_E_SYNTAX: the moniker's class is not known (no WMI before Windows 2000).
constexpr std::uint32_t kMonikerSyntax = 0x800401E4;

// The account's DOMAIN\name; a local account's domain is the machine's name.
std::u16string SamCompatibleName(const SimMachine& machine, const SimUser& user) {
  return (user.domain.empty() ? machine.computerName : user.domain) + u"\\" + user.name;
}

bool IsLocal(const SimMachine& machine, const SimUser& user) {
  return user.domain.empty() || EqualsIgnoringCase(user.domain, machine.computerName);
}

// Windows 2000 and later: shell32's IsUserAnAdmin export and WMI exist.
bool IsWindows2000OrLater(const SimMachine& machine) { return machine.IsAtLeast(5, 0); }

}  // namespace

Result<std::u16string> SimAccounts::GetUserNameExW(int format, std::uint32_t bufferChars) {
  SimMachine& machine = process_.machine();
  if (const auto error = machine.Faults().Take(SimCall::GetUserNameExW))
    return Result<std::u16string>::Failure(*error);
  // The thread's account: the impersonated one while impersonating.
  const SimUser* user = machine.FindUser(process_.impersonatedSid.value_or(process_.userSid));
  // The simulation knows the SAM-compatible form only.
  if (user == nullptr || format != port::kNameSamCompatible)
    return Result<std::u16string>::Failure(port::kErrorNoneMapped);
  std::u16string name = SamCompatibleName(machine, *user);
  if (name.size() + 1 > bufferChars) return Result<std::u16string>::Failure(port::kErrorMoreData);
  return Result<std::u16string>::Success(std::move(name));
}

Result<bool> SimAccounts::IsUserAnAdmin() {
  SimMachine& machine = process_.machine();
  if (const auto error = machine.Faults().Take(SimCall::IsUserAnAdmin))
    return Result<bool>::Failure(*error);
  if (!IsWindows2000OrLater(machine)) return Result<bool>::Failure(winerr::kProcNotFound);
  const SimUser* user = machine.FindUser(process_.userSid);
  const bool member = user != nullptr && user->administrator;
  // Under User Account Control an administrator's filtered token does not count.
  const bool filtered = machine.uacEnabled && machine.IsAtLeast(6, 0) && !process_.elevated;
  return Result<bool>::Success(member && !filtered);
}

Result<std::vector<std::optional<std::u16string>>> SimAccounts::QueryComputerSystemUserNames() {
  using Names = std::vector<std::optional<std::u16string>>;
  SimMachine& machine = process_.machine();
  if (const auto error = machine.Faults().Take(SimCall::ExecQuery))
    return Result<Names>::Failure(*error);
  if (!IsWindows2000OrLater(machine)) return Result<Names>::Failure(kMonikerSyntax);
  if (!machine.wmiAnswers) return Result<Names>::Failure(machine.wmiError);
  // One computer: its console user, null when nobody is logged on there.
  std::optional<std::u16string> name;
  if (machine.wmiUserNameOverride) {
    name = machine.wmiUserNameOverride;
  } else if (const SimUser* user = machine.FindUser(machine.consoleUserSid);
             user != nullptr && machine.consoleSessionId != port::kNoConsoleSession) {
    name = SamCompatibleName(machine, *user);
  }
  return Result<Names>::Success(Names{name});
}

Result<std::uint32_t> SimAccounts::NetUserGetInfoPrivilege(const std::u16string& server,
                                                           const std::u16string& user) {
  SimMachine& machine = process_.machine();
  if (const auto error = machine.Faults().Take(SimCall::NetUserGetInfo))
    return Result<std::uint32_t>::Failure(*error);
  std::u16string host = server;
  while (!host.empty() && host.front() == u'\\') host.erase(0, 1);
  const bool local = host.empty() || host == u"." || EqualsIgnoringCase(host, machine.computerName);
  if (!local) {
    bool reachable = false;
    for (const auto& domain : machine.reachableDomains)
      reachable = reachable || EqualsIgnoringCase(domain, host);
    if (!reachable) return Result<std::uint32_t>::Failure(port::kErrorBadNetPath);
  }
  for (const SimUser& account : machine.Users()) {
    const bool here = local ? IsLocal(machine, account) : EqualsIgnoringCase(account.domain, host);
    if (here && EqualsIgnoringCase(account.name, user))
      return Result<std::uint32_t>::Success(account.administrator ? port::kUserPrivAdmin
                                                                  : port::kUserPrivUser);
  }
  return Result<std::uint32_t>::Failure(port::kNerrUserNotFound);
}

}  // namespace qoz::sim
