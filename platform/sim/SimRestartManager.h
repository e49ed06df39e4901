// The simulated process's port::RestartManager: sessions of the machine's Restart Manager
// (SimMachine::restartManager) over the simulated processes and the files they hold.
//
// - The library exists from Windows Vista on; before, every call fails with
//   ERROR_MOD_NOT_FOUND, as loading rstrtmgr.dll does there.
// - A process uses a registered file when it runs it (its image), has it loaded (a module) or
//   has a handle open on it. Files are matched by the file itself, as the service sees the
//   machine (no redirection of the caller applies).
// - The affected applications come in the machine's process order: a service (serviceName),
//   an application with a window on the desktop, or another one (RmUnknownApp). A reboot reason
//   stands for a process that is the caller itself (DetectedSelf), critical, in another session
//   than the caller (an application; services run in session 0), or of another account while
//   the caller is not elevated (PermissionDenied).
// - RmShutdown does nothing (ERROR_FAIL_NOACTION_REBOOT) while a reboot reason stands.
//   Otherwise services and windowed applications are asked to close and answer as their
//   SimCloseAnswer says; other applications are never asked. Without kRmForceShutdown those
//   that stay make the call fail with ERROR_FAIL_SHUTDOWN; with it they are ended, after the
//   hung-application timeout (HungAppTimeout, 5 seconds by default) when one did not answer.
//   A program that closes ends with exit code 0; one that is ended, with the end-of-session
//   status (SimMachine::kEndedByShutdown).
#pragma once

#include <cstdint>

#include "platform/RestartManager.h"

namespace qoz::sim {

class SimProcess;

class SimRestartManager final : public port::RestartManager {
 public:
  static constexpr std::uint64_t kHungAppTimeoutMs = 5000;

  explicit SimRestartManager(SimProcess& process) : process_(process) {}

  Result<port::RmSession> RmStartSession(std::uint32_t flags) override;
  Status RmRegisterResources(std::uint32_t session,
                             const std::vector<std::u16string>& files) override;
  port::RmList RmGetList(std::uint32_t session, std::uint32_t capacity) override;
  Status RmShutdown(std::uint32_t session, std::uint32_t flags) override;
  Status RmEndSession(std::uint32_t session) override;

 private:
  SimProcess& process_;
};

}  // namespace qoz::sim
