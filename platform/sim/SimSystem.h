// The simulated process's port::System.
#pragma once

#include "platform/System.h"

namespace qoz::sim {

class SimProcess;

// Its only field is a reference to the simulated process it serves, and the class is final, so no
// subclass can add state to it.
class SimSystem final : public port::System {
 public:
  // The process is held by reference and not owned, so it must outlive this object.
  explicit SimSystem(SimProcess& process) : process_(process) {}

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
  // Declared [[noreturn]], so callers may rely on control never coming back from this call.
  [[noreturn]] void ExitProcess(std::uint32_t exitCode) override;

 private:
  // Bound once at construction. Because it is a reference member, the compiler gives the class no
  // copy assignment.
  SimProcess& process_;
};

}  // namespace qoz::sim
