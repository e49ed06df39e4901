/*
 * Answers questions about accounts and rights through the port layer: the current user's account,
 * whether the process token holds the built-in Administrators group, the elevated-admin test, the
 * console user's name from WMI and that user's privilege level, and a combined UAC and elevation
 * code. Backslash-separated names are split by one helper, which both the name cleanup and the
 * console-admin lookup use. A failed port call becomes false or kAnswerUnknown, never an
 * exception. UacAdminState selects the registry view before it reads the policy, and that view
 * stays selected for later reads.
 */
#include "accounts/AdminChecks.h"

#include <vector>

#include "base/Text.h"
#include "core/Environment.h"
#include "core/RunContext.h"
#include "core/ScopedHandles.h"
#include "files/TextFiles.h"
#include "registry/RegistryLayer.h"

namespace qoz {

namespace {

// The built-in Administrators group: SECURITY_NT_AUTHORITY, SECURITY_BUILTIN_DOMAIN_RID,
// DOMAIN_ALIAS_RID_ADMINS.
constexpr std::u16string_view kAdministratorsSid = u"S-1-5-32-544";

// The size in characters given to the port call that reads the SAM-compatible name.
constexpr std::uint32_t kUserNameChars = 512;

const std::u16string kPolicyKey = u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Policies\\System";

std::vector<std::u16string> SplitAtBackslashes(const std::u16string& text) {
  std::vector<std::u16string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t at = text.find(u'\\', start);
    parts.push_back(text.substr(start, at - start));
    if (at == std::u16string::npos) return parts;
    start = at + 1;
  }
}

// "PC\PC\user" (the domain named twice) becomes "PC\user"; any other name stays.
std::u16string WithoutRepeatedDomain(const std::u16string& name) {
  const auto parts = SplitAtBackslashes(name);
  if (parts.size() == 3 && EqualsIgnoringCase(parts[0], parts[1]))
    return parts[1] + u"\\" + parts[2];
  return name;
}

// 1 when EnableLUA is on, 0 when off, 2 when the policy cannot be read.
int UacState(RunContext& run) {
  // The view comes from the definition's Bitness64Mode, so the policy key is read in that view.
  SetUninstallEntryRegView(run.registry, run.definition.Bitness64Mode);
  // A missing key and a missing or unreadable EnableLUA value both give kAnswerUnknown.
  if (!RegKeyExists(run, port::kHkeyLocalMachine, kPolicyKey) ||
      !QueryRegValue(run, port::kHkeyLocalMachine, kPolicyKey, u"EnableLUA"))
    return kAnswerUnknown;
  // The query leaves its result in LastRegReadValue, a variant checked here for a 32-bit number or
  // text.
  const RegReadValue& value = run.registry.LastRegReadValue;
  if (const auto* number = std::get_if<std::int32_t>(&value)) return *number != 0 ? 1 : 0;
  // Text data (a policy written with the wrong type): only "0" is off.
  if (const auto* text = std::get_if<std::u16string>(&value)) return Trim(*text) == u"0" ? 0 : 1;
  // Any other value type counts as on.
  return 1;
}

}  // namespace

void FillCurrentUserAccount(RunContext& run) {
  const auto name = run.port.accounts.GetUserNameExW(port::kNameSamCompatible, kUserNameChars);
  if (name.ok()) {
    // CutAtNul drops whatever the buffer holds after the first NUL.
    run.accounts.CurrentUserAccount = CutAtNul(name.value);
    return;
  }
  const std::u16string domain = GetEnvironmentText(run.port.system, u"USERDOMAIN");
  const std::u16string user = GetEnvironmentText(run.port.system, u"USERNAME");
  run.accounts.CurrentUserAccount =
      domain.empty() || user.empty() ? std::u16string() : domain + u"\\" + user;
}

bool IsAdministrator(RunContext& run) {
  // Filled before the token is opened, so the account is current whatever the answer.
  FillCurrentUserAccount(run);
  const auto opened = run.port.security.OpenProcessToken(port::kCurrentProcess, port::kTokenRead);
  if (!opened.ok()) return false;
  const ScopedHandle token(run.port.system, opened.value);
  const auto groups = run.port.security.GetTokenGroups(token.get());
  if (!groups.ok()) return false;
  for (const port::TokenGroup& group : groups.value)
    if (EqualsIgnoringCase(group.sid, kAdministratorsSid)) return true;
  return false;
}

int AdminTokenState(Port& port) {
  const auto admin = port.accounts.IsUserAnAdmin();
  if (!admin.ok()) return kAnswerUnknown;
  return admin.value ? kAnswerYes : kAnswerNo;
}

bool FindConsoleUserName(RunContext& run) {
  // Cleared first, so a failed query leaves it empty.
  run.accounts.ConsoleUserName.clear();
  const auto names = run.port.accounts.QueryComputerSystemUserNames();
  if (!names.ok()) return false;
  std::u16string name;
  // Keeps the last name before the first empty entry. With A, B, empty, C the name is B; a leading
  // empty entry or an empty list leaves it empty and still returns true.
  for (const auto& userName : names.value) {
    if (!userName) break;
    name = *userName;
  }
  run.accounts.ConsoleUserName = WithoutRepeatedDomain(CutAtNul(name));
  return true;
}

int ConsoleUserIsAdmin(RunContext& run) {
  if (run.accounts.ConsoleUserName.empty()) return kAnswerUnknown;
  const auto parts = SplitAtBackslashes(run.accounts.ConsoleUserName);
  // A name without a domain part names no account database to ask.
  if (parts.size() < 2 || parts[1].empty()) return kAnswerUnknown;
  const auto privilege = run.port.accounts.NetUserGetInfoPrivilege(parts[0], parts[1]);
  if (!privilege.ok()) return kAnswerUnknown;
  // Only the admin privilege level is a yes; any other level is a no.
  return privilege.value == port::kUserPrivAdmin ? kAnswerYes : kAnswerNo;
}

int UacAdminState(RunContext& run) {
  // Before major version 6 the answer is -1 at once, and the registry view is left as it was.
  if (run.windows.MajorVersion < 6) return -1;
  const int uac = UacState(run);
  int admin = AdminTokenState(run.port);
  // When the token test cannot answer, a writable Program Files folder counts as elevated; a
  // failed write test leaves the state unknown.
  if (admin == kAnswerUnknown && !run.folders.ProgramFilesFolder.empty() &&
      CanWriteToFolder(run, run.folders.ProgramFilesFolder))
    admin = kAnswerYes;
  if (uac == kAnswerUnknown && admin == kAnswerUnknown) return -1;
  // UAC on (1) and not elevated (0) gives 3; UAC unknown (2) and elevated (1) gives 7. Results run
  // from 0 to 7, because 8 (both unknown) returned -1 above.
  return 3 * uac + admin;
}

}  // namespace qoz
