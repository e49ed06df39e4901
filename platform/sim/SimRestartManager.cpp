/*
 * Implements the Restart Manager calls for one simulated process over the machine-wide state in
 * SimMachine::restartManager. Every call first checks the Windows version and then takes a fault
 * queued for it. Calls that take a handle then resolve it, and only the process that started that
 * session may use it. RmRegisterResources stores file nodes. RmGetList and RmShutdown each rebuild
 * the affected list through AffectedBy from the processes running at that moment, so a process
 * that starts or ends between calls changes the answer.
 */
#include "platform/sim/SimRestartManager.h"

#include <algorithm>

#include "platform/sim/SimMachine.h"
#include "platform/sim/SimProcess.h"

namespace qoz::sim {
namespace {

using Session = SimMachine::RestartManagerSession;

// The library exists from version 6.0 on; on an earlier version every call fails with the
// module-not-found error.
bool HasLibrary(const SimMachine& machine) { return machine.IsAtLeast(6, 0); }

// The caller's open session with that handle, or null.
Session* SessionOf(SimProcess& caller, std::uint32_t handle) {
  // A session owned by another process is reported exactly like an unknown handle.
  auto& sessions = caller.machine().restartManager.sessions;
  const auto found = sessions.find(handle);
  if (found == sessions.end() || found->second.ownerPid != caller.pid()) return nullptr;
  return &found->second;
}

// Matching goes by the node that Find returns, not by the path text; a path that Find cannot
// resolve never matches.
bool IsRegistered(SimMachine& machine, const Session& session, const std::u16string& path) {
  const SimNode* node = machine.Files().Find(path);
  return node != nullptr && session.files.count(node) != 0;
}

bool UsesRegisteredFile(SimMachine& machine, const Session& session, const SimProcess& process) {
  if (IsRegistered(machine, session, process.imagePath)) return true;
  for (const std::u16string& module : process.modules)
    if (IsRegistered(machine, session, module)) return true;
  // Open handles count as well; a handle whose object yields no file node is skipped.
  for (const auto& [handle, object] : process.Handles()) {
    const SimNode* node = OpenedFileNode(*object);
    if (node != nullptr && session.files.count(node) != 0) return true;
  }
  return false;
}

// The first window of the process in the desktop's map order stands for it; null when it has none.
const SimWindow* WindowOf(SimMachine& machine, std::uint32_t pid) {
  for (const auto& [handle, window] : machine.Desktop().windows)
    if (window.pid == pid) return &window;
  return nullptr;
}

// "C:\Apps\tool.exe" gives "tool.exe"; a path without a backslash is returned whole.
std::u16string FileNameOf(const std::u16string& path) {
  const auto separator = path.rfind(u'\\');
  return separator == std::u16string::npos ? path : path.substr(separator + 1);
}

// One affected process and what the list says of it.
struct Affected {
  // The process itself, which RmShutdown closes or ends.
  SimProcess* process = nullptr;
  port::RmProcessInfo info;
  std::uint32_t rebootReasons = 0;
};

// Walks the machine's processes in order and keeps the running ones that use a registered file.
// The type is the first of these that fits: service, then critical, then main window; any other
// process keeps the default type from RmProcessInfo. When neither the service name nor the caption
// gives a name, appName falls back to the image's file name.
std::vector<Affected> AffectedBy(SimProcess& caller, const Session& session) {
  SimMachine& machine = caller.machine();
  std::vector<Affected> affected;
  for (const auto& owned : machine.Processes()) {
    SimProcess& process = *owned;
    if (!process.running() || !UsesRegisteredFile(machine, session, process)) continue;
    Affected entry;
    entry.process = &process;
    port::RmProcessInfo& info = entry.info;
    info.processId = process.pid();
    info.appStatus = port::kRmStatusRunning;
    info.sessionId = process.sessionId;
    const SimWindow* window = WindowOf(machine, process.pid());
    if (!process.serviceName.empty()) {
      info.applicationType = port::kRmService;
      info.serviceShortName = process.serviceName;
      info.appName = process.serviceName;
      // A service is reported in session 0 whatever sessionId its process has.
      info.sessionId = 0;
    } else if (process.critical) {
      info.applicationType = port::kRmCritical;
    } else if (window != nullptr) {
      info.applicationType = port::kRmMainWindow;
      info.appName = window->caption;
    }
    if (info.appName.empty()) info.appName = FileNameOf(process.imagePath);

    std::uint32_t& reasons = entry.rebootReasons;
    // Example: a non-elevated caller in session 1 and an application in session 2 that runs under
    // another account give that entry SessionMismatch and PermissionDenied.
    if (process.pid() == caller.pid()) reasons |= port::kRmRebootReasonDetectedSelf;
    if (process.critical)
      reasons |= process.serviceName.empty() ? port::kRmRebootReasonCriticalProcess
                                             : port::kRmRebootReasonCriticalService;
    // Services are left out of the session check, since they are reported in session 0.
    if (process.serviceName.empty() && process.sessionId != caller.sessionId)
      reasons |= port::kRmRebootReasonSessionMismatch;
    if (!caller.elevated && process.userSid != caller.userSid)
      reasons |= port::kRmRebootReasonPermissionDenied;
    affected.push_back(std::move(entry));
  }
  return affected;
}

// The union of all the entries' reasons; zero for an empty list.
std::uint32_t RebootReasonsOf(const std::vector<Affected>& affected) {
  std::uint32_t reasons = 0;
  for (const Affected& entry : affected) reasons |= entry.rebootReasons;
  return reasons;
}

// Each random draw gives eight hex digits, lowest nibble first, and draws repeat until the key
// reaches kRmSessionKeyLength. Example: the draw 0x12AB adds "ba210000".
std::u16string NewSessionKey(SimMachine& machine) {
  constexpr char16_t kHex[] = u"0123456789abcdef";
  std::u16string key;
  while (key.size() < port::kRmSessionKeyLength) {
    std::uint32_t draw = machine.NextRandom();
    for (int i = 0; i < 8; ++i, draw >>= 4) key.push_back(kHex[draw & 0xF]);
  }
  return key;
}

}  // namespace

Result<port::RmSession> SimRestartManager::RmStartSession(std::uint32_t /*flags*/) {
  using R = Result<port::RmSession>;
  SimMachine& machine = process_.machine();
  if (!HasLibrary(machine)) return R::Failure(winerr::kModNotFound);
  if (const auto error = machine.Faults().Take(SimCall::RmStartSession)) return R::Failure(*error);
  auto& state = machine.restartManager;
  // The sessions of processes that ended went with them.
  std::erase_if(state.sessions, [&machine](const auto& entry) {
    const SimProcess* owner = machine.FindProcess(entry.second.ownerPid);
    return owner == nullptr || !owner->running();
  });
  if (state.sessions.size() >= state.maxSessions)
    return R::Failure(port::rmerr::kMaxSessionsReached);
  // Handles come from the machine-wide counter, one for each session started.
  const std::uint32_t handle = state.nextHandle++;
  Session& session = state.sessions[handle];
  session.ownerPid = process_.pid();
  session.key = NewSessionKey(machine);
  return R::Success({handle, session.key});
}

Status SimRestartManager::RmRegisterResources(std::uint32_t session,
                                              const std::vector<std::u16string>& files) {
  SimMachine& machine = process_.machine();
  if (!HasLibrary(machine)) return Status::Failure(winerr::kModNotFound);
  if (const auto error = machine.Faults().Take(SimCall::RmRegisterResources))
    return Status::Failure(*error);
  Session* open = SessionOf(process_, session);
  if (open == nullptr) return Status::Failure(winerr::kInvalidHandle);
  // Paths that name no existing file are skipped without failing the call. The count recorded in
  // registrations is the number of paths passed, including the skipped ones.
  for (const std::u16string& file : files)
    if (const SimNode* node = machine.Files().Find(file)) open->files.insert(node);
  machine.restartManager.registrations.push_back(files.size());
  return Status::Success();
}

port::RmList SimRestartManager::RmGetList(std::uint32_t session, std::uint32_t capacity) {
  port::RmList list;
  SimMachine& machine = process_.machine();
  if (!HasLibrary(machine)) {
    list.result = winerr::kModNotFound;
    return list;
  }
  if (const auto error = machine.Faults().Take(SimCall::RmGetList)) {
    list.result = *error;
    return list;
  }
  // The test hook runs before the session lookup, so it can change processes, files or sessions
  // just before the list is built.
  if (machine.restartManager.onGetList) machine.restartManager.onGetList(process_);
  const Session* open = SessionOf(process_, session);
  if (open == nullptr) {
    list.result = winerr::kInvalidHandle;
    return list;
  }
  const std::vector<Affected> affected = AffectedBy(process_, *open);
  list.needed = static_cast<std::uint32_t>(affected.size());
  list.rebootReasons = RebootReasonsOf(affected);
  // When capacity is too small, the caller still gets needed and rebootReasons but no entries.
  // With no affected process, even a capacity of zero succeeds with an empty list.
  if (affected.size() > capacity) {
    list.result = port::rmerr::kMoreData;
    return list;
  }
  for (const Affected& entry : affected) list.processes.push_back(entry.info);
  return list;
}

Status SimRestartManager::RmShutdown(std::uint32_t session, std::uint32_t flags) {
  SimMachine& machine = process_.machine();
  if (!HasLibrary(machine)) return Status::Failure(winerr::kModNotFound);
  if (const auto error = machine.Faults().Take(SimCall::RmShutdown)) return Status::Failure(*error);
  const Session* open = SessionOf(process_, session);
  if (open == nullptr) return Status::Failure(winerr::kInvalidHandle);
  // Counted for every valid handle, even when the call then refuses because a reboot reason
  // stands.
  ++machine.restartManager.shutdownRequests;
  const std::vector<Affected> affected = AffectedBy(process_, *open);
  if (RebootReasonsOf(affected) != 0) return Status::Failure(port::rmerr::kFailNoActionReboot);
  // The caller's own dialogs receive a close request when the test asks for it; the result of the
  // request is ignored.
  if (machine.restartManager.closeRequestToCaller) (void)process_.dialogs().DeliverCloseRequest();

  const bool force = (flags & port::kRmForceShutdown) != 0;
  std::vector<SimProcess*> staying;
  bool someoneHung = false;
  for (const Affected& entry : affected) {
    SimProcess& process = *entry.process;
    // Only services and windowed applications are asked to close; critical and unknown
    // applications stay without being asked.
    const bool asked = entry.info.applicationType == port::kRmService ||
                       entry.info.applicationType == port::kRmMainWindow;
    // A process that answers that it closes ends with code 0 and leaves the list. A hanging one
    // stays and makes the clock wait. Any other answer stays.
    if (asked && process.closeAnswer == SimCloseAnswer::kCloses) {
      process.Terminate(0);
      continue;
    }
    if (asked && process.closeAnswer == SimCloseAnswer::kHangs) someoneHung = true;
    staying.push_back(&process);
  }
  // The clock moves on by one timeout, however many processes hung.
  if (someoneHung) machine.Advance(kHungAppTimeoutMs);
  if (!force) {
    // Without the force flag the call succeeds only when none of the staying processes is still
    // running.
    const bool allWent = std::none_of(staying.begin(), staying.end(),
                                      [](const SimProcess* process) { return process->running(); });
    return allWent ? Status::Success() : Status::Failure(port::rmerr::kFailShutdown);
  }
  // With the force flag, each staying process that still runs is ended with the end-of-session
  // status, and the call succeeds.
  for (SimProcess* process : staying)
    if (process->running()) process->Terminate(SimMachine::kEndedByShutdown);
  return Status::Success();
}

Status SimRestartManager::RmEndSession(std::uint32_t session) {
  SimMachine& machine = process_.machine();
  if (!HasLibrary(machine)) return Status::Failure(winerr::kModNotFound);
  if (const auto error = machine.Faults().Take(SimCall::RmEndSession))
    return Status::Failure(*error);
  // Only the owner can end its session; another process's handle is invalid here as well.
  if (SessionOf(process_, session) == nullptr) return Status::Failure(winerr::kInvalidHandle);
  machine.restartManager.sessions.erase(session);
  return Status::Success();
}

}  // namespace qoz::sim
