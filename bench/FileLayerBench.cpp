// Speed of the file layer on the simulated machine, each measured against a baseline in the
// same run:
// - OpenForInput (encoding detection over the whole file) and ReadLine to the end of an
//   unmarked 100 MB text file, against a plain read of the same bytes in large blocks;
// - Kill of a pattern over 10,000 files with 2,000 keep entries, against the same without a
//   keep list (the keep list is looked up through its index, so the two should be close).
// QOZUN_BENCH_MB sets the size of the text file (a smoke run uses 1). Measured run:
//   build/native/qozun_bench --benchmark_min_time=2 --benchmark_repetitions=3
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "base/Text.h"
#include "core/RunContext.h"
#include "files/FileOperations.h"
#include "files/TextFiles.h"
#include "platform/sim/SimMachine.h"
#include "platform/sim/SimProcess.h"

namespace qoz {
namespace {

constexpr char16_t kTextPath[] = u"C:\\Bench\\big.txt";

std::size_t TextMegabytes() {
  const char* value = std::getenv("QOZUN_BENCH_MB");
  const long mb = value == nullptr ? 100 : std::atol(value);
  return mb > 0 ? static_cast<std::size_t>(mb) : 100;
}

// One machine with the text file, shared by the two text benchmarks.
struct TextBed {
  sim::SimMachine machine;
  sim::SimProcess& process = machine.CreateProcess(u"C:\\Tools\\qozun.exe", u"qozun.exe");
  RunContext run{process.port()};
  std::size_t bytes = 0;
  std::size_t lines = 0;

  TextBed() {
    run.files.LongPathMode = true;
    // UTF-8 lines of about 80 bytes, with a few multi-byte characters, CR LF line ends.
    const std::size_t target = TextMegabytes() * 1024 * 1024;
    std::vector<std::uint8_t> content;
    content.reserve(target + 128);
    std::string line;
    while (content.size() < target) {
      line = "C:\\Program Files\\Caf\xC3\xA9 Example\\bin\\module" + std::to_string(lines) +
             ".dll|shared|keep|\xE2\x82\xAC 12,50\r\n";
      content.insert(content.end(), line.begin(), line.end());
      ++lines;
    }
    bytes = content.size();
    machine.Files().PutFile(kTextPath, std::move(content));
  }
};

TextBed& Text() {
  static auto* bed = new TextBed();
  return *bed;
}

void BM_PlainRead(benchmark::State& state) {
  TextBed& bed = Text();
  auto& files = bed.process.port().files;
  std::vector<std::uint8_t> buffer(1 << 20);
  for (auto _ : state) {
    const auto file = files.CreateFileW(kTextPath, port::kGenericRead, port::kFileShareRead,
                                        port::kOpenExisting, port::kFileFlagSequentialScan);
    std::size_t total = 0;
    while (true) {
      const auto read =
          files.ReadFile(file.value, buffer.data(), static_cast<std::uint32_t>(buffer.size()));
      if (!read.ok() || read.value == 0) break;
      total += read.value;
    }
    (void)bed.process.port().system.CloseHandle(file.value);
    benchmark::DoNotOptimize(total);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bed.bytes));
}

// The baseline of ReadLine: the same file read through the same port in 64 KB blocks and cut
// into its lines (a copy of each line's bytes, without decoding).
void BM_BlockReadAndSplitLines(benchmark::State& state) {
  TextBed& bed = Text();
  auto& files = bed.process.port().files;
  std::vector<std::uint8_t> block(64 * 1024);
  std::size_t lines = 0;
  for (auto _ : state) {
    const auto file = files.CreateFileW(kTextPath, port::kGenericRead, port::kFileShareRead,
                                        port::kOpenExisting, port::kFileFlagSequentialScan);
    std::string line;
    std::size_t characters = 0;
    lines = 0;
    while (true) {
      const auto read =
          files.ReadFile(file.value, block.data(), static_cast<std::uint32_t>(block.size()));
      if (!read.ok() || read.value == 0) break;
      for (std::uint32_t i = 0; i < read.value; ++i) {
        if (block[i] == '\n') {
          characters += line.size();
          benchmark::DoNotOptimize(line.data());
          line.clear();
          ++lines;
        } else if (block[i] != '\r') {
          line.push_back(static_cast<char>(block[i]));
        }
      }
    }
    (void)bed.process.port().system.CloseHandle(file.value);
    benchmark::DoNotOptimize(characters);
  }
  if (lines != bed.lines) state.SkipWithError("wrong number of lines");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bed.bytes));
}

void BM_DetectAndReadLines(benchmark::State& state) {
  TextBed& bed = Text();
  std::size_t lines = 0;
  for (auto _ : state) {
    const int number = FreeFileNumber(bed.run);
    const InputOpened opened = OpenForInput(bed.run, kTextPath, number);
    if (opened.encoding != kEncodingUtf8) state.SkipWithError("not detected as UTF-8");
    lines = 0;
    std::size_t characters = 0;
    while (true) {
      const LineRead line = ReadLine(bed.run, number);
      characters += line.text.size();
      ++lines;
      if (!line.moreFollows) break;
    }
    CloseFile(bed.run, number);
    benchmark::DoNotOptimize(characters);
  }
  if (lines != bed.lines) state.SkipWithError("wrong number of lines");
  state.counters["lines"] = static_cast<double>(lines);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bed.bytes));
}

// The detection alone: OpenForInput scans the whole unmarked file.
void BM_DetectOnly(benchmark::State& state) {
  TextBed& bed = Text();
  for (auto _ : state) {
    const int number = FreeFileNumber(bed.run);
    const InputOpened opened = OpenForInput(bed.run, kTextPath, number);
    benchmark::DoNotOptimize(opened.encoding);
    CloseFile(bed.run, number);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bed.bytes));
}

// Kill of C:\Dir\*.tmp over 10,000 files, with `state.range(0)` keep entries: file entries
// naming other files of the same folder and of other folders, and pattern entries of other
// folders, none of which protects a .tmp file (so both runs delete the same files).
void BM_KillPattern(benchmark::State& state) {
  constexpr int kFiles = 10'000;
  sim::SimMachine machine;
  sim::SimProcess& process = machine.CreateProcess(u"C:\\Tools\\qozun.exe", u"qozun.exe");
  RunContext run(process.port());
  run.files.LongPathMode = true;
  const auto keep = static_cast<int>(state.range(0));
  for (int i = 0; i < keep; ++i) {
    const std::u16string n = FromUtf8(std::to_string(i));
    if (i % 4 == 0)
      run.files.KeepEntries.Add(u"C:\\Other" + n + u"\\*.tmp");
    else if (i % 4 == 1)
      run.files.KeepEntries.Add(u"C:\\Other\\file" + n + u".tmp");
    else
      run.files.KeepEntries.Add(u"C:\\Dir\\keep" + n + u".dat");
  }
  std::vector<std::u16string> names;
  for (int i = 0; i < kFiles; ++i)
    names.push_back(u"C:\\Dir\\file" + FromUtf8(std::to_string(i)) + u".tmp");
  for (auto _ : state) {
    state.PauseTiming();
    for (const auto& name : names) machine.Files().PutFile(name);
    state.ResumeTiming();
    const bool killed = Kill(run, u"C:\\Dir\\*.tmp");
    benchmark::DoNotOptimize(killed);
    if (!killed || !machine.Files().Find(u"C:\\Dir")->children.empty())
      state.SkipWithError("the files were not all deleted");
  }
  state.SetItemsProcessed(state.iterations() * kFiles);
}

BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DetectOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlockReadAndSplitLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DetectAndReadLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KillPattern)->Arg(0)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qoz

BENCHMARK_MAIN();
