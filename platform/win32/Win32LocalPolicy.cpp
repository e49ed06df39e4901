/*
 * Provides the computer-name query, the LSA calls that add, remove and list an account's rights,
 * and userenv's two policy-refresh functions. Each LSA method builds a PolicyCall, which turns the
 * SID text into a binary SID and opens the policy of the named system, or of the local one when
 * the name is empty. Its destructor closes the policy and frees the SID, so both live exactly as
 * long as the one call. NTSTATUS results are mapped to Win32 error codes before they reach a
 * Status or Result. The refresh functions are looked up in userenv.dll on each call.
 */
#include "platform/win32/Win32LocalPolicy.h"

#include <memory>
#include <vector>

#include "platform/win32/WindowsHeaders.h"
// clang-format off
#include <ntsecapi.h>
#include <sddl.h>
// clang-format on

namespace qoz::win32 {

namespace {

// An LSA_UNICODE_STRING over the text: lengths in bytes, the maximum two bytes more.
LSA_UNICODE_STRING LsaString(const std::u16string& text) {
  LSA_UNICODE_STRING string{};
  string.Buffer = const_cast<wchar_t*>(Wide(text));
  // Length leaves out the terminating NUL and MaximumLength counts it: a 5-character right gives
  // Length 10 and MaximumLength 12.
  string.Length = static_cast<USHORT>(text.size() * sizeof(wchar_t));
  string.MaximumLength = static_cast<USHORT>(string.Length + sizeof(wchar_t));
  return string;
}

struct LocalFreeDeleter {
  void operator()(void* memory) const { ::LocalFree(memory); }
};

// An open policy handle and the binary SID for one of the calls below, closed at the end.
class PolicyCall {
 public:
  // Stops at the first failure and records its code in error_; callers must check error() before
  // using policy() or sid(), which stay null after such a failure.
  PolicyCall(const std::u16string& systemName, const std::u16string& sidText) {
    PSID sid = nullptr;
    if (!::ConvertStringSidToSidW(Wide(sidText), &sid)) {
      error_ = ::GetLastError();
      return;
    }
    sid_.reset(sid);
    LSA_OBJECT_ATTRIBUTES attributes{};
    LSA_UNICODE_STRING system = LsaString(systemName);
    // An empty name passes null instead of an empty LSA string, which selects the local machine.
    const NTSTATUS status = ::LsaOpenPolicy(systemName.empty() ? nullptr : &system, &attributes,
                                            POLICY_ALL_ACCESS, &policy_);
    if (status != 0) error_ = ::LsaNtStatusToWinError(status);
  }
  ~PolicyCall() {
    if (policy_ != nullptr) ::LsaClose(policy_);
  }
  PolicyCall(const PolicyCall&) = delete;
  PolicyCall& operator=(const PolicyCall&) = delete;

  DWORD error() const { return error_; }
  LSA_HANDLE policy() const { return policy_; }
  PSID sid() const { return sid_.get(); }

 private:
  // ConvertStringSidToSidW allocates the SID with LocalAlloc, so it is released with LocalFree.
  std::unique_ptr<void, LocalFreeDeleter> sid_;
  LSA_HANDLE policy_ = nullptr;
  DWORD error_ = ERROR_SUCCESS;
};

// A status of 0 is STATUS_SUCCESS; any other value is translated to its Win32 error code.
Status FromNtStatus(NTSTATUS status) {
  return status == 0 ? Status::Success() : Status::Failure(::LsaNtStatusToWinError(status));
}

}  // namespace

Result<std::u16string> Win32LocalPolicy::GetComputerNameW(std::uint32_t bufferChars) {
  // One spare element keeps the buffer NUL-terminated even when bufferChars is zero; size passes
  // the capacity without that element.
  std::vector<wchar_t> buffer(bufferChars + 1, L'\0');
  DWORD size = bufferChars;
  if (!::GetComputerNameW(buffer.data(), &size))
    return Result<std::u16string>::Failure(::GetLastError());
  // The length is measured up to the NUL rather than taken from what the call wrote back into
  // size.
  return Result<std::u16string>::Success(FromWide(buffer.data(), wcslen(buffer.data())));
}

Status Win32LocalPolicy::LsaAddAccountRights(const std::u16string& systemName,
                                             const std::u16string& sid,
                                             const std::u16string& right) {
  PolicyCall call(systemName, sid);
  if (call.error() != ERROR_SUCCESS) return Status::Failure(call.error());
  LSA_UNICODE_STRING rights = LsaString(right);
  // The rights argument is a one-element array, hence the count of 1.
  return FromNtStatus(::LsaAddAccountRights(call.policy(), call.sid(), &rights, 1));
}

Status Win32LocalPolicy::LsaRemoveAccountRights(const std::u16string& systemName,
                                                const std::u16string& sid,
                                                const std::u16string& right) {
  PolicyCall call(systemName, sid);
  if (call.error() != ERROR_SUCCESS) return Status::Failure(call.error());
  LSA_UNICODE_STRING rights = LsaString(right);
  // FALSE for AllRights removes only the named right and not every right of the account.
  return FromNtStatus(::LsaRemoveAccountRights(call.policy(), call.sid(), FALSE, &rights, 1));
}

Result<std::vector<std::u16string>> Win32LocalPolicy::LsaEnumerateAccountRights(
    const std::u16string& systemName, const std::u16string& sid) {
  using R = Result<std::vector<std::u16string>>;
  PolicyCall call(systemName, sid);
  if (call.error() != ERROR_SUCCESS) return R::Failure(call.error());
  PLSA_UNICODE_STRING rights = nullptr;
  ULONG count = 0;
  const NTSTATUS status = ::LsaEnumerateAccountRights(call.policy(), call.sid(), &rights, &count);
  if (status != 0) return R::Failure(::LsaNtStatusToWinError(status));
  std::vector<std::u16string> result;
  for (ULONG i = 0; i < count; ++i)
    result.push_back(FromWide(rights[i].Buffer, rights[i].Length / sizeof(wchar_t)));
  ::LsaFreeMemory(rights);
  return R::Success(std::move(result));
}

// userenv.dll is loaded already (the program imports ExpandEnvironmentStringsForUserW from it).
Result<bool> Win32LocalPolicy::RefreshPolicyEx(bool machine, std::uint32_t options) {
  using Function = BOOL(WINAPI*)(BOOL, DWORD);
  const auto refresh = SystemFunction<Function>(L"userenv.dll", "RefreshPolicyEx");
  if (refresh == nullptr) return Result<bool>::Failure(ERROR_PROC_NOT_FOUND);
  // Success means only that the function was found; its own outcome is the bool value, so false
  // reports a failed refresh and not a failed lookup.
  return Result<bool>::Success(refresh(machine ? TRUE : FALSE, options) != FALSE);
}

Result<bool> Win32LocalPolicy::RefreshPolicy(bool machine) {
  using Function = BOOL(WINAPI*)(BOOL);
  const auto refresh = SystemFunction<Function>(L"userenv.dll", "RefreshPolicy");
  if (refresh == nullptr) return Result<bool>::Failure(ERROR_PROC_NOT_FOUND);
  return Result<bool>::Success(refresh(machine ? TRUE : FALSE) != FALSE);
}

}  // namespace qoz::win32
