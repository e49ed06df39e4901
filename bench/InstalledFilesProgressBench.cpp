// What the progress bar costs the removal of the installed files, on the simulated machine:
// 20,000 installed files removed by the installed-files step inside the running confirmation
// dialog, once with the progress shown (an interactive run) and once without (an automatic
// run), side by side. Each deletion takes a millisecond of the machine's virtual clock, so the
// shown run updates the label and the bar about 20 times a virtual second, as it would on a
// real machine; only the step itself is timed. The two times should stay within 2%.
// Measured run:
//   build/native/qozun_progress_bench --benchmark_min_time=2 --benchmark_repetitions=5
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "base/Text.h"
#include "core/RunContext.h"
#include "core/SystemFolders.h"
#include "platform/sim/SimMachine.h"
#include "platform/sim/SimProcess.h"
#include "steps/InstalledFiles.h"
#include "ui/UninstQuestionForm.h"
#include "ui/UninstallProgress.h"

namespace qoz {
namespace {

constexpr int kFiles = 20'000;
constexpr char16_t kFolder[] = u"C:\\Program Files\\Sample";

void BM_RemoveInstalledFiles(benchmark::State& state) {
  const bool shown = state.range(0) != 0;
  sim::SimMachine machine;
  sim::SimProcess& process = machine.CreateProcess(u"C:\\Windows\\Temp\\qozun.exe", u"qozun.exe");
  RunContext run(process.port());
  run.files.LongPathMode = true;
  FindSystemFolders(run);
  run.question.ActualCurDir = kFolder;
  run.question.UninstallSettingsFile = std::u16string(kFolder) + u"\\qozun.dat";
  run.question.AutoUninstallMode = shown ? kFlagFalse : kFlagTrue;
  run.CurrentLanguage.Text[kProgressFilesText] = u"Removing files: %1 of %2";
  run.CurrentLanguage.Text[kDigitGroupSeparatorText] = u",";
  machine.deleteFileCostMs = 1;
  std::vector<std::u16string> paths;
  for (int i = 0; i < kFiles; ++i)
    paths.push_back(std::u16string(kFolder) + u"\\data" + FromUtf8(std::to_string(i % 20)) +
                    u"\\file" + FromUtf8(std::to_string(i)) + u".bin");
  UninstQuestionForm form;
  const port::DialogSpec dialog = form.ToDialogSpec(96);

  std::size_t updates = 0;
  for (auto _ : state) {
    for (const std::u16string& path : paths) machine.Files().PutText(path, "x");
    run.definition.FileEntries = paths;
    machine.User().shown.clear();
    machine.User().ActOnDialog(sim::SimDialogAction::Click(u"cmdUninstallYes"));
    double seconds = 0;
    (void)run.port.dialogs.RunModalDialog(dialog, [&](const port::DialogEvent&) {
      PlanProgress(run, kFiles + 1);
      ShowProgressControls(run);
      BeginProgressStep(run, kProgressFilesText);
      const auto start = std::chrono::steady_clock::now();
      RemoveInstalledFiles(run);
      seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      EndProgressStep(run);
      return true;
    });
    state.SetIterationTime(seconds);
    if (machine.Files().FileExists(paths.back())) state.SkipWithError("a file was left");
    updates = machine.User().shown.at(0).dialog.changes.size();
  }
  state.counters["dialog changes"] = static_cast<double>(updates);
  state.SetItemsProcessed(state.iterations() * kFiles);
}

BENCHMARK(BM_RemoveInstalledFiles)
    ->ArgName("progress shown")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qoz

BENCHMARK_MAIN();
