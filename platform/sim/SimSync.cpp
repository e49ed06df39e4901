/*
 * Creates and releases mutexes for the simulated process; a named mutex is registered with the
 * machine, so a later CreateMutexA of the same name in any process gets a handle to the same
 * object.
 */
#include "platform/sim/SimSync.h"

#include "platform/sim/SimMachine.h"
#include "platform/sim/SimProcess.h"

namespace qoz::sim {

port::MutexCreation SimSync::CreateMutexA(bool initialOwner, const std::string& name) {
  SimMachine& machine = process_.machine();
  if (const auto error = machine.Faults().Take(SimCall::CreateMutexA)) return {0, *error};

  if (!name.empty()) {
    // An existing mutex is returned with kAlreadyExists, and initialOwner is ignored, leaving its
    // ownership as it was.
    if (auto existing = machine.OpenMutex(name)) {
      return {process_.AddHandle(existing), winerr::kAlreadyExists};
    }
  }
  auto mutex = std::make_shared<SimMutex>();
  mutex->name = name;
  if (initialOwner) {
    mutex->ownerPid = process_.pid();
    mutex->recursion = 1;
  }
  if (!name.empty()) machine.RegisterMutex(mutex);
  return {process_.AddHandle(mutex), winerr::kSuccess};
}

Status SimSync::ReleaseMutex(Handle handle) {
  auto* mutex = dynamic_cast<SimMutex*>(process_.Object(handle).get());
  if (mutex == nullptr) return Status::Failure(winerr::kInvalidHandle);
  if (mutex->ownerPid != process_.pid()) return Status::Failure(winerr::kNotOwner);
  // Ownership is checked by process id, not thread, and the mutex is free once the count reaches
  // zero.
  if (--mutex->recursion == 0) mutex->ownerPid = 0;
  return Status::Success();
}

}  // namespace qoz::sim
