// The port's clock: the local time of day and Sleep. In the simulation time is virtual, so a
// wait of seconds costs nothing and a test can read how long the program waited.
#pragma once

#include <cstdint>

namespace qoz::port {

// SYSTEMTIME, for the local time.
struct LocalTime {
  std::uint16_t year = 0;
  std::uint16_t month = 0;  // 1..12
  std::uint16_t dayOfWeek = 0;
  std::uint16_t day = 0;
  std::uint16_t hour = 0;
  std::uint16_t minute = 0;
  std::uint16_t second = 0;
  std::uint16_t milliseconds = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;

  // GetLocalTime.
  virtual LocalTime GetLocalTime() = 0;

  // GetTickCount64: milliseconds since the system started.
  virtual std::uint64_t GetTickCount64() = 0;

  // Sleep. Window messages do not run meanwhile.
  virtual void Sleep(std::uint32_t milliseconds) = 0;
};

}  // namespace qoz::port
