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

TEST(ClockConformance, PumpingWaitLastsItsTimeAndPollsFastWhenShort) {
  Port& port = *Target().port;
  bool fastPoll = false;
  const bool stop = false;
  const std::uint64_t before = port.clock.GetTickCount64();
  PumpingWait(port.ui, port.clock, 0.3f, fastPoll, stop);
  const std::uint64_t elapsed = port.clock.GetTickCount64() - before;
  EXPECT_TRUE(fastPoll);
  EXPECT_GE(elapsed + 16, 300u);
}

}  // namespace
}  // namespace qoz::testing
