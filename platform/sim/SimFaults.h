// Faults a test injects into the simulated machine: the named port call fails with the given
// Windows error, once, a number of times, or from then on.
#pragma once

#include <cstdint>
#include <map>
#include <optional>

#include "platform/sim/SimCall.h"

namespace qoz::sim {

class SimFaults {
 public:
  static constexpr int kAlways = -1;

  // Makes the next `times` calls of `call` fail with `error`; kAlways makes every later call
  // fail.
  void Fail(SimCall call, std::uint32_t error, int times = 1) { faults_[call] = {error, times}; }

  void Clear(SimCall call) { faults_.erase(call); }

  // The error the call must fail with now, if any; counts the failure off.
  std::optional<std::uint32_t> Take(SimCall call) {
    const auto it = faults_.find(call);
    if (it == faults_.end()) return std::nullopt;
    const std::uint32_t error = it->second.error;
    if (it->second.times != kAlways && --it->second.times == 0) faults_.erase(it);
    return error;
  }

 private:
  struct Fault {
    std::uint32_t error = 0;
    int times = 1;
  };
  std::map<SimCall, Fault> faults_;
};

}  // namespace qoz::sim
