#include "platform/sim/SimProcesses.h"

#include "platform/System.h"
#include "platform/sim/SimMachine.h"
#include "platform/sim/SimProcess.h"

// Who may open whom, where the machine enforces it (SimMachine::enforceProcessAccess): a
// process opens processes of its own account with any access. Processes of another account,
// and System, open with more than PROCESS_QUERY_LIMITED_INFORMATION (which exists from Vista
// on) only while the caller has SeDebugPrivilege enabled. Our program is a
// 32-bit one: on 64-bit Windows it cannot read the memory of a 64-bit process
// (`is64BitImage`), so module lists of those fail with ERROR_PARTIAL_COPY, while
// QueryFullProcessImageNameW works across bitness.

namespace qoz::sim {

namespace {

constexpr std::uint32_t kProcessAllAccess = 0x001FFFFF;
constexpr std::uint32_t kQueryAndRead = port::kProcessQueryInformation | port::kProcessVmRead;
// The module handle EnumProcessModules gives for the image, and where the other modules start.
constexpr port::ModuleHandle kImageBase = 0x00400000;
constexpr port::ModuleHandle kFirstModuleBase = 0x10000000;
constexpr port::ModuleHandle kModuleStride = 0x00010000;

bool IsNt(const SimMachine& machine) {
  return machine.VersionInfo().platformId == port::kPlatformNt;
}

bool HasToolhelp(const SimMachine& machine) {
  return !IsNt(machine) || machine.VersionInfo().majorVersion >= 5;
}

std::u16string FileNameOf(const std::u16string& path) {
  const auto separator = path.rfind(u'\\');
  return separator == std::u16string::npos ? path : path.substr(separator + 1);
}

// Whether the caller may open the target (null: System) with any access.
bool MayOpenFully(SimProcess& caller, const SimProcess* target) {
  if (!caller.machine().enforceProcessAccess) return true;
  if (caller.enabledPrivileges.count("SeDebugPrivilege") != 0) return true;
  return target != nullptr && target->userSid == caller.userSid;
}

// A 32-bit caller reading the memory of a 64-bit process.
bool CrossesBitness(const SimProcess& caller, const SimProcess& target) {
  return !caller.is64BitImage && target.is64BitImage;
}

const SimProcessObject* ProcessHandle(const SimProcess& caller, Handle handle) {
  return dynamic_cast<const SimProcessObject*>(caller.Object(handle).get());
}

// The process a process handle refers to; null for System.
SimProcess* TargetOf(SimMachine& machine, const SimProcessObject& object) {
  if (object.process != nullptr) return object.process;
  return object.pid == SimMachine::kSystemPid ? nullptr : machine.FindProcess(object.pid);
}

// The process whose memory a psapi call reads through the handle: the call's failure when the
// handle lacks PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, or the process has no user-mode
// memory to read (System, an ended process, a 64-bit one read from 32 bits).
Result<const SimProcess*> ReadableTarget(SimProcess& caller, Handle handle, SimCall call) {
  using R = Result<const SimProcess*>;
  SimMachine& machine = caller.machine();
  if (!IsNt(machine)) return R::Failure(winerr::kProcNotFound);
  if (const auto error = machine.Faults().Take(call)) return R::Failure(*error);
  const SimProcessObject* object = ProcessHandle(caller, handle);
  if (object == nullptr) return R::Failure(winerr::kInvalidHandle);
  if ((object->access & kQueryAndRead) != kQueryAndRead) return R::Failure(winerr::kAccessDenied);
  const SimProcess* target = TargetOf(machine, *object);
  if (target == nullptr || !target->running() || CrossesBitness(caller, *target))
    return R::Failure(winerr::kPartialCopy);
  return R::Success(target);
}

}  // namespace

std::uint32_t SimProcesses::GetCurrentProcessId() { return process_.pid(); }

Result<Handle> SimProcesses::OpenProcess(std::uint32_t access, std::uint32_t processId) {
  SimMachine& machine = process_.machine();
  if (const auto error = machine.Faults().Take(SimCall::OpenProcess))
    return Result<Handle>::Failure(*error);
  if (processId == SimMachine::kIdlePid) return Result<Handle>::Failure(winerr::kInvalidParameter);
  SimProcess* target = nullptr;
  if (processId != SimMachine::kSystemPid) {
    target = machine.FindProcess(processId);
    if (target == nullptr || !target->running())
      return Result<Handle>::Failure(winerr::kInvalidParameter);
  }
  std::uint32_t granted = 0;
  if (MayOpenFully(process_, target))
    granted = kProcessAllAccess | port::kProcessQueryLimitedInformation;
  else if (machine.IsAtLeast(6, 0))
    granted = port::kProcessQueryLimitedInformation | port::kSynchronize;
  std::uint32_t given = access;
  if ((access & port::kMaximumAllowed) != 0) {
    if (granted == 0) return Result<Handle>::Failure(winerr::kAccessDenied);
    given = granted;
  } else if ((access & ~granted) != 0) {
    return Result<Handle>::Failure(winerr::kAccessDenied);
  }
  auto object = std::make_shared<SimProcessObject>();
  object->pid = processId;
  object->access = given;
  object->process = target;
  return Result<Handle>::Success(process_.AddHandle(object));
}

Result<std::uint32_t> SimProcesses::ProcessIdToSessionId(std::uint32_t processId) {
  SimMachine& machine = process_.machine();
  if (const auto error = machine.Faults().Take(SimCall::ProcessIdToSessionId))
    return Result<std::uint32_t>::Failure(*error);
  // The idle process and System run in session 0.
  if (processId == SimMachine::kIdlePid || processId == SimMachine::kSystemPid)
    return Result<std::uint32_t>::Success(0);
  SimProcess* target = machine.FindProcess(processId);
  if (target == nullptr || !target->running())
    return Result<std::uint32_t>::Failure(winerr::kInvalidParameter);
  return Result<std::uint32_t>::Success(target->sessionId);
}

std::uint32_t SimProcesses::WTSGetActiveConsoleSessionId() {
  return process_.machine().consoleSessionId;
}

Result<std::vector<std::uint32_t>> SimProcesses::EnumProcesses(std::uint32_t bufferBytes) {
  SimMachine& machine = process_.machine();
  if (!IsNt(machine)) return Result<std::vector<std::uint32_t>>::Failure(winerr::kProcNotFound);
  if (const auto error = machine.Faults().Take(SimCall::EnumProcesses))
    return Result<std::vector<std::uint32_t>>::Failure(*error);
  std::vector<std::uint32_t> ids{SimMachine::kIdlePid, SimMachine::kSystemPid};
  for (const auto& process : machine.Processes())
    if (process->running()) ids.push_back(process->pid());
  const std::size_t fits = bufferBytes / sizeof(std::uint32_t);
  if (ids.size() > fits) ids.resize(fits);
  return Result<std::vector<std::uint32_t>>::Success(std::move(ids));
}

Result<std::vector<port::ModuleHandle>> SimProcesses::EnumProcessModules(Handle process) {
  using R = Result<std::vector<port::ModuleHandle>>;
  const auto readable = ReadableTarget(process_, process, SimCall::EnumProcessModules);
  if (!readable.ok()) return R::Failure(readable.error);
  const SimProcess* target = readable.value;
  std::vector<port::ModuleHandle> modules{kImageBase};
  for (std::size_t i = 0; i < target->modules.size(); ++i)
    modules.push_back(kFirstModuleBase + i * kModuleStride);
  return R::Success(std::move(modules));
}

Result<std::u16string> SimProcesses::GetModuleFileNameExW(Handle process,
                                                          port::ModuleHandle module) {
  using R = Result<std::u16string>;
  const auto readable = ReadableTarget(process_, process, SimCall::GetModuleFileNameExW);
  if (!readable.ok()) return R::Failure(readable.error);
  const SimProcess* target = readable.value;
  // A null module stands for the image, as on Windows.
  if (module == 0 || module == kImageBase) return R::Success(target->imagePath);
  if (module >= kFirstModuleBase && (module - kFirstModuleBase) % kModuleStride == 0) {
    const std::size_t index = (module - kFirstModuleBase) / kModuleStride;
    if (index < target->modules.size()) return R::Success(target->modules[index]);
  }
  return R::Failure(winerr::kInvalidHandle);
}

Result<std::vector<port::ProcessEntry>> SimProcesses::SnapshotProcesses() {
  using R = Result<std::vector<port::ProcessEntry>>;
  SimMachine& machine = process_.machine();
  if (!HasToolhelp(machine)) return R::Failure(winerr::kProcNotFound);
  if (const auto error = machine.Faults().Take(SimCall::CreateToolhelp32Snapshot))
    return R::Failure(*error);
  std::vector<port::ProcessEntry> entries;
  if (IsNt(machine)) {
    entries.push_back({SimMachine::kIdlePid, u"[System Process]", 0});
    entries.push_back({SimMachine::kSystemPid, u"System", SimMachine::kIdlePid});
  }
  for (const auto& process : machine.Processes())
    if (process->running())
      entries.push_back({process->pid(), FileNameOf(process->imagePath), process->parentPid});
  return R::Success(std::move(entries));
}

Result<std::u16string> SimProcesses::SnapshotFirstModulePath(std::uint32_t processId) {
  using R = Result<std::u16string>;
  SimMachine& machine = process_.machine();
  if (!HasToolhelp(machine)) return R::Failure(winerr::kProcNotFound);
  if (const auto error = machine.Faults().Take(SimCall::Module32FirstW)) return R::Failure(*error);
  // ID 0 asks for the caller's own modules.
  const SimProcess* target = processId == SimMachine::kIdlePid ? &process_ : nullptr;
  if (processId == SimMachine::kSystemPid) return R::Failure(winerr::kAccessDenied);
  if (target == nullptr) {
    target = machine.FindProcess(processId);
    if (target == nullptr || !target->running()) return R::Failure(winerr::kInvalidParameter);
  }
  if (!MayOpenFully(process_, target)) return R::Failure(winerr::kAccessDenied);
  if (CrossesBitness(process_, *target)) return R::Failure(winerr::kPartialCopy);
  return R::Success(target->imagePath);
}

Result<std::u16string> SimProcesses::QueryFullProcessImageNameW(Handle process) {
  using R = Result<std::u16string>;
  SimMachine& machine = process_.machine();
  if (!IsNt(machine) || !machine.IsAtLeast(6, 0)) return R::Failure(winerr::kProcNotFound);
  if (const auto error = machine.Faults().Take(SimCall::QueryFullProcessImageNameW))
    return R::Failure(*error);
  const SimProcessObject* object = ProcessHandle(process_, process);
  if (object == nullptr) return R::Failure(winerr::kInvalidHandle);
  constexpr std::uint32_t kQuery =
      port::kProcessQueryInformation | port::kProcessQueryLimitedInformation;
  if ((object->access & kQuery) == 0) return R::Failure(winerr::kAccessDenied);
  const SimProcess* target = TargetOf(machine, *object);
  // System has no image file; an ended process keeps its image name while handles remain.
  if (target == nullptr) return R::Failure(winerr::kGenFailure);
  return R::Success(target->imagePath);
}

Status SimProcesses::TerminateProcess(Handle process, std::uint32_t exitCode) {
  SimMachine& machine = process_.machine();
  if (const auto error = machine.Faults().Take(SimCall::TerminateProcess))
    return Status::Failure(*error);
  const SimProcessObject* object = ProcessHandle(process_, process);
  if (object == nullptr) return Status::Failure(winerr::kInvalidHandle);
  if ((object->access & port::kProcessTerminate) == 0)
    return Status::Failure(winerr::kAccessDenied);
  SimProcess* target = TargetOf(machine, *object);
  if (target == nullptr || !target->running() || target->refusesTermination)
    return Status::Failure(winerr::kAccessDenied);
  // Ending itself never returns, as ExitProcess.
  if (target == &process_) throw SimProcessExit{exitCode};
  target->Terminate(exitCode);
  return Status::Success();
}

}  // namespace qoz::sim
