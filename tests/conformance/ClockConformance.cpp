// port::Clock against the simulated machine and against Windows.
#include <gtest/gtest.h>

#include "core/Waits.h"
#include "tests/conformance/Target.h"

namespace qoz::testing {
namespace {

TEST(ClockConformance, LocalTimeIsACalendarTime) {
  const port::LocalTime t = Target().port->clock.GetLocalTime();
  EXPECT_GE(t.year, 2000);
  EXPECT_TRUE(t.month >= 1 && t.month <= 12);
  EXPECT_TRUE(t.day >= 1 && t.day <= 31);
  EXPECT_LE(t.dayOfWeek, 6);
  EXPECT_LE(t.hour, 23);
  EXPECT_LE(t.minute, 59);
  EXPECT_LE(t.second, 59);
  EXPECT_LE(t.milliseconds, 999);
}

TEST(ClockConformance, WaitSecondsSleepsAtLeastTheTime) {
  port::Clock& clock = Target().port->clock;
  const std::uint64_t before = clock.GetTickCount64();
  WaitSeconds(clock, 0.2f);
  const std::uint64_t elapsed = clock.GetTickCount64() - before;
  // The tick count's resolution on Windows is about 16 ms.
  EXPECT_GE(elapsed + 16, 200u);
}

// Milliseconds since midnight by the local time.
std::uint64_t LocalMilliseconds(port::Clock& clock) {
  const port::LocalTime t = clock.GetLocalTime();
  return ((t.hour * 60u + t.minute) * 60u + t.second) * 1000u + t.milliseconds;
}

TEST(ClockConformance, PumpingWaitLastsItsTimeAndPollsFastWhenShort) {
  Port& port = *Target().port;
  bool fastPoll = false;
  const bool stop = false;
  const std::uint64_t before = port.clock.GetTickCount64();
  const std::uint64_t localBefore = LocalMilliseconds(port.clock);
  PumpingWait(port.ui, port.clock, 0.3f, fastPoll, stop);
  const std::uint64_t elapsed = port.clock.GetTickCount64() - before;
  const std::uint64_t localElapsed = LocalMilliseconds(port.clock) - localBefore;
  EXPECT_TRUE(fastPoll);
  // The wait is counted in local time. Under 32-bit Wine through the i386 emulator the tick
  // count falls behind the local time (it counted 196 ms of this wait once), so the wait is
  // measured there by the local time it is counted in (a wait across midnight is not expected).
  EXPECT_GE((WineX86() ? localElapsed : elapsed) + 16, 300u);
}

}  // namespace
}  // namespace qoz::testing
