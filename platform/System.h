// The port's view of the machine and of the running process: the Windows version, WOW64,
// the process's own module, command line, environment and working folder, version
// resources, the ANSI code page, random numbers, handles and the end of the process.
//
// Each method names the Windows call it stands for and reports failure with that call's
// Windows error code.
#pragma once

#include <cstdint>
#include <string>

#include "platform/WinTypes.h"

namespace qoz::port {

// Platform ids of OSVERSIONINFO.
inline constexpr std::uint32_t kPlatformWin32s = 0;
inline constexpr std::uint32_t kPlatformWindows9x = 1;  // VER_PLATFORM_WIN32_WINDOWS
inline constexpr std::uint32_t kPlatformNt = 2;         // VER_PLATFORM_WIN32_NT

// Which OSVERSIONINFO structure GetVersionExA is given.
enum class VersionInfoKind {
  kPlain,     // OSVERSIONINFOA
  kExtended,  // OSVERSIONINFOEXA: adds the service pack numbers, suite and product type
};

// What GetVersionExA fills in. The fields of the extended structure stay 0 for kPlain.
struct OsVersionInfoA {
  std::uint32_t majorVersion = 0;
  std::uint32_t minorVersion = 0;
  std::uint32_t buildNumber = 0;  // on the 9x line the high word packs major and minor
  std::uint32_t platformId = 0;
  std::string csdVersion;  // "Service Pack 3", ANSI
  std::uint16_t servicePackMajor = 0;
  std::uint16_t servicePackMinor = 0;
  std::uint16_t suiteMask = 0;
  std::uint8_t productType = 0;  // 1 workstation, 2 domain controller, 3 server
};

// VS_FIXEDFILEINFO's version numbers.
struct FixedFileVersion {
  std::uint32_t fileVersionMS = 0;  // major in the high word, minor in the low word
  std::uint32_t fileVersionLS = 0;
  std::uint32_t productVersionMS = 0;
  std::uint32_t productVersionLS = 0;
};

// The value Wow64DisableWow64FsRedirection hands back for the revert.
using RedirectionCookie = std::uintptr_t;

// ExitWindowsEx flags.
inline constexpr std::uint32_t kEwxLogoff = 0x00000000;
inline constexpr std::uint32_t kEwxShutdown = 0x00000001;
inline constexpr std::uint32_t kEwxReboot = 0x00000002;
inline constexpr std::uint32_t kEwxForce = 0x00000004;
inline constexpr std::uint32_t kEwxPowerOff = 0x00000008;

// Code pages of WideCharToMultiByte / MultiByteToWideChar.
inline constexpr std::uint32_t kCodePageAnsi = 0;  // CP_ACP
inline constexpr std::uint32_t kCodePageUtf8 = 65001;

class System {
 public:
  virtual ~System() = default;

  // GetVersionExA. Fails with ERROR_INSUFFICIENT_BUFFER when the system does not know the
  // extended structure (Windows 95, 98, Me, NT 4 before service pack 6).
  virtual Result<OsVersionInfoA> GetVersionExA(VersionInfoKind kind) = 0;

  // IsWow64Process(GetCurrentProcess()): whether this process runs under WOW64, that is a
  // 32-bit process on 64-bit Windows. ERROR_PROC_NOT_FOUND where the function does not exist.
  virtual Result<bool> IsWow64Process() = 0;

  // Wow64DisableWow64FsRedirection for the calling thread. ERROR_PROC_NOT_FOUND where the
  // function does not exist; ERROR_INVALID_FUNCTION on a 32-bit Windows.
  virtual Result<RedirectionCookie> Wow64DisableWow64FsRedirection() = 0;

  // Wow64RevertWow64FsRedirection with the value the disable call gave.
  virtual Status Wow64RevertWow64FsRedirection(RedirectionCookie cookie) = 0;

  // GetModuleFileNameW(NULL): the full path of the running executable.
  virtual Result<std::u16string> GetModuleFileNameW() = 0;

  // The path of the running program as the language runtime keeps it (the C runtime's
  // program path), used when the module path cannot be split.
  virtual std::u16string GetRuntimeProgramPath() = 0;

  // GetCommandLineW: the whole command line, program name included.
  virtual std::u16string GetCommandLineW() = 0;

  // GetFileVersionInfoSizeW, GetFileVersionInfoW and VerQueryValueW(L"\\"): the fixed
  // version information of an executable. ERROR_RESOURCE_DATA_NOT_FOUND when the file has
  // no resources at all, ERROR_RESOURCE_TYPE_NOT_FOUND when it has some but no version
  // resource; ERROR_FILE_NOT_FOUND when there is no such file.
  virtual Result<FixedFileVersion> GetFixedFileVersion(const std::u16string& path) = 0;

  // GetEnvironmentVariableW. ERROR_ENVVAR_NOT_FOUND when the variable is not set.
  virtual Result<std::u16string> GetEnvironmentVariableW(const std::u16string& name) = 0;

  // SetEnvironmentVariableW.
  virtual Status SetEnvironmentVariableW(const std::u16string& name,
                                         const std::u16string& value) = 0;

  // SetCurrentDirectoryW. ERROR_FILE_NOT_FOUND / ERROR_PATH_NOT_FOUND / ERROR_DIRECTORY
  // when the folder does not exist.
  virtual Status SetCurrentDirectoryW(const std::u16string& path) = 0;

  // GetCurrentDirectoryW: the working folder, without a trailing backslash unless it is a
  // drive root.
  virtual std::u16string GetCurrentDirectoryW() = 0;

  // GetACP: the ANSI code page.
  virtual std::uint32_t GetACP() = 0;

  // WideCharToMultiByte without the default-character options: unmappable characters
  // become "?".
  virtual Result<std::string> WideCharToMultiByte(std::uint32_t codePage,
                                                  const std::u16string& text) = 0;

  // MultiByteToWideChar.
  virtual Result<std::u16string> MultiByteToWideChar(std::uint32_t codePage,
                                                     const std::string& bytes) = 0;

  // GetSystemDefaultLangID: the language identifier of the system's locale (primary language
  // in the low 10 bits, sub-language above). Never fails on Windows; 0 stands for a language
  // that cannot be told.
  virtual std::uint16_t GetSystemDefaultLangID() = 0;

  // GetUserDefaultUILanguage: the language of the user's Windows user interface. 0 as above.
  virtual std::uint16_t GetUserDefaultUILanguage() = 0;
  // RtlGenRandom (SystemFunction036 of advapi32) for four bytes: a uniformly distributed
  // 32-bit number. ERROR_PROC_NOT_FOUND where the function does not exist.
  virtual Result<std::uint32_t> RtlGenRandom() = 0;

  // CloseHandle for any kernel object handle. ERROR_INVALID_HANDLE for an unknown handle.
  virtual Status CloseHandle(Handle handle) = 0;

  // ExitWindowsEx: asks Windows to end the session (log off, shut down, restart). The call
  // only starts the shutdown and returns; running programs are asked to end afterwards and
  // may refuse unless kEwxForce is given. On the NT platform a shutdown or restart needs the
  // caller's SeShutdownPrivilege enabled: ERROR_PRIVILEGE_NOT_HELD otherwise.
  virtual Status ExitWindowsEx(std::uint32_t flags, std::uint32_t reason) = 0;

  // ExitProcess. Never returns.
  [[noreturn]] virtual void ExitProcess(std::uint32_t exitCode) = 0;
};

}  // namespace qoz::port
