#include "platform/sim/SimProcesses.h"

#include "platform/sim/SimMachine.h"
#include "platform/sim/SimProcess.h"

namespace qoz::sim {

Result<Handle> SimProcesses::OpenProcess(std::uint32_t access, std::uint32_t processId) {
  SimMachine& machine = process_.machine();
  if (const auto error = machine.Faults().Take("OpenProcess"))
    return Result<Handle>::Failure(*error);
  SimProcess* target = machine.FindProcess(processId);
  if (target == nullptr || !target->running())
    return Result<Handle>::Failure(winerr::kInvalidParameter);
  auto object = std::make_shared<SimProcessObject>();
  object->pid = processId;
  object->access = access;
  return Result<Handle>::Success(process_.AddHandle(object));
}

Result<std::uint32_t> SimProcesses::ProcessIdToSessionId(std::uint32_t processId) {
  SimMachine& machine = process_.machine();
  if (const auto error = machine.Faults().Take("ProcessIdToSessionId"))
    return Result<std::uint32_t>::Failure(*error);
  SimProcess* target = machine.FindProcess(processId);
  if (target == nullptr || !target->running())
    return Result<std::uint32_t>::Failure(winerr::kInvalidParameter);
  return Result<std::uint32_t>::Success(target->sessionId);
}

std::uint32_t SimProcesses::WTSGetActiveConsoleSessionId() {
  return process_.machine().consoleSessionId;
}

// The listing and termination calls follow with the process list.
Result<std::vector<std::uint32_t>> SimProcesses::EnumProcesses(std::uint32_t) {
  return Result<std::vector<std::uint32_t>>::Failure(winerr::kCallNotImplemented);
}

Result<std::vector<port::ModuleHandle>> SimProcesses::EnumProcessModules(Handle) {
  return Result<std::vector<port::ModuleHandle>>::Failure(winerr::kCallNotImplemented);
}

Result<std::u16string> SimProcesses::GetModuleFileNameExW(Handle, port::ModuleHandle) {
  return Result<std::u16string>::Failure(winerr::kCallNotImplemented);
}

Result<std::vector<port::ProcessEntry>> SimProcesses::SnapshotProcesses() {
  return Result<std::vector<port::ProcessEntry>>::Failure(winerr::kCallNotImplemented);
}

Result<std::u16string> SimProcesses::SnapshotFirstModulePath(std::uint32_t) {
  return Result<std::u16string>::Failure(winerr::kCallNotImplemented);
}

Result<std::u16string> SimProcesses::QueryFullProcessImageNameW(Handle) {
  return Result<std::u16string>::Failure(winerr::kCallNotImplemented);
}

Status SimProcesses::TerminateProcess(Handle, std::uint32_t) {
  return Status::Failure(winerr::kCallNotImplemented);
}

}  // namespace qoz::sim
