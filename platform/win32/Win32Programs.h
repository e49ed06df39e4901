// port::Programs over the Windows API.
#pragma once

#include "platform/Programs.h"

namespace qoz::win32 {

// Launch methods hand process handles to the caller, who closes them. CreateProcessWithTokenW
// fails with ERROR_PROC_NOT_FOUND where advapi32 lacks it.
class Win32Programs final : public port::Programs {
 public:
  Result<port::StartedProcess> CreateProcessW(const port::ProcessStart& start) override;
  Result<port::StartedProcess> CreateProcessWithTokenW(Handle token,
                                                       const port::ProcessStart& start) override;
  Result<Handle> ShellExecuteExW(const port::ShellExecution& execution) override;
  // Returns the shell's raw value instead of a Result; only values above 32 mean success.
  std::uintptr_t ShellExecuteW(const std::u16string& verb, const std::u16string& file,
                               const std::u16string& parameters, const std::u16string& directory,
                               int show) override;
  std::uint32_t WaitForSingleObject(Handle process, std::uint32_t milliseconds) override;
  Result<std::uint32_t> GetExitCodeProcess(Handle process) override;
  // Returns SHGetFileInfoW's raw value for SHGFI_EXETYPE, which is zero for a file that is not an
  // executable.
  std::uintptr_t SHGetFileInfoExeType(const std::u16string& path) override;
  Result<std::u16string> FindExecutableW(const std::u16string& file) override;
};

}  // namespace qoz::win32
