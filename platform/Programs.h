// The port's ways of starting programs and waiting for them: CreateProcessW, the shell's
// ShellExecuteExW and ShellExecuteW, CreateProcessWithTokenW, the wait on a process and its
// exit code, and the shell's executable-type test. Process handles are closed with
// System::CloseHandle.
#pragma once

#include <cstdint>
#include <string>

#include "platform/UserInterface.h"
#include "platform/WinTypes.h"

namespace qoz::port {

// What WaitForSingleObject returns.
inline constexpr std::uint32_t kWaitObject0 = 0x00000000;
inline constexpr std::uint32_t kWaitAbandoned = 0x00000080;
inline constexpr std::uint32_t kWaitTimeout = 0x00000102;
inline constexpr std::uint32_t kWaitFailed = 0xFFFFFFFF;

// GetExitCodeProcess's code for a process that still runs.
inline constexpr std::uint32_t kStillActive = 259;

// What CreateProcessW and CreateProcessWithTokenW are given besides the command line.
// STARTUPINFOW carries STARTF_USESHOWWINDOW and wShowWindow only when showWindow is set.
struct ProcessStart {
  std::u16string commandLine;    // lpCommandLine; lpApplicationName is always NULL
  std::u16string workingFolder;  // lpCurrentDirectory; empty: NULL, the caller's own
  bool useShowWindow = false;    // STARTF_USESHOWWINDOW
  int showWindow = kSwShowNormal;
};

// The process CreateProcessW (or CreateProcessWithTokenW) started. The thread handle is
// closed by the port.
struct StartedProcess {
  Handle process = 0;
  std::uint32_t processId = 0;
};

// What ShellExecuteExW is given: SHELLEXECUTEINFOW with SEE_MASK_NOCLOSEPROCESS and
// SEE_MASK_FLAG_NO_UI (a failure is reported to the caller, never shown by the shell).
struct ShellExecution {
  WindowHandle owner = 0;     // hwnd
  std::u16string verb;        // lpVerb: "open", "runas"
  std::u16string file;        // lpFile
  std::u16string parameters;  // lpParameters; empty: NULL
  std::u16string directory;   // lpDirectory; empty: NULL
  int show = kSwShowNormal;   // nShow
};

class Programs {
 public:
  virtual ~Programs() = default;

  // CreateProcessW with no application name, no handle inheritance, creation flags 0 and the
  // caller's environment. The command line is passed as it stands; no shell reads it.
  // ERROR_FILE_NOT_FOUND when the program named first is missing (its folder too),
  // ERROR_DIRECTORY (267) for a working folder that is no folder, ERROR_BAD_EXE_FORMAT (193)
  // for a file that is no program.
  virtual Result<StartedProcess> CreateProcessW(const ProcessStart& start) = 0;

  // CreateProcessWithTokenW(token, no logon flags, no application name, the command line,
  // creation flags 0, no environment block): the program runs as the token's user, with that
  // user's environment. Fails as CreateProcessW does, and with ERROR_PRIVILEGE_NOT_HELD (1314)
  // for a caller without the impersonation privilege, ERROR_PROC_NOT_FOUND before Vista.
  virtual Result<StartedProcess> CreateProcessWithTokenW(Handle token,
                                                         const ProcessStart& start) = 0;

  // ShellExecuteExW: the process handle (hProcess), 0 when the shell started no new process
  // (a document handed to a running program). ERROR_FILE_NOT_FOUND for a missing
  // program, ERROR_NO_ASSOCIATION (1155) for a document no program opens,
  // ERROR_CANCELLED (1223) when the user declined the elevation prompt of "runas".
  virtual Result<Handle> ShellExecuteExW(const ShellExecution& execution) = 0;

  // ShellExecuteW(NULL, verb, file, parameters, directory, show): the instance value it
  // returns; values of 32 and below are its error codes.
  virtual std::uintptr_t ShellExecuteW(const std::u16string& verb, const std::u16string& file,
                                       const std::u16string& parameters,
                                       const std::u16string& directory, int show) = 0;

  // WaitForSingleObject on a process handle: kWaitObject0 when it has ended, kWaitTimeout
  // when it still runs after `milliseconds`, kWaitFailed for a bad handle.
  virtual std::uint32_t WaitForSingleObject(Handle process, std::uint32_t milliseconds) = 0;

  // GetExitCodeProcess: the exit code, or kStillActive while the process runs.
  virtual Result<std::uint32_t> GetExitCodeProcess(Handle process) = 0;

  // SHGetFileInfoW(path, 0, NULL, 0, SHGFI_EXETYPE): 0 for a file that is no executable or
  // cannot be read; "PE" (0x4550) in the low word for a console program, "MZ" (0x5A4D) for an
  // MS-DOS program or batch file, "PE" or "NE" with the Windows version in the high word for a
  // windowed program.
  virtual std::uintptr_t SHGetFileInfoExeType(const std::u16string& path) = 0;

  // FindExecutableW(file, NULL, buffer of 260 characters): the program that opens the file,
  // up to its first NUL. Fails with FindExecutableW's answer (32 or less) when there is none.
  virtual Result<std::u16string> FindExecutableW(const std::u16string& file) = 0;
};

}  // namespace qoz::port
