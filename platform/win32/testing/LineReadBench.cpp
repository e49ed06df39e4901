// The line reading of the file layer on a real file, against its baseline through the same
// port: writes a UTF-8 text file of the given size (lines of about 80 bytes, CR LF), then, in
// alternating rounds, reads it in 64 KB blocks and cuts it into lines, and reads it with
// OpenForInput and ReadLine to its end (detection included). Prints each round's times (and
// the share of the encoding detection, an OpenForInput alone), the medians and their ratio;
// exit code 1 when a read went wrong.
//   line_read_bench.exe <file> [megabytes, 100] [rounds, 3]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/RunContext.h"
#include "files/TextFiles.h"
#include "platform/win32/Win32Port.h"
#include "platform/win32/WindowsHeaders.h"

namespace {

double Seconds() {
  LARGE_INTEGER frequency, now;
  ::QueryPerformanceFrequency(&frequency);
  ::QueryPerformanceCounter(&now);
  return static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

std::size_t WriteText(qoz::Port& port, const std::u16string& path, std::size_t megabytes) {
  const auto file =
      port.files.CreateFileW(path, qoz::port::kGenericWrite, 0, qoz::port::kCreateAlways, 0);
  if (!file.ok()) return 0;
  std::string block;
  std::size_t lines = 0, written = 0;
  while (written < megabytes * 1024 * 1024) {
    block.clear();
    while (block.size() < 1024 * 1024)
      block += "C:\\Program Files\\Caf\xC3\xA9 Example\\bin\\module" + std::to_string(lines++) +
               ".dll|shared|keep|\xE2\x82\xAC 12,50\r\n";
    const auto done =
        port.files.WriteFile(file.value, reinterpret_cast<const std::uint8_t*>(block.data()),
                             static_cast<std::uint32_t>(block.size()));
    if (!done.ok()) return 0;
    written += block.size();
  }
  (void)port.system.CloseHandle(file.value);
  return lines;
}

std::size_t BlockReadAndSplit(qoz::Port& port, const std::u16string& path) {
  const auto file =
      port.files.CreateFileW(path, qoz::port::kGenericRead, qoz::port::kFileShareRead,
                             qoz::port::kOpenExisting, qoz::port::kFileFlagSequentialScan);
  if (!file.ok()) return 0;
  std::vector<std::uint8_t> block(64 * 1024);
  std::string line;
  std::size_t lines = 0, characters = 0;
  while (true) {
    const auto read =
        port.files.ReadFile(file.value, block.data(), static_cast<std::uint32_t>(block.size()));
    if (!read.ok() || read.value == 0) break;
    for (std::uint32_t i = 0; i < read.value; ++i) {
      if (block[i] == '\n') {
        characters += line.size();
        line.clear();
        ++lines;
      } else if (block[i] != '\r') {
        line.push_back(static_cast<char>(block[i]));
      }
    }
  }
  (void)port.system.CloseHandle(file.value);
  return characters > 0 ? lines : 0;
}

std::size_t ReadLines(qoz::RunContext& run, const std::u16string& path) {
  const int number = qoz::FreeFileNumber(run);
  (void)qoz::OpenForInput(run, path, number);
  std::size_t lines = 0;
  while (true) {
    const qoz::LineRead line = qoz::ReadLine(run, number);
    ++lines;
    if (!line.moreFollows) break;
  }
  qoz::CloseFile(run, number);
  return lines;
}

// The encoding detection alone: OpenForInput reads the text up to its limit.
void DetectOnly(qoz::RunContext& run, const std::u16string& path) {
  const int number = qoz::FreeFileNumber(run);
  (void)qoz::OpenForInput(run, path, number);
  qoz::CloseFile(run, number);
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return 2;
  const std::wstring wide = argv[1];
  const std::u16string path(wide.begin(), wide.end());
  const std::size_t megabytes = argc > 2 ? static_cast<std::size_t>(_wtoi(argv[2])) : 100;
  const int rounds = argc > 3 ? _wtoi(argv[3]) : 3;
  qoz::win32::Win32Port port;
  qoz::RunContext run(port.port());
  run.files.LongPathMode = true;
  const std::size_t lines = WriteText(port.port(), path, megabytes);
  if (lines == 0) return 1;
  std::vector<double> blocks, readLines, detections;
  bool right = true;
  for (int round = 0; round < rounds; ++round) {
    double start = Seconds();
    right = BlockReadAndSplit(port.port(), path) == lines && right;
    blocks.push_back(Seconds() - start);
    start = Seconds();
    right = ReadLines(run, path) == lines && right;
    readLines.push_back(Seconds() - start);
    start = Seconds();
    DetectOnly(run, path);
    detections.push_back(Seconds() - start);
    std::printf("round %d: 64 KB blocks and split %.3f s, ReadLine %.3f s (detection %.3f s)\n",
                round + 1, blocks.back(), readLines.back(), detections.back());
  }
  (void)port.port().files.DeleteFileW(path);
  std::printf("%zu MB, %zu lines: medians %.3f s and %.3f s (detection %.3f s), ratio %.2f\n",
              megabytes, lines, Median(blocks), Median(readLines), Median(detections),
              Median(readLines) / Median(blocks));
  return right ? 0 : 1;
}
