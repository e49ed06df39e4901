// Faults a test injects into the simulated machine. Every port call that can fail asks here
// first (Take), and is counted: the calls of the machine's processes are numbered 1, 2, 3, ...
// in the order they are made. A test can then
// - fail a named call with a given Windows error, once, a number of times, or from then on;
// - fail the n-th call of any kind counted from the moment it arms the fault;
// - fail calls at a rate, drawn from a generator of their own seeded by the test, so the run
//   repeats exactly from the seed whatever else draws random numbers;
// - kill the calling process at the n-th call: the call does not happen and the process ends
//   as if terminated, unwinding to its runner like ExitProcess (SimProcessExit) with
//   kKilledExitCode, so the test sees what a crash at that point leaves behind.
// - act at the n-th call: the test's action (another program's doing: a folder swapped for a
//   junction, a file replaced) runs just before the call, which then goes on as usual, so the
//   test sees what a change made at that moment does to the run.
// Every fault injected is recorded (which call, its number, the error) for the test to report.
//
// A call made by a destructor cannot be a kill point: the unwinding would leave the
// destructor, and C++ ends the whole program. A kill that falls on a call made while a process
// is already unwinding (ExitProcess, an earlier kill) is dropped, since the process is ending,
// and so is one that falls on the close of a scoped owner (see Take).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/sim/SimCall.h"

namespace qoz::sim {

// A fault the machine injected.
struct SimInjectedFault {
  std::uint64_t callNumber = 0;  // the call's number among all counted calls (from 1)
  SimCall call{};
  std::uint32_t error = 0;  // the error the call failed with; 0 for a kill
  bool killed = false;      // the calling process was killed at this call
};

class SimFaults {
 public:
  static constexpr int kAlways = -1;
  // The exit code of a process killed at a call.
  static constexpr std::uint32_t kKilledExitCode = 0xDEADDEAD;

  // Makes the next `times` calls of `call` fail with `error`; kAlways makes every later call
  // fail.
  void Fail(SimCall call, std::uint32_t error, int times = 1) { faults_[call] = {error, times}; }

  void Clear(SimCall call) { faults_.erase(call); }

  // Makes the n-th call from now (1: the next one), of whatever kind, fail once with `error`,
  // or, without one, with the call's DefaultError.
  void FailNthCall(std::uint64_t n, std::optional<std::uint32_t> error = std::nullopt);

  // Makes each later call fail with the given probability (0 to 1), drawn from a generator
  // seeded with `seed`; with `error`, or each call's DefaultError. A probability of 0 ends
  // the mode.
  void FailAtRate(double probability, std::uint64_t seed,
                  std::optional<std::uint32_t> error = std::nullopt);

  // Kills the process that makes the n-th call from now (1: the next one).
  void KillAtCall(std::uint64_t n);

  // Runs `action` just before the n-th call from now (1: the next one), of whatever kind; the
  // call then goes on. The action must not make calls of the machine's processes.
  void ActAtCall(std::uint64_t n, std::function<void()> action);

  // Disarms every fault: the named ones, the n-th call, the rate, the kill and the action. The
  // count and the record of injected faults stay.
  void ClearAll();

  // The number of calls counted since the machine started. A sweep reads it before and after
  // a clean run to know how many calls the run makes.
  std::uint64_t CallCount() const { return calls_; }

  // Every fault injected, in order.
  const std::vector<SimInjectedFault>& Injected() const { return injected_; }

  // The injected faults as text, one per line, after the seed of the rate mode if it was
  // used: "seed 7\ncall 12 RegSetValueExW failed with 5\n".
  std::string Report() const;

  // The error a call fails with when the test names none: E_ACCESSDENIED for the calls that
  // report an HRESULT (SHGetSpecialFolderLocation, ExecQuery), ERROR_DISK_FULL for WriteFile,
  // ERROR_LOCK_VIOLATION for ReadFile, and ERROR_ACCESS_DENIED, the failure every other call
  // meets on a locked-down machine, for the rest.
  static std::uint32_t DefaultError(SimCall call);

  // Called by every port call that can fail, before it does anything: counts the call and
  // gives the error it must fail with now, if any. Throws SimProcessExit at a kill point. A call
  // that closes what a scoped owner holds (`closesOwned`: FreeLibrary, which the owner calls
  // from its destructor) is no kill point: the kill that falls on it is dropped.
  std::optional<std::uint32_t> Take(SimCall call, bool closesOwned = false);

 private:
  struct Fault {
    std::uint32_t error = 0;
    int times = 1;
  };
  std::optional<std::uint32_t> Inject(SimCall call, std::uint32_t error);

  std::map<SimCall, Fault> faults_;
  std::uint64_t calls_ = 0;
  std::optional<std::uint64_t> failAt_;  // the number of the call to fail
  std::optional<std::uint32_t> failAtError_;
  std::optional<std::uint64_t> killAt_;  // the number of the call to kill at
  std::optional<std::uint64_t> actAt_;   // the number of the call to act before
  std::function<void()> action_;
  double rate_ = 0;
  std::optional<std::uint64_t> rateSeed_;
  std::optional<std::uint32_t> rateError_;
  std::mt19937_64 rateRandom_;
  std::vector<SimInjectedFault> injected_;
};

}  // namespace qoz::sim
