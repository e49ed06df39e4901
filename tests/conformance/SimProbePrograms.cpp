/*
 * Scripts two probe executables on the simulated machine so the conformance tests have child
 * programs to start there. PutProbePrograms writes a console and a windowed executable into a
 * folder and gives both RunProbe as their start behaviour. When a child starts, RunProbe splits
 * its command line with Arguments and acts on every argument after the program name: the first one
 * that begins with a digit sets the exit code, /record: writes a file, and /sleep: delays the end.
 */
#include "tests/conformance/SimProbePrograms.h"

#include <optional>
#include <string>
#include <vector>

#include "base/Text.h"
#include "platform/sim/SimProcess.h"

namespace qoz::testing {
namespace {

// The arguments of a command line as the C runtime divides them (blanks outside quotes).
std::vector<std::u16string> Arguments(const std::u16string& line) {
  std::vector<std::u16string> arguments;
  std::u16string current;
  // `any` marks that an argument has begun even if it is still empty, so a pair of quotes alone
  // gives an empty argument; for example, a "b c" d gives a, b c and d.
  bool quoted = false, any = false;
  for (const char16_t c : line) {
    if (c == u'"') {
      quoted = !quoted;
      any = true;
    } else if (c == u' ' && !quoted) {
      if (any) arguments.push_back(current);
      current.clear();
      any = false;
    } else {
      current += c;
      any = true;
    }
  }
  if (any) arguments.push_back(current);
  return arguments;
}

// What the probe does: its exit code, its record file, its sleep.
void RunProbe(sim::SimProcess& process) {
  const std::vector<std::u16string> arguments = Arguments(process.commandLine);
  std::optional<std::uint32_t> exitCode;
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const std::u16string& argument = arguments[i];
    // Only the first argument that begins with a digit counts; later numbers are ignored.
    if (!exitCode && !argument.empty() && argument[0] >= u'0' && argument[0] <= u'9')
      exitCode = static_cast<std::uint32_t>(std::stoul(ToUtf8(argument)));
    if (StartsWith(argument, u"/record:")) {
      std::u16string folder = process.currentDirectory;
      if (folder.size() > 3 && folder.back() == u'\\') folder.pop_back();
      const std::vector<std::uint8_t> bytes = ToUtf16LeBytesZ(process.commandLine + u"\n" + folder);
      // substr(8) skips "/record:", and the last two bytes cut off are the UTF-16 NUL, so the file
      // holds the command line, a newline and the folder with no terminator.
      process.machine().Files().PutFile(argument.substr(8),
                                        std::vector<std::uint8_t>(bytes.begin(), bytes.end() - 2));
    }
    if (StartsWith(argument, u"/sleep:"))
      process.endsAtTick = process.machine().TickCount() + std::stoul(ToUtf8(argument.substr(7)));
  }
  // With no numeric argument the probe exits with 255.
  process.scriptedExitCode = exitCode.value_or(255);
}

}  // namespace

void PutProbePrograms(sim::SimMachine& machine, const std::u16string& folder) {
  const std::pair<const char16_t*, std::uint16_t> probes[] = {
      {u"\\exit_probe.exe", sim::SimFileSystem::kSubsystemWindowsCui},
      {u"\\exit_probe_window.exe", sim::SimFileSystem::kSubsystemWindowsGui}};
  sim::SimProgram program;
  program.onStart = RunProbe;
  for (const auto& [name, subsystem] : probes) {
    machine.Files().PutExecutable(folder + name, 1, 0, subsystem);
    machine.ScriptProgram(folder + name, program);
  }
}

}  // namespace qoz::testing
