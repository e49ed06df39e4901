// The program-wide list of the machine's processes and the processes marked for termination.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qoz {

// One listed process.
struct ProcessListEntry {
  std::u16string image;      // the program file's full path, or only its file name
  std::u16string processId;  // the process ID as decimal text
};

struct ProcessListState {
  std::vector<ProcessListEntry> ProcessList;   // at most 1000 entries
  std::vector<std::uint32_t> MarkedProcesses;  // at most 500 process IDs, each once
};

}  // namespace qoz
