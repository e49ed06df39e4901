// The ACL tool on the simulated machine. The native build does not make the Windows tool, so
// qozun carries stand-in bytes as RCDATA 10; a process started from a file holding exactly
// those bytes runs the tool's own code (tools/acltool) on the machine, with its command line
// and its account, and ends with the tool's exit code. What it did stays with its process.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/SecurityDescriptor.h"
#include "platform/sim/SimMachine.h"
#include "platform/sim/SimProcess.h"
#include "tools/acltool/AclTool.h"

namespace qoz::testing {

// One run of the tool.
struct AclToolRun {
  acltool::ToolRun result;
  // The security of the folder the tool was started from, as it was while the tool ran.
  std::optional<port::SecurityDescriptor> folderSecurity;
};

// The bytes qozun carries as the tool.
const std::vector<std::uint8_t>& AclToolStandIn();

// Registers the tool on the machine and puts it into the executable at `qozunImage` as
// RCDATA 10.
void InstallAclTool(sim::SimMachine& machine, const std::u16string& qozunImage);

// The tool's run in that process; null when the process is no run of the tool.
const AclToolRun* AclToolRunOf(sim::SimProcess& process);

// The machine's processes that ran the tool, in the order they started.
std::vector<sim::SimProcess*> AclToolProcesses(sim::SimMachine& machine);

}  // namespace qoz::testing
