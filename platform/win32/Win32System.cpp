/*
 * Implements port::System over the Windows API, mostly as thin forwards that turn a FALSE or zero
 * result into a Failure carrying GetLastError. Lookups and conversions size their buffers first or
 * use fixed bounds, then copy exactly the characters the API reports. The one piece of shared
 * state is redirectionOff_: the WOW64 redirection pair sets and clears it, and SeenPath reads it
 * to decide whether to rewrite a path. The 64-bit build never calls the WOW64 functions and keeps
 * the switch itself. The 32-bit build looks those functions up in kernel32 at run time.
 */
#include "platform/win32/Win32System.h"

#include <cstdlib>
#include <vector>

#include "platform/SystemFolderRedirection.h"
#include "platform/win32/WindowsHeaders.h"

namespace qoz::win32 {
namespace {

Status LastErrorStatus() { return Status::Failure(::GetLastError()); }

}  // namespace

Result<port::OsVersionInfoA> Win32System::GetVersionExA(port::VersionInfoKind kind) {
  OSVERSIONINFOEXA info{};
  // The size field tells GetVersionExA which structure it got. With the basic size only the
  // OSVERSIONINFOA prefix is filled, so the service-pack, suite and product fields are copied only
  // for kExtended.
  info.dwOSVersionInfoSize =
      kind == port::VersionInfoKind::kExtended ? sizeof(OSVERSIONINFOEXA) : sizeof(OSVERSIONINFOA);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  // OSVERSIONINFOEXA begins with the OSVERSIONINFOA fields, so one object serves both sizes.
  const BOOL ok = ::GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&info));
#pragma GCC diagnostic pop
  if (!ok) return Result<port::OsVersionInfoA>::Failure(::GetLastError());
  port::OsVersionInfoA out;
  out.majorVersion = info.dwMajorVersion;
  out.minorVersion = info.dwMinorVersion;
  out.buildNumber = info.dwBuildNumber;
  out.platformId = info.dwPlatformId;
  out.csdVersion = info.szCSDVersion;
  if (kind == port::VersionInfoKind::kExtended) {
    out.servicePackMajor = info.wServicePackMajor;
    out.servicePackMinor = info.wServicePackMinor;
    out.suiteMask = info.wSuiteMask;
    out.productType = info.wProductType;
  }
  return Result<port::OsVersionInfoA>::Success(out);
}

Result<bool> Win32System::IsWow64Process() {
#ifdef _WIN64
  return Result<bool>::Success(true);
#else
  using Fn = BOOL(WINAPI*)(HANDLE, PBOOL);
  // Looked up rather than imported, so a kernel32 without this export gives ERROR_PROC_NOT_FOUND
  // instead of stopping the program from loading.
  const auto fn = SystemFunction<Fn>(L"kernel32.dll", "IsWow64Process");
  if (fn == nullptr) return Result<bool>::Failure(ERROR_PROC_NOT_FOUND);
  BOOL wow64 = FALSE;
  if (!fn(::GetCurrentProcess(), &wow64)) return Result<bool>::Failure(::GetLastError());
  return Result<bool>::Success(wow64 != FALSE);
#endif
}

Result<port::RedirectionCookie> Win32System::Wow64DisableWow64FsRedirection() {
#ifdef _WIN64
  // The cookie is the switch's earlier state, 1 if already off and 0 if on, so nested pairs
  // restore the outer state. For example, two disables return 0 then 1. Reverting with 1 keeps
  // redirection off, and reverting with 0 turns it back on.
  const port::RedirectionCookie previous = redirectionOff_ ? 1 : 0;
  redirectionOff_ = true;
  return Result<port::RedirectionCookie>::Success(previous);
#else
  using Fn = BOOL(WINAPI*)(PVOID*);
  const auto fn = SystemFunction<Fn>(L"kernel32.dll", "Wow64DisableWow64FsRedirection");
  if (fn == nullptr) return Result<port::RedirectionCookie>::Failure(ERROR_PROC_NOT_FOUND);
  PVOID old = nullptr;
  if (!fn(&old)) return Result<port::RedirectionCookie>::Failure(::GetLastError());
  redirectionOff_ = true;
  // The system's opaque old value is carried as an integer cookie until it is handed back on
  // revert.
  return Result<port::RedirectionCookie>::Success(reinterpret_cast<port::RedirectionCookie>(old));
#endif
}

Status Win32System::Wow64RevertWow64FsRedirection(port::RedirectionCookie cookie) {
#ifdef _WIN64
  redirectionOff_ = cookie != 0;
  return Status::Success();
#else
  using Fn = BOOL(WINAPI*)(PVOID);
  const auto fn = SystemFunction<Fn>(L"kernel32.dll", "Wow64RevertWow64FsRedirection");
  if (fn == nullptr) return Status::Failure(ERROR_PROC_NOT_FOUND);
  // The cookie is passed back exactly as the disable call returned it.
  if (!fn(reinterpret_cast<PVOID>(cookie))) return LastErrorStatus();
  redirectionOff_ = false;
  return Status::Success();
#endif
}

std::u16string Win32System::SeenPath(const std::u16string& path) const {
#ifdef _WIN64
  // Only while the switch is on is the path rewritten against the Windows folder. If
  // GetSystemWindowsDirectoryW fails or reports a length of MAX_PATH or more, the path comes back
  // unchanged.
  if (!redirectionOff_) {
    wchar_t folder[MAX_PATH] = {};
    const UINT length = ::GetSystemWindowsDirectoryW(folder, MAX_PATH);
    if (length > 0 && length < MAX_PATH)
      return port::RedirectSystemFolder(path, FromWide(folder, length));
  }
#endif
  return path;
}

Result<std::u16string> Win32System::GetModuleFileNameW() {
  // The buffer is fixed at 4096 characters. Only a zero length counts as failure, so a longer path
  // comes back as whatever fits.
  std::vector<wchar_t> buffer(4096);
  const DWORD length =
      ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
  if (length == 0) return Result<std::u16string>::Failure(::GetLastError());
  return Result<std::u16string>::Success(FromWide(buffer.data(), length));
}

std::u16string Win32System::GetRuntimeProgramPath() {
  // Empty when the runtime has no wide argument vector or no first argument.
  if (__wargv != nullptr && __wargv[0] != nullptr) return FromWide(std::wstring(__wargv[0]));
  return {};
}

std::u16string Win32System::GetCommandLineW() {
  const wchar_t* line = ::GetCommandLineW();
  return line == nullptr ? std::u16string() : FromWide(std::wstring(line));
}

Result<port::FixedFileVersion> Win32System::GetFixedFileVersion(const std::u16string& path) {
  DWORD ignored = 0;
  // A zero size means the file has no version resource or could not be read, and the error is
  // passed on.
  const DWORD size = ::GetFileVersionInfoSizeW(Wide(path), &ignored);
  if (size == 0) return Result<port::FixedFileVersion>::Failure(::GetLastError());
  std::vector<unsigned char> data(size);
  if (!::GetFileVersionInfoW(Wide(path), 0, size, data.data()))
    return Result<port::FixedFileVersion>::Failure(::GetLastError());
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT fixedSize = 0;
  // The root query gives the VS_FIXEDFILEINFO block; a failed query, null pointer or short block
  // is reported as ERROR_RESOURCE_TYPE_NOT_FOUND.
  if (!::VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &fixedSize) ||
      fixed == nullptr || fixedSize < sizeof(VS_FIXEDFILEINFO))
    return Result<port::FixedFileVersion>::Failure(ERROR_RESOURCE_TYPE_NOT_FOUND);
  port::FixedFileVersion out;
  out.fileVersionMS = fixed->dwFileVersionMS;
  out.fileVersionLS = fixed->dwFileVersionLS;
  out.productVersionMS = fixed->dwProductVersionMS;
  out.productVersionLS = fixed->dwProductVersionLS;
  return Result<port::FixedFileVersion>::Success(out);
}

Result<std::u16string> Win32System::GetEnvironmentVariableW(const std::u16string& name) {
  ::SetLastError(ERROR_SUCCESS);
  const DWORD needed = ::GetEnvironmentVariableW(Wide(name), nullptr, 0);
  // The last error was cleared before the sizing call, so a zero result with no error set means
  // the variable is missing, never a stale code. needed counts the terminating NUL.
  if (needed == 0) {
    const DWORD error = ::GetLastError();
    return Result<std::u16string>::Failure(error == ERROR_SUCCESS ? ERROR_ENVVAR_NOT_FOUND : error);
  }
  std::vector<wchar_t> buffer(needed);
  const DWORD length = ::GetEnvironmentVariableW(Wide(name), buffer.data(), needed);
  // A successful read returns the length without the NUL, so a result of needed or more means the
  // value grew between the two calls.
  if (length >= needed) return Result<std::u16string>::Failure(ERROR_INSUFFICIENT_BUFFER);
  return Result<std::u16string>::Success(FromWide(buffer.data(), length));
}

Status Win32System::SetEnvironmentVariableW(const std::u16string& name,
                                            const std::u16string& value) {
  return ::SetEnvironmentVariableW(Wide(name), Wide(value)) ? Status::Success() : LastErrorStatus();
}

Status Win32System::SetCurrentDirectoryW(const std::u16string& path) {
  return ::SetCurrentDirectoryW(Wide(path)) ? Status::Success() : LastErrorStatus();
}

std::u16string Win32System::GetCurrentDirectoryW() {
  // needed counts the NUL. Any failure, or a directory that grew between the two calls, gives an
  // empty string.
  const DWORD needed = ::GetCurrentDirectoryW(0, nullptr);
  if (needed == 0) return {};
  std::vector<wchar_t> buffer(needed);
  const DWORD length = ::GetCurrentDirectoryW(needed, buffer.data());
  return length < needed ? FromWide(buffer.data(), length) : std::u16string();
}

std::uint32_t Win32System::GetACP() { return ::GetACP(); }

std::uint16_t Win32System::GetSystemDefaultLangID() { return ::GetSystemDefaultLangID(); }

std::uint16_t Win32System::GetUserDefaultUILanguage() { return ::GetUserDefaultUILanguage(); }

Result<std::string> Win32System::WideCharToMultiByte(std::uint32_t codePage,
                                                     const std::u16string& text) {
  // Empty text returns at once because a zero length would make the API fail.
  if (text.empty()) return Result<std::string>::Success({});
  const int length = static_cast<int>(text.size());
  // Lengths are passed explicitly, so the text may contain NULs and no terminator is converted or
  // counted.
  const int needed =
      ::WideCharToMultiByte(codePage, 0, Wide(text), length, nullptr, 0, nullptr, nullptr);
  if (needed <= 0) return Result<std::string>::Failure(::GetLastError());
  std::string out(static_cast<std::size_t>(needed), '\0');
  if (::WideCharToMultiByte(codePage, 0, Wide(text), length, out.data(), needed, nullptr,
                            nullptr) != needed)
    return Result<std::string>::Failure(::GetLastError());
  return Result<std::string>::Success(out);
}

Result<std::u16string> Win32System::MultiByteToWideChar(std::uint32_t codePage,
                                                        const std::string& bytes) {
  if (bytes.empty()) return Result<std::u16string>::Success({});
  const int length = static_cast<int>(bytes.size());
  // A byte never gives more than one UTF-16 unit, so one call into a buffer of the input's
  // length does (the line reader converts every line of a file through here); the size is
  // asked first only if a code page ever proves otherwise.
  std::u16string out(bytes.size(), u'\0');
  int written = ::MultiByteToWideChar(codePage, 0, bytes.data(), length,
                                      reinterpret_cast<wchar_t*>(out.data()), length);
  // Only ERROR_INSUFFICIENT_BUFFER leads to sizing; any other failure is returned below with its
  // error.
  if (written <= 0 && ::GetLastError() == ERROR_INSUFFICIENT_BUFFER) {
    const int needed = ::MultiByteToWideChar(codePage, 0, bytes.data(), length, nullptr, 0);
    if (needed <= 0) return Result<std::u16string>::Failure(::GetLastError());
    out.assign(static_cast<std::size_t>(needed), u'\0');
    written = ::MultiByteToWideChar(codePage, 0, bytes.data(), length,
                                    reinterpret_cast<wchar_t*>(out.data()), needed);
  }
  if (written <= 0) return Result<std::u16string>::Failure(::GetLastError());
  // The input-sized buffer is trimmed to the units written. For example, in a double-byte code
  // page one two-byte character plus one ASCII byte give two units from three bytes.
  out.resize(static_cast<std::size_t>(written));
  return Result<std::u16string>::Success(std::move(out));
}

Result<std::uint32_t> Win32System::RtlGenRandom() {
  // advapi32 exports RtlGenRandom as SystemFunction036 (XP and later).
  using Fn = BOOLEAN(WINAPI*)(PVOID, ULONG);
  // Resolved once and kept in a function-local static, whose initialization runs once even across
  // threads. The module is not freed here, so the pointer stays valid.
  static const Fn fn = [] {
    HMODULE module = ::LoadLibraryW(L"advapi32.dll");
    if (module == nullptr) return static_cast<Fn>(nullptr);
    return reinterpret_cast<Fn>(
        reinterpret_cast<void*>(::GetProcAddress(module, "SystemFunction036")));
  }();
  if (fn == nullptr) return Result<std::uint32_t>::Failure(ERROR_PROC_NOT_FOUND);
  std::uint32_t value = 0;
  // Four random bytes fill the whole uint32_t.
  if (!fn(&value, sizeof value)) return Result<std::uint32_t>::Failure(::GetLastError());
  return Result<std::uint32_t>::Success(value);
}

Status Win32System::CloseHandle(Handle handle) {
  return ::CloseHandle(reinterpret_cast<HANDLE>(handle)) ? Status::Success() : LastErrorStatus();
}

Status Win32System::ExitWindowsEx(std::uint32_t flags, std::uint32_t reason) {
  // flags and reason go through unchanged; any privilege the call needs, such as the shutdown
  // privilege, must already be enabled, for example with EnableTokenPrivilege.
  return ::ExitWindowsEx(flags, reason) ? Status::Success() : Status::Failure(::GetLastError());
}

void Win32System::ExitProcess(std::uint32_t exitCode) { ::ExitProcess(exitCode); }

}  // namespace qoz::win32
