#include "platform/win32/Win32Processes.h"

#include "platform/win32/WindowsHeaders.h"

namespace qoz::win32 {

Result<Handle> Win32Processes::OpenProcess(std::uint32_t access, std::uint32_t processId) {
  HANDLE process = ::OpenProcess(access, FALSE, processId);
  if (process == nullptr) return Result<Handle>::Failure(::GetLastError());
  return Result<Handle>::Success(reinterpret_cast<Handle>(process));
}

Result<std::uint32_t> Win32Processes::ProcessIdToSessionId(std::uint32_t processId) {
  DWORD session = 0;
  if (!::ProcessIdToSessionId(processId, &session))
    return Result<std::uint32_t>::Failure(::GetLastError());
  return Result<std::uint32_t>::Success(session);
}

std::uint32_t Win32Processes::WTSGetActiveConsoleSessionId() {
  return ::WTSGetActiveConsoleSessionId();
}

// The listing and termination calls follow with the process list.
Result<std::vector<std::uint32_t>> Win32Processes::EnumProcesses(std::uint32_t) {
  return Result<std::vector<std::uint32_t>>::Failure(ERROR_CALL_NOT_IMPLEMENTED);
}

Result<std::vector<port::ModuleHandle>> Win32Processes::EnumProcessModules(Handle) {
  return Result<std::vector<port::ModuleHandle>>::Failure(ERROR_CALL_NOT_IMPLEMENTED);
}

Result<std::u16string> Win32Processes::GetModuleFileNameExW(Handle, port::ModuleHandle) {
  return Result<std::u16string>::Failure(ERROR_CALL_NOT_IMPLEMENTED);
}

Result<std::vector<port::ProcessEntry>> Win32Processes::SnapshotProcesses() {
  return Result<std::vector<port::ProcessEntry>>::Failure(ERROR_CALL_NOT_IMPLEMENTED);
}

Result<std::u16string> Win32Processes::SnapshotFirstModulePath(std::uint32_t) {
  return Result<std::u16string>::Failure(ERROR_CALL_NOT_IMPLEMENTED);
}

Result<std::u16string> Win32Processes::QueryFullProcessImageNameW(Handle) {
  return Result<std::u16string>::Failure(ERROR_CALL_NOT_IMPLEMENTED);
}

Status Win32Processes::TerminateProcess(Handle, std::uint32_t) {
  return Status::Failure(ERROR_CALL_NOT_IMPLEMENTED);
}

}  // namespace qoz::win32
