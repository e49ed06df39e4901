// The simulated process's port::Processes: the machine's process table seen from one process.
#pragma once

#include "platform/Processes.h"

namespace qoz::sim {

class SimProcess;

// Each call answers from the caller's view: OpenProcess grants access by account and
// SeDebugPrivilege, and the psapi calls fail with partial copy for System, ended processes, or
// 64-bit targets read from 32 bits.
class SimProcesses final : public port::Processes {
 public:
  // The reference is kept, so the process must outlive this object.
  explicit SimProcesses(SimProcess& process) : process_(process) {}

  std::uint32_t GetCurrentProcessId() override;
  Result<Handle> OpenProcess(std::uint32_t access, std::uint32_t processId) override;
  Result<std::uint32_t> ProcessIdToSessionId(std::uint32_t processId) override;
  std::uint32_t WTSGetActiveConsoleSessionId() override;
  // bufferBytes cuts the list to whole IDs; 10 bytes hold two, idle and System.
  Result<std::vector<std::uint32_t>> EnumProcesses(std::uint32_t bufferBytes) override;
  Result<std::vector<port::ModuleHandle>> EnumProcessModules(Handle process) override;
  Result<std::u16string> GetModuleFileNameExW(Handle process, port::ModuleHandle module) override;
  Result<std::vector<port::ProcessEntry>> SnapshotProcesses() override;
  Result<std::u16string> SnapshotFirstModulePath(std::uint32_t processId) override;
  Result<std::u16string> QueryFullProcessImageNameW(Handle process) override;
  // Ending the caller's own process throws SimProcessExit instead of returning.
  Status TerminateProcess(Handle process, std::uint32_t exitCode) override;

 private:
  SimProcess& process_;
};

}  // namespace qoz::sim
