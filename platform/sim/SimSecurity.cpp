/*
 * Serves the simulated process's security calls: opening, querying and duplicating tokens,
 * enabling privileges, impersonation, per-user environment expansion, and account and
 * object-security lookups. Each SimSecurity method first asks the machine's fault table for an
 * injected error for its call and, if one comes back, fails with it before touching any state.
 * Tokens are SimToken objects added to the calling process's handle table, and later calls find
 * them by handle and dynamic_cast, so a handle to any other kind of object fails as invalid.
 * Impersonation and enabled privileges are stored on the SimProcess itself, not on tokens.
 */
#include "platform/sim/SimSecurity.h"

#include <array>

#include "base/Text.h"
#include "platform/FileSystem.h"
#include "platform/Processes.h"
#include "platform/sim/SimMachine.h"
#include "platform/sim/SimObjectSecurity.h"
#include "platform/sim/SimProcess.h"

namespace qoz::sim {

namespace {

// The attribute flags given to each of the four fixed groups, and, with kGroupOwner added, to the
// administrators group of a token that is not filtered.
constexpr std::uint32_t kWellKnownGroup =
    port::kGroupMandatory | port::kGroupEnabledByDefault | port::kGroupEnabled;
constexpr std::uint32_t kGroupOwner = 0x00000008;

// Whether the process may open another process's token: an administrator's full token may
// open any; otherwise only tokens of its own account.
bool MayOpenTokenOf(const SimProcess& caller, const SimProcess& target) {
  // Only the caller's own elevated flag decides, not the access of the handle it holds, so an
  // unelevated caller is refused a token of any other account.
  return caller.elevated || caller.userSid == target.userSid;
}

// The privileges an administrator's token holds.
constexpr std::array<std::string_view, 12> kKnownPrivileges = {
    "SeBackupPrivilege",      "SeRestorePrivilege",       "SeShutdownPrivilege",
    "SeDebugPrivilege",       "SeTakeOwnershipPrivilege", "SeSecurityPrivilege",
    "SeTcbPrivilege",         "SeIncreaseQuotaPrivilege", "SeAssignPrimaryTokenPrivilege",
    "SeImpersonatePrivilege", "SeChangeNotifyPrivilege",  "SeLoadDriverPrivilege"};

}  // namespace

// A linear scan of the twelve names with exact, case-sensitive comparison, so "sedebugprivilege"
// is not known.
bool IsKnownPrivilege(std::string_view name) {
  for (const std::string_view known : kKnownPrivileges)
    if (known == name) return true;
  return false;
}

// Consumes up to two injected faults in sequence: one for opening the process's own token, then
// one for adjusting it. An unknown name fails between the two, so a fault queued for
// AdjustTokenPrivileges stays queued. A known privilege the process is withheld fails with
// kNotAllAssigned and is not recorded. Otherwise it joins enabledPrivileges, a set, so enabling
// twice succeeds both times; ExitWindowsEx reads that set.
Status SimSecurity::EnableTokenPrivilege(const std::string& privilegeName) {
  SimMachine& machine = process_.machine();
  if (const auto error = machine.Faults().Take(SimCall::OpenProcessToken))
    return Status::Failure(*error);
  if (!IsKnownPrivilege(privilegeName)) return Status::Failure(port::fileerr::kNoSuchPrivilege);
  if (const auto error = machine.Faults().Take(SimCall::AdjustTokenPrivileges))
    return Status::Failure(*error);
  // AdjustTokenPrivileges succeeds on a privilege the token lacks and enables nothing.
  if (process_.withheldPrivileges.count(privilegeName) != 0)
    return Status::Failure(winerr::kNotAllAssigned);
  process_.enabledPrivileges.insert(privilegeName);
  return Status::Success();
}

Result<Handle> SimSecurity::OpenProcessToken(Handle process, std::uint32_t access) {
  SimMachine& machine = process_.machine();
  if (const auto error = machine.Faults().Take(SimCall::OpenProcessToken))
    return Result<Handle>::Failure(*error);
  SimProcess* target = nullptr;
  // The pseudo-handle for the current process skips every check below and takes the caller itself
  // as the target.
  if (process == port::kCurrentProcess) {
    target = &process_;
  } else {
    // Any other handle must name a process object opened with a query right or maximum-allowed
    // access. Its process comes from the object's pointer or, when that is null, from a lookup by
    // pid, and a process that is gone or not running is refused.
    const auto* object = dynamic_cast<const SimProcessObject*>(process_.Object(process).get());
    if (object == nullptr) return Result<Handle>::Failure(winerr::kInvalidHandle);
    constexpr std::uint32_t kQuery = port::kProcessQueryInformation |
                                     port::kProcessQueryLimitedInformation | port::kMaximumAllowed;
    if ((object->access & kQuery) == 0) return Result<Handle>::Failure(winerr::kAccessDenied);
    target = object->process != nullptr ? object->process : machine.FindProcess(object->pid);
    if (target == nullptr || !target->running())
      return Result<Handle>::Failure(winerr::kAccessDenied);
    if (!MayOpenTokenOf(process_, *target)) return Result<Handle>::Failure(winerr::kAccessDenied);
  }
  // The token copies the target's account, elevation and session as they are now; later changes to
  // the process do not reach it. The requested access is stored without a check and is what later
  // token calls test.
  auto token = std::make_shared<SimToken>();
  token->userSid = target->userSid;
  token->elevated = target->elevated;
  token->sessionId = target->sessionId;
  token->access = access;
  return Result<Handle>::Success(process_.AddHandle(token));
}

Result<std::vector<port::TokenGroup>> SimSecurity::GetTokenGroups(Handle token) {
  SimMachine& machine = process_.machine();
  if (const auto error = machine.Faults().Take(SimCall::GetTokenInformation))
    return Result<std::vector<port::TokenGroup>>::Failure(*error);
  const auto* object = dynamic_cast<const SimToken*>(process_.Object(token).get());
  if (object == nullptr)
    return Result<std::vector<port::TokenGroup>>::Failure(winerr::kInvalidHandle);
  // Either TOKEN_QUERY or maximum-allowed access is enough to read the groups.
  if ((object->access & port::kTokenQuery) == 0 && (object->access & port::kMaximumAllowed) == 0)
    return Result<std::vector<port::TokenGroup>>::Failure(winerr::kAccessDenied);
  // Four fixed groups that every token reports with the same flags, whatever its account.
  std::vector<port::TokenGroup> groups{{u"S-1-1-0", kWellKnownGroup},
                                       {u"S-1-5-32-545", kWellKnownGroup},
                                       {u"S-1-5-4", kWellKnownGroup},
                                       {u"S-1-5-11", kWellKnownGroup}};
  // An account the machine does not know gets just the four fixed groups rather than a failure.
  const SimUser* user = machine.FindUser(object->userSid);
  if (user != nullptr && user->administrator) {
    // Under User Account Control the filtered token keeps the group for deny checks only.
    const bool split = machine.uacEnabled && machine.IsAtLeast(6, 0) && !object->elevated;
    groups.push_back(
        {u"S-1-5-32-544", split ? port::kGroupUseForDenyOnly : kWellKnownGroup | kGroupOwner});
  }
  return Result<std::vector<port::TokenGroup>>::Success(std::move(groups));
}

Result<Handle> SimSecurity::DuplicateTokenEx(Handle token, std::uint32_t access,
                                             int impersonationLevel, int tokenType) {
  SimMachine& machine = process_.machine();
  if (const auto error = machine.Faults().Take(SimCall::DuplicateTokenEx))
    return Result<Handle>::Failure(*error);
  // Every field of the source is copied, then access, impersonation level and token type are
  // replaced by the arguments; the source handle needs duplicate or maximum-allowed access.
  const auto* source = dynamic_cast<const SimToken*>(process_.Object(token).get());
  if (source == nullptr) return Result<Handle>::Failure(winerr::kInvalidHandle);
  if ((source->access & (port::kTokenDuplicate | port::kMaximumAllowed)) == 0)
    return Result<Handle>::Failure(winerr::kAccessDenied);
  auto copy = std::make_shared<SimToken>(*source);
  copy->access = access;
  copy->impersonationLevel = impersonationLevel;
  copy->tokenType = tokenType;
  return Result<Handle>::Success(process_.AddHandle(copy));
}

Status SimSecurity::ImpersonateLoggedOnUser(Handle token) {
  if (const auto error = process_.machine().Faults().Take(SimCall::ImpersonateLoggedOnUser))
    return Status::Failure(*error);
  // Only the token's account is used: no access right is checked and its elevation is not carried
  // over, so impersonatedSid records just whose identity the process now acts as.
  const auto* user = dynamic_cast<const SimToken*>(process_.Object(token).get());
  if (user == nullptr) return Status::Failure(winerr::kInvalidHandle);
  process_.impersonatedSid = user->userSid;
  return Status::Success();
}

Status SimSecurity::RevertToSelf() {
  if (const auto error = process_.machine().Faults().Take(SimCall::RevertToSelf))
    return Status::Failure(*error);
  // Clearing an impersonation that is already empty also succeeds.
  process_.impersonatedSid.reset();
  return Status::Success();
}

Result<std::u16string> SimSecurity::ExpandEnvironmentStringsForUserW(Handle token,
                                                                     const std::u16string& text,
                                                                     std::uint32_t bufferChars) {
  SimMachine& machine = process_.machine();
  if (const auto error = machine.Faults().Take(SimCall::ExpandEnvironmentStringsForUserW))
    return Result<std::u16string>::Failure(*error);
  const auto* object = dynamic_cast<const SimToken*>(process_.Object(token).get());
  if (object == nullptr) return Result<std::u16string>::Failure(winerr::kInvalidHandle);
  // A token whose account the machine cannot find fails with access denied, not invalid handle.
  const SimUser* user = machine.FindUser(object->userSid);
  if (user == nullptr) return Result<std::u16string>::Failure(winerr::kAccessDenied);
  // The variables belong to the token's account and are looked up by upper-cased name, so %path%
  // and %PATH% expand alike; each entry's second.second is the value.
  const auto variables = machine.UserEnvironment(*user);
  // %NAME% becomes the variable's value; a name that is not set stays as written.
  std::u16string expanded;
  std::size_t at = 0;
  while (at < text.size()) {
    const auto open = text.find(u'%', at);
    // When no % remains, or the last % has no partner, the rest of the text is copied as written.
    const auto close = open == std::u16string::npos ? open : text.find(u'%', open + 1);
    if (close == std::u16string::npos) {
      expanded += text.substr(at);
      break;
    }
    expanded += text.substr(at, open - at);
    // Example: for "%A%B%" with A unset and B set to "x", A is not found, so "%A" is copied and
    // scanning restarts at the second %, which then opens "B" and gives "%Ax".
    const auto it = variables.find(UpperCase(text.substr(open + 1, close - open - 1)));
    if (it == variables.end()) {
      expanded += text.substr(open, close - open);
      at = close;  // the closing % may open the next name
    } else {
      expanded += it->second.second;
      at = close + 1;
    }
  }
  // The length is checked only after expansion and counts a terminating null: a 5-character result
  // needs bufferChars of at least 6, else the call fails with kInsufficientBuffer and returns no
  // text.
  if (expanded.size() + 1 > bufferChars)
    return Result<std::u16string>::Failure(winerr::kInsufficientBuffer);
  return Result<std::u16string>::Success(std::move(expanded));
}

Result<std::u16string> SimSecurity::ConvertStringSidToSidW(const std::u16string& text) {
  if (const auto error = process_.machine().Faults().Take(SimCall::ConvertStringSidToSidW))
    return Result<std::u16string>::Failure(*error);
  // The result is the SID's canonical text form from CanonicalSid, not a binary SID; text it
  // rejects fails with kInvalidSid.
  const auto sid = CanonicalSid(text);
  if (!sid) return Result<std::u16string>::Failure(port::secerr::kInvalidSid);
  return Result<std::u16string>::Success(*sid);
}

Result<port::AccountInfo> SimSecurity::LookupAccountNameW(const std::u16string& name) {
  if (const auto error = process_.machine().Faults().Take(SimCall::LookupAccountNameW))
    return Result<port::AccountInfo>::Failure(*error);
  return LookUpAccountName(process_.machine(), name);
}

Result<port::AccountInfo> SimSecurity::LookupAccountSidW(const std::u16string& sid) {
  if (const auto error = process_.machine().Faults().Take(SimCall::LookupAccountSidW))
    return Result<port::AccountInfo>::Failure(*error);
  return LookUpAccountSid(process_.machine(), sid);
}

Result<port::SecurityDescriptor> SimSecurity::GetNamedSecurityInfoW(
    const std::u16string& objectName, int objectType, std::uint32_t securityInformation) {
  if (const auto error = process_.machine().Faults().Take(SimCall::GetNamedSecurityInfoW))
    return Result<port::SecurityDescriptor>::Failure(*error);
  // Reading and writing are handed to SimObjectSecurity's functions together with the calling
  // process.
  return ReadObjectSecurity(process_, objectName, objectType, securityInformation);
}

Status SimSecurity::SetNamedSecurityInfoW(const std::u16string& objectName, int objectType,
                                          std::uint32_t securityInformation,
                                          const port::SecurityDescriptor& descriptor) {
  if (const auto error = process_.machine().Faults().Take(SimCall::SetNamedSecurityInfoW))
    return Status::Failure(*error);
  return WriteObjectSecurity(process_, objectName, objectType, securityInformation, descriptor);
}

}  // namespace qoz::sim
