/*
 * Creates a simulated process, runs its program and ends it. The constructor copies the machine's
 * environment, default user, elevation and session, and wires every port part to this process
 * before building the Port from them. Run calls the program through that Port and turns a thrown
 * SimProcessExit into Terminate. Terminate gives back what the process holds on the machine and
 * records its exit code. Handles are numbered from 0x100 in steps of 4.
 */
#include "platform/sim/SimProcess.h"

#include <algorithm>

#include "platform/sim/SimMachine.h"

namespace qoz::sim {

SimProcess::SimProcess(SimMachine& machine, std::uint32_t pid, std::u16string image,
                       std::u16string line)
    : imagePath(std::move(image)),
      commandLine(std::move(line)),
      environment(machine.environment),
      machine_(machine),
      pid_(pid),
      system_(*this),
      clock_(*this),
      sync_(*this),
      ui_(*this),
      registry_(*this),
      security_(*this),
      files_(*this),
      resources_(*this),
      dialogs_(*this),
      folders_(*this),
      processes_(*this),
      accounts_(*this),
      programs_(*this),
      libraries_(*this),
      fonts_(*this),
      network_(*this),
      restartManager_(*this),
      tasks_(*this),
      policy_(*this),
      port_{system_,    clock_,   sync_,           ui_,        registry_, security_, files_,
            resources_, dialogs_, folders_,        processes_, accounts_, programs_, libraries_,
            fonts_,     network_, restartManager_, tasks_,     policy_} {
  userSid = machine.defaultUserSid;
  elevated = machine.startElevated;
  // With no console session, the process is placed in session 0.
  sessionId = machine.consoleSessionId == port::kNoConsoleSession ? 0 : machine.consoleSessionId;
  const auto separator = imagePath.rfind(u'\\');
  // The working folder starts as the image's folder, or "C:\" when the image path has no
  // backslash.
  currentDirectory = separator == std::u16string::npos ? u"C:\\" : imagePath.substr(0, separator);
  // An image at a drive root such as "C:\a.exe" leaves just "C:", which would mean drive-relative,
  // so the backslash is put back.
  if (currentDirectory.size() == 2) currentDirectory += u'\\';
}

SimProcess::~SimProcess() = default;

std::optional<std::uint32_t> SimProcess::Run(const std::function<void(Port&)>& entry) {
  try {
    entry(port_);
    return std::nullopt;
  } catch (const SimProcessExit& exit) {
    Terminate(exit.exitCode);
    return exit.exitCode;
  }
}

void SimProcess::Terminate(std::uint32_t code) {
  // Only the first end counts; later calls keep the first exit code.
  if (exitCode_) return;
  exitCode_ = code;
  for (auto& [handle, object] : handles_) {
    // Mutexes this process owns are left unowned and flagged abandoned before its handle table is
    // cleared.
    if (auto* mutex = dynamic_cast<SimMutex*>(object.get()); mutex && mutex->ownerPid == pid_) {
      mutex->ownerPid = 0;
      mutex->recursion = 0;
      mutex->abandoned = true;
    }
  }
  handles_.clear();
  for (const auto& thread : threads) {
    // Threads that have already finished by the current tick keep their own exit code.
    if (thread->Running(machine_.TickCount())) {
      thread->terminated = true;
      thread->exitCode = code;
    }
  }
  auto& desktop = machine_.Desktop();
  for (auto it = desktop.windows.begin(); it != desktop.windows.end();) {
    if (it->second.pid == pid_) {
      // A removed window also leaves the z-order, so no stale id remains there.
      std::erase(desktop.zOrder, it->first);
      it = desktop.windows.erase(it);
    } else {
      ++it;
    }
  }
}

Handle SimProcess::AddHandle(std::shared_ptr<SimKernelObject> object) {
  const Handle handle = nextHandle_;
  // Handles are never reused: every new object gets the next multiple of 4 above the last.
  nextHandle_ += 4;
  handles_[handle] = std::move(object);
  return handle;
}

std::shared_ptr<SimKernelObject> SimProcess::Object(Handle handle) const {
  const auto it = handles_.find(handle);
  // An unknown or closed handle gives nullptr.
  return it == handles_.end() ? nullptr : it->second;
}

// Returns true only when the handle was open.
bool SimProcess::CloseHandle(Handle handle) { return handles_.erase(handle) > 0; }

}  // namespace qoz::sim
