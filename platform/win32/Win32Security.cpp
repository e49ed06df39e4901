/*
 * Adapts the Windows process-token and impersonation calls to port::Security. Tokens cross the
 * port as opaque Handle values, and each failed call becomes a Failure with its GetLastError code.
 * AsHandle turns the port's kCurrentProcess marker into the current-process pseudo handle and
 * casts any other Handle back to a HANDLE. Tokens returned by OpenProcessToken and
 * DuplicateTokenEx are not closed here. EnableTokenPrivilege opens and closes a token of its own.
 */
#include "platform/win32/Win32Security.h"

#include <vector>

#include "platform/win32/Win32Handles.h"
#include "platform/win32/WindowsHeaders.h"
// clang-format off
#include <sddl.h>
#include <userenv.h>
// clang-format on

namespace qoz::win32 {

namespace {

// The current-process pseudo handle needs no opening or closing, so callers can name their own
// process without owning a handle.
HANDLE AsHandle(Handle handle) {
  return handle == port::kCurrentProcess ? ::GetCurrentProcess() : reinterpret_cast<HANDLE>(handle);
}

}  // namespace

Result<Handle> Win32Security::OpenProcessToken(Handle process, std::uint32_t access) {
  HANDLE token = nullptr;
  if (!::OpenProcessToken(AsHandle(process), access, &token))
    return Result<Handle>::Failure(::GetLastError());
  return Result<Handle>::Success(reinterpret_cast<Handle>(token));
}

// Works only on this process's token, which UniqueKernelHandle closes on every return path.
// TOKEN_QUERY is asked for along with adjustment rights.
Status Win32Security::EnableTokenPrivilege(const std::string& privilegeName) {
  UniqueKernelHandle token;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY,
                          token.out()))
    return Status::Failure(::GetLastError());
  TOKEN_PRIVILEGES request{};
  request.PrivilegeCount = 1;
  request.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
  if (!::LookupPrivilegeValueA(nullptr, privilegeName.c_str(), &request.Privileges[0].Luid))
    return Status::Failure(::GetLastError());
  if (!::AdjustTokenPrivileges(token.get(), FALSE, &request, 0, nullptr, nullptr))
    return Status::Failure(::GetLastError());
  // Success all the same when the token lacks the privilege; the last error tells.
  const DWORD error = ::GetLastError();
  // Any other last error after a successful AdjustTokenPrivileges counts as success.
  return error == ERROR_NOT_ALL_ASSIGNED ? Status::Failure(error) : Status::Success();
}

Result<std::vector<port::TokenGroup>> Win32Security::GetTokenGroups(Handle token) {
  // The first call only sizes the buffer: with no buffer it fails and writes the needed byte
  // count. A size still zero means the token could not be queried at all, and that call's error is
  // returned.
  DWORD size = 0;
  ::GetTokenInformation(AsHandle(token), TokenGroups, nullptr, 0, &size);
  if (size == 0) return Result<std::vector<port::TokenGroup>>::Failure(::GetLastError());
  std::vector<unsigned char> buffer(size);
  if (!::GetTokenInformation(AsHandle(token), TokenGroups, buffer.data(), size, &size))
    return Result<std::vector<port::TokenGroup>>::Failure(::GetLastError());
  // The buffer is the TOKEN_GROUPS block itself, and its SID pointers point into it, so the loop
  // reads only while buffer is alive.
  const auto* groups = reinterpret_cast<const TOKEN_GROUPS*>(buffer.data());
  std::vector<port::TokenGroup> result;
  for (DWORD i = 0; i < groups->GroupCount; ++i) {
    const SID_AND_ATTRIBUTES& group = groups->Groups[i];
    // A group with no SID, an invalid SID or one that fails to convert is skipped rather than
    // failing the call. The result can therefore hold fewer entries than GroupCount.
    if (group.Sid == nullptr || !::IsValidSid(group.Sid)) continue;
    wchar_t* text = nullptr;
    if (!::ConvertSidToStringSidW(group.Sid, &text)) continue;
    // The text ConvertSidToStringSidW allocates is copied first, then freed with LocalFree as that
    // call requires.
    result.push_back({FromWide(text, wcslen(text)), group.Attributes});
    ::LocalFree(text);
  }
  return Result<std::vector<port::TokenGroup>>::Success(std::move(result));
}

Result<Handle> Win32Security::DuplicateTokenEx(Handle token, std::uint32_t access,
                                               int impersonationLevel, int tokenType) {
  HANDLE copy = nullptr;
  // No security attributes are given. impersonationLevel and tokenType are cast straight to
  // SECURITY_IMPERSONATION_LEVEL and TOKEN_TYPE, so callers must pass those enumerations' values.
  if (!::DuplicateTokenEx(AsHandle(token), access, nullptr,
                          static_cast<SECURITY_IMPERSONATION_LEVEL>(impersonationLevel),
                          static_cast<TOKEN_TYPE>(tokenType), &copy))
    return Result<Handle>::Failure(::GetLastError());
  return Result<Handle>::Success(reinterpret_cast<Handle>(copy));
}

// Impersonation applies to the calling thread until RevertToSelf is called on that thread.
Status Win32Security::ImpersonateLoggedOnUser(Handle token) {
  return ::ImpersonateLoggedOnUser(AsHandle(token)) ? Status::Success()
                                                    : Status::Failure(::GetLastError());
}

Status Win32Security::RevertToSelf() {
  return ::RevertToSelf() ? Status::Success() : Status::Failure(::GetLastError());
}

Result<std::u16string> Win32Security::ExpandEnvironmentStringsForUserW(Handle token,
                                                                       const std::u16string& text,
                                                                       std::uint32_t bufferChars) {
  // One extra zeroed character past bufferChars keeps the buffer NUL-terminated for wcslen even
  // when the expansion fills all bufferChars.
  std::vector<wchar_t> buffer(bufferChars + 1, L'\0');
  if (!::ExpandEnvironmentStringsForUserW(AsHandle(token), Wide(text), buffer.data(), bufferChars))
    return Result<std::u16string>::Failure(::GetLastError());
  return Result<std::u16string>::Success(FromWide(buffer.data(), wcslen(buffer.data())));
}

}  // namespace qoz::win32
