// What the progress bar of an interactive uninstall has shown: the bar counts one unit per
// step of the sequence and one per item a counting step reports (the installed files), so
// the time-consuming part fills most of it.
#pragma once

#include <cstdint>

namespace qoz {

struct UninstallProgressState {
  bool Shown = false;              // the bar and its label are up (interactive, after Yes)
  std::int64_t TotalUnits = 0;     // the bar is full at this position
  std::int64_t StepBase = 0;       // the units of the steps before the current one
  std::int64_t StepCount = 0;      // the current step's item count, once it reports one
  std::int32_t TextKey = 0;        // the language's text of the current phase, 0 for none
  bool AwaitingCount = false;      // the text counts (%1 of %2) and waits for the first count
  std::uint64_t LastUpdateMs = 0;  // the clock when a count was last shown
};

}  // namespace qoz
