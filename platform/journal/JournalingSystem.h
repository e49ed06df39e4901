// The system calls as the journal sees them: a restart asked of Windows is recorded (and, in a
// preview, not asked), and the handles a preview gave out are closed here. The rest changes
// nothing on the machine and passes through.
#pragma once

#include "platform/System.h"
#include "platform/journal/JournalContext.h"

namespace qoz::journal {

// Every call except CloseHandle, ExitWindowsEx and ExitProcess goes unchanged to inner_, whether
// the journal is off, active or previewing.
class JournalingSystem final : public port::System {
 public:
  // Binds the system member of context.inner once; the context must outlive this object.
  explicit JournalingSystem(JournalContext& context) : c_(context), inner_(context.inner.system) {}

  Result<port::OsVersionInfoA> GetVersionExA(port::VersionInfoKind kind) override {
    return inner_.GetVersionExA(kind);
  }
  // Queries about the OS, this process and text encoding change nothing on the machine, so they
  // are neither recorded nor held back in a preview.
  Result<bool> IsWow64Process() override { return inner_.IsWow64Process(); }
  Result<port::RedirectionCookie> Wow64DisableWow64FsRedirection() override {
    return inner_.Wow64DisableWow64FsRedirection();
  }
  Status Wow64RevertWow64FsRedirection(port::RedirectionCookie cookie) override {
    return inner_.Wow64RevertWow64FsRedirection(cookie);
  }
  Result<std::u16string> GetModuleFileNameW() override { return inner_.GetModuleFileNameW(); }
  std::u16string GetRuntimeProgramPath() override { return inner_.GetRuntimeProgramPath(); }
  std::u16string GetCommandLineW() override { return inner_.GetCommandLineW(); }
  Result<port::FixedFileVersion> GetFixedFileVersion(const std::u16string& path) override {
    return inner_.GetFixedFileVersion(path);
  }
  Result<std::u16string> GetEnvironmentVariableW(const std::u16string& name) override {
    return inner_.GetEnvironmentVariableW(name);
  }
  // Environment variables and the current directory belong to this process only, so their changes
  // are neither recorded nor skipped in a preview.
  Status SetEnvironmentVariableW(const std::u16string& name, const std::u16string& value) override {
    return inner_.SetEnvironmentVariableW(name, value);
  }
  Status SetCurrentDirectoryW(const std::u16string& path) override {
    return inner_.SetCurrentDirectoryW(path);
  }
  std::u16string GetCurrentDirectoryW() override { return inner_.GetCurrentDirectoryW(); }
  std::uint32_t GetACP() override { return inner_.GetACP(); }
  Result<std::string> WideCharToMultiByte(std::uint32_t codePage,
                                          const std::u16string& text) override {
    return inner_.WideCharToMultiByte(codePage, text);
  }
  Result<std::u16string> MultiByteToWideChar(std::uint32_t codePage,
                                             const std::string& bytes) override {
    return inner_.MultiByteToWideChar(codePage, bytes);
  }
  std::uint16_t GetSystemDefaultLangID() override { return inner_.GetSystemDefaultLangID(); }
  std::uint16_t GetUserDefaultUILanguage() override { return inner_.GetUserDefaultUILanguage(); }
  Result<std::uint32_t> RtlGenRandom() override { return inner_.RtlGenRandom(); }

  // Also removes the handle from the shared tracking sets, and releases handles that a preview
  // gave out.
  Status CloseHandle(Handle handle) override;
  // Recorded as a restart request for "Windows"; a preview reports success without asking.
  Status ExitWindowsEx(std::uint32_t flags, std::uint32_t reason) override;
  // The definition aborts if the inner call comes back.
  [[noreturn]] void ExitProcess(std::uint32_t exitCode) override;

 private:
  // Shared with the other journaling wrappers: the handle pool here is the one registry keys made
  // in a preview also come from.
  JournalContext& c_;
  port::System& inner_;
};

}  // namespace qoz::journal
