// port::System over the Windows API.
//
// The 64-bit build behaves as the 32-bit program does on 64-bit Windows: it reports WOW64,
// and it keeps the redirection switch itself (the file port applies System-folder
// redirection while the switch is on).
#pragma once

#include "platform/System.h"

namespace qoz::win32 {

class Win32System final : public port::System {
 public:
  Result<port::OsVersionInfoA> GetVersionExA(port::VersionInfoKind kind) override;
  Result<bool> IsWow64Process() override;
  Result<port::RedirectionCookie> Wow64DisableWow64FsRedirection() override;
  Status Wow64RevertWow64FsRedirection(port::RedirectionCookie cookie) override;
  Result<std::u16string> GetModuleFileNameW() override;
  std::u16string GetRuntimeProgramPath() override;
  std::u16string GetCommandLineW() override;
  Result<port::FixedFileVersion> GetFixedFileVersion(const std::u16string& path) override;
  Result<std::u16string> GetEnvironmentVariableW(const std::u16string& name) override;
  Status SetEnvironmentVariableW(const std::u16string& name, const std::u16string& value) override;
  Status SetCurrentDirectoryW(const std::u16string& path) override;
  std::u16string GetCurrentDirectoryW() override;
  std::uint32_t GetACP() override;
  Result<std::string> WideCharToMultiByte(std::uint32_t codePage,
                                          const std::u16string& text) override;
  Result<std::u16string> MultiByteToWideChar(std::uint32_t codePage,
                                             const std::string& bytes) override;
  std::uint16_t GetSystemDefaultLangID() override;
  std::uint16_t GetUserDefaultUILanguage() override;
  Result<std::uint32_t> RtlGenRandom() override;
  Status CloseHandle(Handle handle) override;
  Status ExitWindowsEx(std::uint32_t flags, std::uint32_t reason) override;
  [[noreturn]] void ExitProcess(std::uint32_t exitCode) override;

  // Whether System-folder redirection is switched off (the 64-bit build's own switch).
  bool RedirectionOff() const { return redirectionOff_; }
  // The path as a 32-bit process reaches it: the 64-bit build applies the System-folder
  // redirection itself while its switch is on; otherwise the path as given.
  std::u16string SeenPath(const std::u16string& path) const;

 private:
  bool redirectionOff_ = false;
};

}  // namespace qoz::win32
