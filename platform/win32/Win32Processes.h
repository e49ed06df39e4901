// port::Processes over the Windows API.
#pragma once

#include "platform/Processes.h"

namespace qoz::win32 {

// Each method wraps one Windows call and reports a failure as the Windows error code. The psapi,
// Toolhelp and image-name functions are looked up at run time and fail with ERROR_PROC_NOT_FOUND
// where absent.
class Win32Processes final : public port::Processes {
 public:
  std::uint32_t GetCurrentProcessId() override;
  Result<Handle> OpenProcess(std::uint32_t access, std::uint32_t processId) override;
  Result<std::uint32_t> ProcessIdToSessionId(std::uint32_t processId) override;
  std::uint32_t WTSGetActiveConsoleSessionId() override;
  // The result is cut to bufferBytes; when it holds exactly bufferBytes / 4 ids the list may be
  // incomplete, and a larger buffer is needed.
  Result<std::vector<std::uint32_t>> EnumProcesses(std::uint32_t bufferBytes) override;
  Result<std::vector<port::ModuleHandle>> EnumProcessModules(Handle process) override;
  Result<std::u16string> GetModuleFileNameExW(Handle process, port::ModuleHandle module) override;
  Result<std::vector<port::ProcessEntry>> SnapshotProcesses() override;
  // Retries the module snapshot up to five times while it fails with ERROR_BAD_LENGTH.
  Result<std::u16string> SnapshotFirstModulePath(std::uint32_t processId) override;
  Result<std::u16string> QueryFullProcessImageNameW(Handle process) override;
  Status TerminateProcess(Handle process, std::uint32_t exitCode) override;
};

}  // namespace qoz::win32
