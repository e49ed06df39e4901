// The port's view of the Windows Restart Manager (Windows Vista on): a session that files are
// registered with, the list of the applications and services that use them, and their shutdown.
// Each method is one call of rstrtmgr.dll and answers with that call's own result code, which is
// the Windows error code; where the library or its function is missing (before Vista) every call
// fails with ERROR_MOD_NOT_FOUND or ERROR_PROC_NOT_FOUND.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/WinTypes.h"

namespace qoz::port {

// Result codes of the Restart Manager calls besides the common ones of WinTypes.h.
namespace rmerr {
inline constexpr std::uint32_t kMoreData = 234;            // ERROR_MORE_DATA
inline constexpr std::uint32_t kFailNoActionReboot = 350;  // ERROR_FAIL_NOACTION_REBOOT
inline constexpr std::uint32_t kFailShutdown = 351;        // ERROR_FAIL_SHUTDOWN
inline constexpr std::uint32_t kMaxSessionsReached = 353;  // ERROR_MAX_SESSIONS_REACHED
}  // namespace rmerr

// RmShutdown's action flag: applications and services that do not close when asked are ended.
inline constexpr std::uint32_t kRmForceShutdown = 0x1;

// The characters of a session key without its NUL (CCH_RM_SESSION_KEY).
inline constexpr std::size_t kRmSessionKeyLength = 32;

// RM_APP_TYPE.
inline constexpr std::uint32_t kRmUnknownApp = 0;
inline constexpr std::uint32_t kRmMainWindow = 1;
inline constexpr std::uint32_t kRmOtherWindow = 2;
inline constexpr std::uint32_t kRmService = 3;
inline constexpr std::uint32_t kRmExplorer = 4;
inline constexpr std::uint32_t kRmConsole = 5;
inline constexpr std::uint32_t kRmCritical = 1000;

// RM_REBOOT_REASON flags: why an application cannot be shut down without a restart.
inline constexpr std::uint32_t kRmRebootReasonNone = 0x0;
inline constexpr std::uint32_t kRmRebootReasonPermissionDenied = 0x1;
inline constexpr std::uint32_t kRmRebootReasonSessionMismatch = 0x2;
inline constexpr std::uint32_t kRmRebootReasonCriticalProcess = 0x4;
inline constexpr std::uint32_t kRmRebootReasonCriticalService = 0x8;
inline constexpr std::uint32_t kRmRebootReasonDetectedSelf = 0x10;

// RM_APP_STATUS: the application runs.
inline constexpr std::uint32_t kRmStatusRunning = 0x1;

// A session RmStartSession began.
struct RmSession {
  std::uint32_t handle = 0;
  std::u16string key;  // strSessionKey up to its first NUL
};

// One RM_PROCESS_INFO (the process's start time is left out: nothing here reads it).
struct RmProcessInfo {
  std::uint32_t processId = 0;
  std::u16string appName;           // strAppName
  std::u16string serviceShortName;  // strServiceShortName; empty for an application
  std::uint32_t applicationType = kRmUnknownApp;
  std::uint32_t appStatus = 0;
  std::uint32_t sessionId = 0;  // TSSessionId
  bool restartable = false;
};

// What RmGetList answers. With result 0, `processes` holds the affected applications; with
// ERROR_MORE_DATA it is empty and `needed` says how many entries are wanted. `needed` and
// `rebootReasons` are valid for both.
struct [[nodiscard]] RmList {
  std::uint32_t result = winerr::kSuccess;
  std::uint32_t needed = 0;         // pnProcInfoNeeded
  std::uint32_t rebootReasons = 0;  // RM_REBOOT_REASON flags
  std::vector<RmProcessInfo> processes;
};

class RestartManager {
 public:
  virtual ~RestartManager() = default;

  // RmStartSession(&handle, flags, key buffer of 255 characters).
  // ERROR_MAX_SESSIONS_REACHED when the machine runs 64 sessions already.
  virtual Result<RmSession> RmStartSession(std::uint32_t flags) = 0;

  // RmRegisterResources(session, files, no processes, no services). Files that do not exist
  // are accepted. ERROR_INVALID_HANDLE for a session that is not open.
  virtual Status RmRegisterResources(std::uint32_t session,
                                     const std::vector<std::u16string>& files) = 0;

  // RmGetList(session, &needed, &count, array of `capacity` entries, &reasons): the
  // applications and services that use the registered files. ERROR_MORE_DATA when more than
  // `capacity` are affected (a list may grow between two calls as programs start).
  virtual RmList RmGetList(std::uint32_t session, std::uint32_t capacity) = 0;

  // RmShutdown(session, flags, no callback): asks the affected applications and services to
  // close; with kRmForceShutdown those that refuse or do not answer are ended. 0 when all went,
  // ERROR_FAIL_NOACTION_REBOOT (nothing done) when one of them cannot go without a restart,
  // ERROR_FAIL_SHUTDOWN when some did not close.
  virtual Status RmShutdown(std::uint32_t session, std::uint32_t flags) = 0;

  // RmEndSession(session). ERROR_INVALID_HANDLE for a session that is not open.
  virtual Status RmEndSession(std::uint32_t session) = 0;
};

}  // namespace qoz::port
