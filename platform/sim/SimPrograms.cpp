#include "platform/sim/SimPrograms.h"

#include "platform/sim/SimMachine.h"
#include "platform/sim/SimProcess.h"

namespace qoz::sim {

// Starting programs follows with the program launcher.
Result<port::StartedProcess> SimPrograms::CreateProcessW(const port::ProcessStart&) {
  return Result<port::StartedProcess>::Failure(winerr::kCallNotImplemented);
}

Result<port::StartedProcess> SimPrograms::CreateProcessWithTokenW(Handle,
                                                                  const port::ProcessStart&) {
  return Result<port::StartedProcess>::Failure(winerr::kCallNotImplemented);
}

Result<Handle> SimPrograms::ShellExecuteExW(const port::ShellExecution&) {
  return Result<Handle>::Failure(winerr::kCallNotImplemented);
}

std::uintptr_t SimPrograms::ShellExecuteW(const std::u16string&, const std::u16string&,
                                          const std::u16string&, const std::u16string&, int) {
  return 0;
}

std::uint32_t SimPrograms::WaitForSingleObject(Handle, std::uint32_t) { return port::kWaitFailed; }

Result<std::uint32_t> SimPrograms::GetExitCodeProcess(Handle) {
  return Result<std::uint32_t>::Failure(winerr::kCallNotImplemented);
}

std::uintptr_t SimPrograms::SHGetFileInfoExeType(const std::u16string&) { return 0; }

}  // namespace qoz::sim
