/*
 * Lets the simulated machine run the ACL tool. InstallAclTool registers a program entry, ties a
 * fixed byte image to it and stores the same bytes as a resource of the qozun image. When a
 * simulated process runs that image, RunTool reads the security of the image's folder, runs the
 * command line through the process's port and keeps both in per-process state. AclToolRunOf and
 * AclToolProcesses let tests read those runs afterwards.
 */
#include "tests/support/AclToolProgram.h"

#include <memory>

#include "platform/Resources.h"
#include "platform/sim/SimObjectSecurity.h"

namespace qoz::testing {

namespace {

constexpr char kAclToolEntry[] = "qozacl";

// Derived from SimProgramState so AclToolRunOf can cast it back; any other program's state casts
// to null.
struct AclToolState : sim::SimProgramState {
  AclToolRun run;
};

void RunTool(sim::SimProcess& process) {
  auto state = std::make_shared<AclToolState>();
  // Attached before the tool runs, so the record stays on the process after ExitProcess.
  process.programState = state;
  const std::size_t slash = process.imagePath.rfind(u'\\');
  // With no backslash in the path, or a failed read, folderSecurity keeps its default.
  if (slash != std::u16string::npos) {
    auto folder =
        sim::ReadObjectSecurity(process, process.imagePath.substr(0, slash), port::kSeFileObject,
                                port::kDaclSecurityInformation | port::kOwnerSecurityInformation);
    if (folder.ok()) state->run.folderSecurity = folder.value;
  }
  Port& port = process.port();
  acltool::AclToolPort tool{port.security, port.files, port.registry, port.system};
  state->run.result = acltool::RunAclToolCommandLine(tool, process.commandLine);
  // A negative exit code wraps on the cast; -1 becomes 0xFFFFFFFF.
  port.system.ExitProcess(static_cast<std::uint32_t>(state->run.result.exitCode));
}

}  // namespace

const std::vector<std::uint8_t>& AclToolStandIn() {
  static const std::vector<std::uint8_t> bytes = [] {
    const std::string text = "MZ qozacl.exe stand-in: the simulated machine runs tools/acltool";
    return std::vector<std::uint8_t>(text.begin(), text.end());
  }();
  return bytes;
}

void InstallAclTool(sim::SimMachine& machine, const std::u16string& qozunImage) {
  machine.AddProgramEntry(kAclToolEntry, RunTool);
  machine.MarkProgramContent(AclToolStandIn(), kAclToolEntry, true);
  machine.PutResource(qozunImage, port::ResourceId::Number(port::kRtRcData),
                      port::ResourceId::Number(10), AclToolStandIn());
}

const AclToolRun* AclToolRunOf(sim::SimProcess& process) {
  const auto* state = dynamic_cast<const AclToolState*>(process.programState.get());
  return state == nullptr ? nullptr : &state->run;
}

std::vector<sim::SimProcess*> AclToolProcesses(sim::SimMachine& machine) {
  std::vector<sim::SimProcess*> found;
  for (const auto& process : machine.Processes())
    if (AclToolRunOf(*process) != nullptr) found.push_back(process.get());
  return found;
}

}  // namespace qoz::testing
