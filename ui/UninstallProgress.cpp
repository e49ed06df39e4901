/*
 * Keeps the uninstall's progress in run.progress and mirrors it onto the confirmation dialog's
 * label and bar. PlanProgress resets the state; each step then runs BeginProgressStep, any
 * ReportProgressCount calls and EndProgressStep. ShowProgressControls may come at any point and
 * shows what the state already holds; until it runs, the state is kept but nothing is drawn.
 */
#include "ui/UninstallProgress.h"

#include <algorithm>
#include <limits>

#include "base/Text.h"
#include "core/RunContext.h"
#include "ui/UninstQuestionForm.h"

namespace qoz {
namespace {

// The bar takes int positions: units beyond that range are scaled down with the range.
constexpr std::int64_t kLargestRange = std::numeric_limits<int>::max();

void ShowBar(RunContext& run, std::int64_t unitsDone) {
  const UninstallProgressState& progress = run.progress;
  const std::int64_t total = std::max<std::int64_t>(progress.TotalUnits, 1);
  const std::int64_t done = std::clamp<std::int64_t>(unitsDone, 0, total);
  // A total within int range gives scale 1; 3,000,000,000 units give scale 2, so the bar runs to
  // 1,500,000,000 and done is halved the same way.
  const std::int64_t scale = total / kLargestRange + 1;
  // What the dialog shows is only for the user to see: a change that fails is left out.
  (void)run.port.dialogs.SetProgressBar(UninstQuestionForm::kProgressBarIndex,
                                        static_cast<int>(done / scale),
                                        static_cast<int>(total / scale));
}

void ShowLabel(RunContext& run, std::int64_t done, std::int64_t total) {
  (void)run.port.dialogs.SetControlText(
      UninstQuestionForm::kProgressLabelIndex,
      ProgressLabelText(run.CurrentLanguage, run.progress.TextKey, done, total));
}

bool CountsItems(const RunContext& run, int textKey) {
  return Contains(run.CurrentLanguage.Text[static_cast<std::size_t>(textKey)], u"%1");
}

}  // namespace

std::u16string GroupDigits(std::int64_t value, std::u16string_view separator) {
  const std::string digits = std::to_string(value);
  const std::size_t sign = value < 0 ? 1 : 0;
  std::u16string grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    const std::size_t left = digits.size() - i;
    // A separator goes before each digit with a multiple of three digits left, but never first or
    // right after the sign: 61500 gives "61,500" and -123456 gives "-123,456".
    if (i > sign && left % 3 == 0) grouped += separator;
    grouped += static_cast<char16_t>(digits[i]);
  }
  return grouped;
}

std::u16string ProgressLabelText(const LanguageRecord& language, int textKey, std::int64_t done,
                                 std::int64_t total) {
  // A key outside 1 to kLastTextKey gives an empty label.
  if (textKey <= 0 || textKey > kLastTextKey) return {};
  const std::u16string& separator = language.Text[kDigitGroupSeparatorText];
  return ReplaceAll(ReplaceAll(language.Text[static_cast<std::size_t>(textKey)], u"%1",
                               GroupDigits(done, separator)),
                    u"%2", GroupDigits(total, separator));
}

void PlanProgress(RunContext& run, std::int64_t totalUnits) {
  // Every field goes back to its default before the total is set, so a second plan starts from
  // nothing.
  run.progress = UninstallProgressState{};
  run.progress.TotalUnits = totalUnits;
}

void ShowProgressControls(RunContext& run) {
  if (run.question.AutoUninstallMode != kFlagFalse) return;
  UninstallProgressState& progress = run.progress;
  progress.Shown = true;
  // The label is written now only for a chosen text that does not wait for a count; a counted text
  // appears with the step's first count.
  if (progress.TextKey != 0 && !progress.AwaitingCount) ShowLabel(run, 0, 0);
  ShowBar(run, progress.StepBase);
  (void)run.port.dialogs.ShowControl(UninstQuestionForm::kProgressLabelIndex, true);
  (void)run.port.dialogs.ShowControl(UninstQuestionForm::kProgressBarIndex, true);
}

void BeginProgressStep(RunContext& run, int textKey) {
  UninstallProgressState& progress = run.progress;
  progress.StepCount = 0;
  // A key of 0, one out of range, or the current one keeps the label and its waiting state; a new
  // key is recorded even while hidden.
  const bool newText = textKey > 0 && textKey <= kLastTextKey && textKey != progress.TextKey;
  if (newText) {
    progress.TextKey = textKey;
    progress.AwaitingCount = CountsItems(run, textKey);
  }
  if (!progress.Shown) return;
  ShowBar(run, progress.StepBase);
  // A new phase is painted at once; the bar alone waits for the messages after the step.
  if (newText && !progress.AwaitingCount) {
    ShowLabel(run, 0, 0);
    run.port.ui.PumpWaitingMessages();
  }
}

void ReportProgressCount(RunContext& run, std::int64_t done, std::int64_t total) {
  UninstallProgressState& progress = run.progress;
  if (!progress.Shown) return;
  progress.StepCount = total;
  const std::uint64_t now = run.port.clock.GetTickCount64();
  const bool due =
      progress.AwaitingCount || done >= total || now - progress.LastUpdateMs >= kProgressIntervalMs;
  if (!due) return;
  progress.AwaitingCount = false;
  progress.LastUpdateMs = now;
  ShowLabel(run, done, total);
  ShowBar(run, progress.StepBase + done);
  run.port.ui.PumpWaitingMessages();
}

void EndProgressStep(RunContext& run) {
  UninstallProgressState& progress = run.progress;
  // Each step is worth one unit plus its reported items: a files step that reported 61,500 moves
  // the base by 61,501.
  progress.StepBase += 1 + progress.StepCount;
  progress.StepCount = 0;
  // Between steps the next BeginProgressStep redraws the bar; only the end of the last step draws
  // it here.
  if (progress.Shown && progress.StepBase >= progress.TotalUnits) ShowBar(run, progress.StepBase);
}

}  // namespace qoz
