// The progress of an interactive uninstall, on the confirmation dialog that stays up behind
// it: a label with the current phase ("Removing files: 12,300 of 61,500" in the chosen
// language) and a bar, in the place of Yes and No. The bar counts one unit per step of the
// sequence and one per item that a counting step reports. Counts are shown at most once per
// kProgressIntervalMs of the port's clock, so that showing them never slows the work. An
// automatic run shows nothing: every call returns at once.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/LanguageRecord.h"

namespace qoz {

struct RunContext;

// The language's texts of the phases.
inline constexpr int kProgressPreparingText = 28;
inline constexpr int kProgressClosingProgramsText = 29;
inline constexpr int kProgressScheduledTasksText = 30;
inline constexpr int kProgressAccessRightsText = 31;
inline constexpr int kProgressRegistryText = 32;
inline constexpr int kProgressFilesText = 33;  // "%1 of %2": counted
inline constexpr int kProgressBackupsText = 34;
inline constexpr int kProgressRemainingFilesText = 35;
inline constexpr int kProgressFinishingText = 36;
// The language's digit-group separator ("," "." or a no-break space).
inline constexpr int kDigitGroupSeparatorText = 37;

// The shortest time between two counts shown: at most 20 a second.
inline constexpr std::uint64_t kProgressIntervalMs = 50;

// The number's decimal digits in groups of three from the right, joined by `separator`
// ("61,500"); a negative number keeps its sign in front.
std::u16string GroupDigits(std::int64_t value, std::u16string_view separator);

// The language's text `textKey` with "%1" and "%2" replaced by `done` and `total`, grouped as
// the language writes numbers.
std::u16string ProgressLabelText(const LanguageRecord& language, int textKey, std::int64_t done,
                                 std::int64_t total);

// Before the sequence: the bar is full after `totalUnits` units. Nothing is shown yet.
void PlanProgress(RunContext& run, std::int64_t totalUnits);

// The uninstall has begun (after Yes, interactive only): the label with the current phase's
// text and the bar at the units done are shown on the running dialog.
void ShowProgressControls(RunContext& run);

// A step begins: from now on the label shows `textKey` (0 keeps the text shown), and the bar
// the units done so far. A counted text ("%1 of %2") waits for the step's first count; a new
// text that does not count lets the window messages run once, so that it is painted.
void BeginProgressStep(RunContext& run, int textKey);

// The current step has done `done` of its `total` items. The first count of a step and the
// last (done == total) are shown at once, every other one only when kProgressIntervalMs have
// passed since the last count shown.
void ReportProgressCount(RunContext& run, std::int64_t done, std::int64_t total);

// The current step has ended: its unit and its items are done. After the last step the bar
// is shown full.
void EndProgressStep(RunContext& run);

}  // namespace qoz
