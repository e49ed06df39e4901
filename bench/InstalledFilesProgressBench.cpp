// What the progress bar costs the removal of the installed files, on the simulated machine:
// 20,000 installed files removed by the installed-files step inside the running confirmation
// dialog, once with the progress shown (an interactive run) and once without (an automatic
// run), side by side. Each deletion takes a millisecond of the machine's virtual clock, so the
// shown run updates the label and the bar about 20 times a virtual second, as it would on a
// real machine; only the step itself is timed, by the CPU time of the thread (the builders
// that share the machine make its wall-clock time noisy). The two should stay within 2%; as
// that is within the noise of one removal, the shown run's own work is also measured alone.
// Measured run:
//   build/native/qozun_progress_bench --benchmark_min_time=2 --benchmark_repetitions=5
#include <benchmark/benchmark.h>

#include <ctime>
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

double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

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
      const double start = ThreadSeconds();
      RemoveInstalledFiles(run);
      seconds = ThreadSeconds() - start;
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

// What the shown run adds, alone and so measurable beside the removal's noise: the counts of
// 20,000 files reported to the running dialog a virtual millisecond apart, without the files.
void BM_ProgressAlone(benchmark::State& state) {
  sim::SimMachine machine;
  sim::SimProcess& process = machine.CreateProcess(u"C:\\Windows\\Temp\\qozun.exe", u"qozun.exe");
  RunContext run(process.port());
  run.CurrentLanguage.Text[kProgressFilesText] = u"Removing files: %1 of %2";
  run.CurrentLanguage.Text[kDigitGroupSeparatorText] = u",";
  UninstQuestionForm form;
  const port::DialogSpec dialog = form.ToDialogSpec(96);
  for (auto _ : state) {
    machine.User().shown.clear();
    machine.User().ActOnDialog(sim::SimDialogAction::Click(u"cmdUninstallYes"));
    double seconds = 0;
    (void)run.port.dialogs.RunModalDialog(dialog, [&](const port::DialogEvent&) {
      PlanProgress(run, kFiles + 1);
      ShowProgressControls(run);
      BeginProgressStep(run, kProgressFilesText);
      const double start = ThreadSeconds();
      ReportProgressCount(run, 0, kFiles);
      for (int i = 1; i <= kFiles; ++i) {
        machine.Advance(1);
        ReportProgressCount(run, i, kFiles);
      }
      seconds = ThreadSeconds() - start;
      EndProgressStep(run);
      return true;
    });
    state.SetIterationTime(seconds);
  }
  state.SetItemsProcessed(state.iterations() * kFiles);
}

BENCHMARK(BM_RemoveInstalledFiles)
    ->ArgName("progress shown")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProgressAlone)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qoz

BENCHMARK_MAIN();
