// The simulated process's port::Clock: the machine's virtual clock.
#pragma once

#include "platform/Clock.h"

namespace qoz::sim {

class SimProcess;

class SimClock final : public port::Clock {
 public:
  explicit SimClock(SimProcess& process) : process_(process) {}

  port::LocalTime GetLocalTime() override;
  std::uint64_t GetTickCount64() override;
  void Sleep(std::uint32_t milliseconds) override;

 private:
  SimProcess& process_;
};

}  // namespace qoz::sim
