/*
 * Builds the port the checker reads through: a copy of the machine's Port in which two parts are
 * replaced. The new System forwards every call to the machine, except that ending the session is
 * refused and ExitProcess throws ReaderEnded. The new Dialogs shows nothing. CheckerPort owns both
 * replacements and the new Port through unique_ptr, and the Port holds references to them, so it
 * must not be used after the CheckerPort is destroyed. system_ and dialogs_ are declared before
 * port_, so they already exist when port_ is built from them.
 */
#include "checker/CheckerPort.h"

namespace qoz::checker {

// The machine's System, but ExitProcess throws.
class CheckerPort::EndlessSystem final : public port::System {
 public:
  // The machine's System is held by reference and must outlive this object.
  explicit EndlessSystem(port::System& machine) : m_(machine) {}

  Result<port::OsVersionInfoA> GetVersionExA(port::VersionInfoKind kind) override {
    return m_.GetVersionExA(kind);
  }
  Result<bool> IsWow64Process() override { return m_.IsWow64Process(); }
  Result<port::RedirectionCookie> Wow64DisableWow64FsRedirection() override {
    return m_.Wow64DisableWow64FsRedirection();
  }
  Status Wow64RevertWow64FsRedirection(port::RedirectionCookie cookie) override {
    return m_.Wow64RevertWow64FsRedirection(cookie);
  }
  Result<std::u16string> GetModuleFileNameW() override { return m_.GetModuleFileNameW(); }
  std::u16string GetRuntimeProgramPath() override { return m_.GetRuntimeProgramPath(); }
  std::u16string GetCommandLineW() override { return m_.GetCommandLineW(); }
  Result<port::FixedFileVersion> GetFixedFileVersion(const std::u16string& path) override {
    return m_.GetFixedFileVersion(path);
  }
  Result<std::u16string> GetEnvironmentVariableW(const std::u16string& name) override {
    return m_.GetEnvironmentVariableW(name);
  }
  Status SetEnvironmentVariableW(const std::u16string& name, const std::u16string& value) override {
    return m_.SetEnvironmentVariableW(name, value);
  }
  Status SetCurrentDirectoryW(const std::u16string& path) override {
    return m_.SetCurrentDirectoryW(path);
  }
  std::u16string GetCurrentDirectoryW() override { return m_.GetCurrentDirectoryW(); }
  std::uint32_t GetACP() override { return m_.GetACP(); }
  Result<std::string> WideCharToMultiByte(std::uint32_t codePage,
                                          const std::u16string& text) override {
    return m_.WideCharToMultiByte(codePage, text);
  }
  Result<std::u16string> MultiByteToWideChar(std::uint32_t codePage,
                                             const std::string& bytes) override {
    return m_.MultiByteToWideChar(codePage, bytes);
  }
  std::uint16_t GetSystemDefaultLangID() override { return m_.GetSystemDefaultLangID(); }
  std::uint16_t GetUserDefaultUILanguage() override { return m_.GetUserDefaultUILanguage(); }
  Result<std::uint32_t> RtlGenRandom() override { return m_.RtlGenRandom(); }
  Status CloseHandle(Handle handle) override { return m_.CloseHandle(handle); }
  // The checker never ends a session.
  Status ExitWindowsEx(std::uint32_t, std::uint32_t) override {
    // Refused with an access-denied failure, so a request to log off or restart never reaches the
    // machine.
    return Status::Failure(winerr::kAccessDenied);
  }
  // The exit code travels inside ReaderEnded, so the checker unwinds back to its catch instead of
  // ending the process.
  [[noreturn]] void ExitProcess(std::uint32_t exitCode) override { throw ReaderEnded{exitCode}; }

 private:
  port::System& m_;
};

// Dialogs measured at 96 dots per inch and never shown: a modal dialog returns at once, as if
// closed from outside, without calling its handler.
class CheckerPort::HiddenDialogs final : public port::Dialogs {
 public:
  // A fixed 96 makes every layout measurement independent of the machine's display.
  int GetScreenDpi() override { return 96; }
  // The face asked for is reported as the one realized, since no font is ever created.
  Result<std::u16string> GetRealizedFaceName(const port::FontSpec& font) override {
    return Result<std::u16string>::Success(font.face);
  }
  // Wrapped text always measures 0 in height, because nothing is drawn.
  Result<int> MeasureWrappedText(const port::FontSpec&, const std::u16string&, int) override {
    return Result<int>::Success(0);
  }
  // Reports success without calling the handler, so the caller goes on as if the dialog had
  // closed.
  Status RunModalDialog(const port::DialogSpec&, const port::DialogHandler&) override {
    return Status::Success();
  }
  // With no window, every control call fails with an invalid window handle.
  Status SetControlText(int, const std::u16string&) override { return NoDialog(); }
  Status ShowControl(int, bool) override { return NoDialog(); }
  Status SetProgressBar(int, int, int) override { return NoDialog(); }
  Status ShowDialogWindow(bool) override { return NoDialog(); }
  Status ShowWaitCursor(bool) override { return Status::Success(); }

 private:
  static Status NoDialog() { return Status::Failure(winerr::kInvalidWindowHandle); }
};

// Every member of the Port is taken from the machine except the System and Dialogs. The aggregate
// lists the members in the order Port declares them.
CheckerPort::CheckerPort(Port& machine)
    : system_(std::make_unique<EndlessSystem>(machine.system)),
      dialogs_(std::make_unique<HiddenDialogs>()),
      port_(std::make_unique<Port>(Port{
          *system_, machine.clock, machine.sync, machine.ui, machine.registry, machine.security,
          machine.files, machine.resources, *dialogs_, machine.folders, machine.processes,
          machine.accounts, machine.programs, machine.libraries, machine.fonts, machine.network,
          machine.restartManager, machine.tasks, machine.policy})) {}

CheckerPort::~CheckerPort() = default;

}  // namespace qoz::checker
