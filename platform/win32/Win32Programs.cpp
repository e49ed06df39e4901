#include "platform/win32/Win32Programs.h"

#include "platform/win32/WindowsHeaders.h"

namespace qoz::win32 {

// Starting programs follows with the program launcher.
Result<port::StartedProcess> Win32Programs::CreateProcessW(const port::ProcessStart&) {
  return Result<port::StartedProcess>::Failure(ERROR_CALL_NOT_IMPLEMENTED);
}

Result<port::StartedProcess> Win32Programs::CreateProcessWithTokenW(Handle,
                                                                    const port::ProcessStart&) {
  return Result<port::StartedProcess>::Failure(ERROR_CALL_NOT_IMPLEMENTED);
}

Result<Handle> Win32Programs::ShellExecuteExW(const port::ShellExecution&) {
  return Result<Handle>::Failure(ERROR_CALL_NOT_IMPLEMENTED);
}

std::uintptr_t Win32Programs::ShellExecuteW(const std::u16string&, const std::u16string&,
                                            const std::u16string&, const std::u16string&, int) {
  return 0;
}

std::uint32_t Win32Programs::WaitForSingleObject(Handle, std::uint32_t) { return WAIT_FAILED; }

Result<std::uint32_t> Win32Programs::GetExitCodeProcess(Handle) {
  return Result<std::uint32_t>::Failure(ERROR_CALL_NOT_IMPLEMENTED);
}

std::uintptr_t Win32Programs::SHGetFileInfoExeType(const std::u16string&) { return 0; }

}  // namespace qoz::win32
