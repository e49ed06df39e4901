// The program-wide list of the machine's processes and the processes marked for termination.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace qoz {

// One listed process.
struct ProcessListEntry {
  std::u16string image;      // the program file's full path, or only its file name
  std::u16string processId;  // the process ID as decimal text
};

inline constexpr std::size_t kMaxListedProcesses = 1000;
inline constexpr std::size_t kMaxMarkedProcesses = 500;

struct ProcessListState {
  std::vector<ProcessListEntry> ProcessList;   // at most 1000 entries
  std::vector<std::uint32_t> MarkedProcesses;  // at most 500 process IDs, each once
  // The image each marked process had when it was marked: before terminating, a process
  // whose ID now belongs to another program is left alone.
  std::map<std::uint32_t, std::u16string> MarkedImages;
  // The process that started this working copy and waits for it: never closed or terminated.
  std::uint32_t SparedProcessId = 0;
  // Conflicting programs are being asked to close; close requests to the dialog are ignored.
  bool ClosingProcessesBusy = false;
};

}  // namespace qoz
