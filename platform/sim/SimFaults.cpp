/*
 * Implements the test's fault controls around a single call counter. Each arming method turns a
 * relative n into an absolute call number by adding the current count. Take, called by the port
 * calls before they act, advances the counter and checks in a fixed order: the pending action, the
 * kill, the named faults, the n-th-call fault, then the rate. Each injected error or kill is
 * appended to injected_, which Report turns into text.
 */
#include "platform/sim/SimFaults.h"

#include <exception>
#include <sstream>

#include "platform/sim/SimProcess.h"

namespace qoz::sim {

namespace {
constexpr std::uint32_t kErrorAccessDenied = 5;
constexpr std::uint32_t kErrorLockViolation = 33;
constexpr std::uint32_t kErrorDiskFull = 112;
constexpr std::uint32_t kHresultAccessDenied = 0x80070005;
}  // namespace

void SimFaults::FailNthCall(std::uint64_t n, std::optional<std::uint32_t> error) {
  // n is relative: with 10 calls counted, FailNthCall(1) arms call 11, the next one.
  failAt_ = calls_ + n;
  failAtError_ = error;
}

void SimFaults::FailAtRate(double probability, std::uint64_t seed,
                           std::optional<std::uint32_t> error) {
  rate_ = probability;
  // The seed is kept for the report only while the mode is on; the generator is reseeded on every
  // call, so the same seed repeats the same draws.
  rateSeed_ = probability > 0 ? std::optional(seed) : std::nullopt;
  rateError_ = error;
  rateRandom_.seed(seed);
}

void SimFaults::KillAtCall(std::uint64_t n) { killAt_ = calls_ + n; }

void SimFaults::ActAtCall(std::uint64_t n, std::function<void()> action) {
  actAt_ = calls_ + n;
  action_ = std::move(action);
}

void SimFaults::ClearAll() {
  faults_.clear();
  failAt_.reset();
  killAt_.reset();
  actAt_.reset();
  // The chosen errors and the generator state are left as they are; FailNthCall and FailAtRate set
  // them again whenever a mode is re-armed.
  action_ = nullptr;
  rate_ = 0;
  rateSeed_.reset();
}

std::string SimFaults::Report() const {
  std::ostringstream text;
  if (rateSeed_) text << "seed " << *rateSeed_ << '\n';
  for (const SimInjectedFault& fault : injected_) {
    text << "call " << fault.callNumber << ' ' << SimCallName(fault.call);
    if (fault.killed)
      text << " killed the process\n";
    else
      text << " failed with " << fault.error << '\n';
  }
  return text.str();
}

std::uint32_t SimFaults::DefaultError(SimCall call) {
  switch (call) {
    case SimCall::SHGetSpecialFolderLocation:
    case SimCall::ExecQuery:
    case SimCall::TaskConnect:
    case SimCall::TaskCreate:
    case SimCall::TaskCreateFolder:
    case SimCall::TaskCreateService:
    case SimCall::TaskDeleteFolder:
    case SimCall::TaskDeleteTask:
    case SimCall::TaskGetFolder:
    case SimCall::TaskGetFolders:
    case SimCall::TaskGetObject:
    case SimCall::TaskGetTask:
    case SimCall::TaskGetTasks:
    case SimCall::TaskNewTask:
    case SimCall::TaskPutProperty:
    case SimCall::TaskRegisterTaskDefinition:
    case SimCall::TaskRun:
    case SimCall::TaskRunEx:
    case SimCall::TaskStop:
      return kHresultAccessDenied;
    case SimCall::WriteFile:
      return kErrorDiskFull;
    case SimCall::ReadFile:
      return kErrorLockViolation;
    default:
      return kErrorAccessDenied;
  }
}

std::optional<std::uint32_t> SimFaults::Inject(SimCall call, std::uint32_t error) {
  // Recorded under the number of the call being made, which Take has already counted.
  injected_.push_back({calls_, call, error, false});
  return error;
}

std::optional<std::uint32_t> SimFaults::Take(SimCall call, bool closesOwned) {
  // Pre-increment: the first call is number 1, matching the numbers the arming methods compute.
  const std::uint64_t number = ++calls_;
  if (actAt_ == number) {
    actAt_.reset();
    // The action is moved out and the slot cleared before it runs, so it fires once, and an action
    // that arms another action is not wiped afterwards.
    const std::function<void()> action = std::move(action_);
    action_ = nullptr;
    action();
  }
  if (killAt_ == number) {
    killAt_.reset();
    // The kill point is consumed even when it is dropped, so a dropped kill does not move to a
    // later call.
    if (std::uncaught_exceptions() == 0 && !closesOwned) {
      injected_.push_back({number, call, 0, true});
      throw SimProcessExit{kKilledExitCode};
    }
  }
  // A named fault takes precedence: when it fires, the n-th-call and rate checks are not reached
  // for this call and no random number is drawn.
  if (const auto it = faults_.find(call); it != faults_.end()) {
    const std::uint32_t error = it->second.error;
    // Counts down to removal; kAlways (-1) is never decremented, so it stays. With times 2, the
    // first call leaves 1 and the second erases the entry.
    if (it->second.times != kAlways && --it->second.times == 0) faults_.erase(it);
    return Inject(call, error);
  }
  if (failAt_ == number) {
    failAt_.reset();
    return Inject(call, failAtError_.value_or(DefaultError(call)));
  }
  // 53 bits of the draw as a number in [0, 1): the same on every standard library.
  if (rate_ > 0 && static_cast<double>(rateRandom_() >> 11) * 0x1.0p-53 < rate_)
    return Inject(call, rateError_.value_or(DefaultError(call)));
  return std::nullopt;
}

}  // namespace qoz::sim
