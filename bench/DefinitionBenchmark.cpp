// The definition reader on the largest definition it accepts, in ANSI, UTF-8 and UTF-16:
// reading and parsing it end to end, against the baseline of reading the same file through the
// text-file layer and splitting it into lines. Each run also reports the peak growth of heap
// bytes in use while it ran, so memory is compared side by side as well.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>

#include "bench/HeapCounter.h"
#include "bench/MaximalDefinition.h"
#include "core/RunContext.h"
#include "files/TextFiles.h"
#include "platform/sim/SimMachine.h"
#include "platform/sim/SimProcess.h"
#include "tests/support/DefinitionBuilder.h"
#include "uninstall/DefinitionReader.h"

namespace qoz {
namespace {

using testing::TextFileEncoding;

constexpr char16_t kPath[] = u"C:\\Program Files\\Sample Application\\qozun.dat";

// A machine with the maximal definition in `encoding` on its disk.
sim::SimMachine& MachineWith(TextFileEncoding encoding) {
  static std::map<TextFileEncoding, std::unique_ptr<sim::SimMachine>> machines;
  auto& machine = machines[encoding];
  if (!machine) {
    machine = std::make_unique<sim::SimMachine>();
    machine->Files().PutFile(kPath,
                             testing::EncodeTextLines(bench::MaximalDefinitionLines(), encoding));
  }
  return *machine;
}

// Runs `body` in a fresh process of `machine` with a fresh run context, as often as the
// benchmark asks, and reports the file's size and the peak heap growth of one run.
template <class Body>
void RunInProcess(benchmark::State& state, TextFileEncoding encoding, Body body) {
  sim::SimMachine& machine = MachineWith(encoding);
  const auto fileBytes = machine.Files().Find(kPath)->content.size();
  std::size_t peakGrowth = 0;
  for (auto _ : state) {
    sim::SimProcess& process = machine.CreateProcess(u"C:\\Temp\\qozun.exe", u"qozun.exe");
    const std::size_t before = bench::HeapInUse();
    bench::ResetHeapPeak();
    {
      RunContext run(process.port());
      run.question.UninstallSettingsFile = kPath;
      const auto exit = process.Run([&](Port&) { body(run); });
      if (exit) state.SkipWithError("the definition was refused");
    }
    peakGrowth = std::max(peakGrowth, bench::HeapPeak() - before);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fileBytes));
  state.counters["file_MB"] = static_cast<double>(fileBytes) / 1e6;
  state.counters["peak_heap_MB"] = static_cast<double>(peakGrowth) / 1e6;
}

void BM_ReadAndSplitLines(benchmark::State& state) {
  const auto encoding = static_cast<TextFileEncoding>(state.range(0));
  RunInProcess(state, encoding, [&](RunContext& run) {
    std::vector<std::u16string> lines;
    const int number = FreeFileNumber(run);
    (void)OpenForInput(run, run.question.UninstallSettingsFile, number);
    for (bool more = true; more;) {
      LineRead line = ReadLine(run, number);
      more = line.moreFollows;
      lines.push_back(std::move(line.text));
    }
    CloseFile(run, number);
    benchmark::DoNotOptimize(lines.data());
  });
}

void BM_ReadAndParseDefinition(benchmark::State& state) {
  const auto encoding = static_cast<TextFileEncoding>(state.range(0));
  RunInProcess(state, encoding, [&](RunContext& run) {
    ReadDefinitionFile(run);
    FindDefinitionSections(run);
    ParseDefinition(run);
    FreeDefinitionLines(run);
    benchmark::DoNotOptimize(run.definition.FileEntries.data());
  });
}

void Encodings(benchmark::internal::Benchmark* b) {
  b->ArgName("encoding");
  for (const auto e :
       {TextFileEncoding::kAnsi, TextFileEncoding::kUtf8Bom, TextFileEncoding::kUtf16LeBom})
    b->Arg(static_cast<int>(e));
  b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_ReadAndSplitLines)->Apply(Encodings);
BENCHMARK(BM_ReadAndParseDefinition)->Apply(Encodings);

}  // namespace
}  // namespace qoz

BENCHMARK_MAIN();
