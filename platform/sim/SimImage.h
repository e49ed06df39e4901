// What an executable file carries besides its bytes: its resources, the behaviour a test
// scripted for it, and the program entry it runs. It belongs to the file node, so a copy, a
// move or a rename (also one carried out at restart) takes it along, as the real file takes
// its resources and code along. The version resource sits beside it on the node.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace qoz::sim {

class SimProcess;

// What a program does when another process starts it (CreateProcessW, ShellExecuteExW, ...).
// The start callback runs in the new process with its port; it may change the process (its
// planned end, its windows) or end it at once with ExitProcess.
struct SimProgram {
  std::uint32_t exitCode = 0;  // the code it ends with
  std::uint64_t runMs = 0;     // the virtual time it runs before it ends by itself
  bool hangs = false;          // it never ends by itself; only TerminateProcess ends it
  std::function<void(SimProcess&)> onStart;
};

// An entry a library exports (SimImage::exports), as a COM server's DllRegisterServer. A
// thread of the process that loaded the library calls it: `run` does its work at once, with
// that process (whose port writes the registry as the server's code would from inside it),
// and the thread then runs on for `runMs` of virtual time before it returns `result`, or for
// ever when it hangs.
struct SimExport {
  std::function<void(SimProcess&)> run;
  std::uint64_t runMs = 0;
  bool hangs = false;
  std::uint32_t result = 0;  // what the entry returns (an HRESULT): the thread's exit code
};

// What GDI reads from a font file (SimImage::font).
struct SimFontFile {
  std::u16string description;  // the full name GetFontResourceInfoW gives
  std::int32_t faces = 1;      // the fonts AddFontResourceW adds
};

// A program entry: code of the system itself that a process of a marked image runs, as the
// real image runs its own main (SimMachine::AddProgramEntry).
using SimProgramEntry = std::function<void(SimProcess&)>;

// What a program entry keeps for as long as its process object lives (SimProcess::programState),
// as its run context; the entry's code derives from it.
struct SimProgramState {
  virtual ~SimProgramState() = default;
};

struct SimImage {
  // Resources by ResourceKey of the type, then by ResourceKey of the name.
  std::map<std::u16string, std::map<std::u16string, std::vector<std::uint8_t>>> resources;
  std::optional<SimProgram> program;  // what a test scripted for the image
  std::string entry;                  // the name of the program entry it runs; empty: none
  bool is64Bit = false;               // a 64-bit image (PE32+), which only 64-bit processes load
  std::map<std::string, SimExport> exports;  // a library's exports by their ANSI names
  std::optional<SimFontFile> font;           // a font file's fonts

  bool IsEmpty() const {
    return resources.empty() && !program && entry.empty() && !is64Bit && exports.empty() && !font;
  }
};

}  // namespace qoz::sim
