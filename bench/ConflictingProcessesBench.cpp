// Speed of closing the programs that use the installed files, on the simulated machine of
// Windows 10: the marking of the listed processes by each installed file and the registration
// of the files with the Restart Manager in batches of 1,000, for a small installation of 1,000
// files and for the largest a definition holds (61,500), side by side. The cost per file is
// the counter to compare: it must stay flat as the installation grows (the two within a factor
// of 1.5), which a walk that rescans what it registered or marked would not.
// Measured run:
//   build/native/qozun_close_bench --benchmark_min_time=2 --benchmark_repetitions=3
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>

#include "base/Text.h"
#include "core/RunContext.h"
#include "core/SystemFolders.h"
#include "core/WindowsVersion.h"
#include "platform/sim/SimMachine.h"
#include "platform/sim/SimProcess.h"
#include "processes/ConflictingProcesses.h"

namespace qoz {
namespace {

// Programs that run beside the uninstaller: a busy desktop, none of them installed.
constexpr int kOtherPrograms = 80;

struct CloseBed {
  sim::SimMachine machine{sim::WindowsRelease::k10, true};
  sim::SimProcess& process =
      machine.CreateProcess(u"C:\\Users\\User\\AppData\\Local\\Temp\\qozun.exe", u"qozun.exe");
  RunContext run{process.port()};

  explicit CloseBed(int files) {
    run.files.LongPathMode = true;
    IdentifyWindows(process.port().system, run.windows);
    FindSystemFolders(run);
    for (int i = 0; i < kOtherPrograms; ++i) {
      const std::u16string image =
          u"C:\\Program Files\\Other" + FromUtf8(std::to_string(i)) + u"\\other.exe";
      machine.CreateProcess(image, image);
    }
    // Files in folders of 100, the way an installation spreads them.
    for (int i = 0; i < files; ++i) {
      const std::u16string path = u"C:\\Program Files\\Sample\\Folder" +
                                  FromUtf8(std::to_string(i / 100)) + u"\\file" +
                                  FromUtf8(std::to_string(i)) + u".dat";
      machine.Files().PutText(path, "x");
      run.definition.FileEntries.push_back(path);
    }
  }
};

CloseBed& BedOf(int files) {
  static std::map<int, std::unique_ptr<CloseBed>> beds;
  auto& bed = beds[files];
  if (!bed) bed = std::make_unique<CloseBed>(files);
  return *bed;
}

void BM_MarkAndRegisterInstalledFiles(benchmark::State& state) {
  const int files = static_cast<int>(state.range(0));
  CloseBed& bed = BedOf(files);
  for (auto _ : state) {
    CloseConflictingProcesses(bed.run);
    bed.machine.restartManager.registrations.clear();
  }
  state.counters["per_file"] =
      benchmark::Counter(static_cast<double>(files), benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
}
BENCHMARK(BM_MarkAndRegisterInstalledFiles)->Arg(1000)->Arg(61500)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qoz

BENCHMARK_MAIN();
