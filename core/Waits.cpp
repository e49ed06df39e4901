#include "core/Waits.h"

#include <cmath>
#include <cstdint>

namespace qoz {
namespace {

constexpr float kSecondsPerDay = 86400.0f;
constexpr float kPollPauseSeconds = 0.25f;

float SecondsSinceMidnight(port::Clock& clock) {
  const port::LocalTime now = clock.GetLocalTime();
  return static_cast<float>(now.hour * 3600 + now.minute * 60 + now.second) +
         static_cast<float>(now.milliseconds) / 1000.0f;
}

}  // namespace

void WaitSeconds(port::Clock& clock, float seconds) {
  // std::nearbyint rounds halves to even in the default rounding mode. A negative wait is
  // no wait (Sleep would read it as nearly fifty days).
  const double milliseconds = std::nearbyint(static_cast<double>(seconds) * 1000.0);
  if (milliseconds <= 0) return clock.Sleep(0);
  clock.Sleep(milliseconds >= 4294967295.0 ? 0xFFFFFFFEu
                                           : static_cast<std::uint32_t>(milliseconds));
}

void PumpingWait(port::UserInterface& ui, port::Clock& clock, float seconds, bool& fastPoll,
                 const bool& stopFlag) {
  if (!fastPoll && seconds <= 1.0f) fastPoll = true;

  ui.PumpWaitingMessages();
  float previous = SecondsSinceMidnight(clock);
  float target = previous + seconds;
  int midnightsAhead = 0;
  while (target >= kSecondsPerDay) {
    target -= kSecondsPerDay;
    ++midnightsAhead;
  }

  float now = previous;
  while (now < target || midnightsAhead > 0) {
    ui.PumpWaitingMessages();
    now = SecondsSinceMidnight(clock);
    if (stopFlag) return;
    if (now < previous) {
      // Midnight passed. With no crossing left to count off, the target lay just before
      // midnight and has gone by; waiting for it again would take a day.
      if (midnightsAhead == 0) return;
      --midnightsAhead;
    }
    previous = now;
    if (!fastPoll) WaitSeconds(clock, kPollPauseSeconds);
  }
}

}  // namespace qoz
