// Fuzz target: arbitrary bytes as the definition file "qozun.dat", read and parsed by the
// reader's four stages in a process on the simulated machine. The only ways out are an
// accepted definition and the three refusals (which end the process); anything else (a crash,
// a hang, a sanitizer report, a refusal with another exit code) is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "core/RunContext.h"
#include "platform/sim/SimMachine.h"
#include "platform/sim/SimProcess.h"
#include "uninstall/DefinitionReader.h"
#include "uninstall/DefinitionRefusal.h"

namespace {

constexpr char16_t kPath[] = u"C:\\Program Files\\Sample\\qozun.dat";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace qoz;
  // A machine of its own for every input, so that each run frees all it allocated.
  auto machine = std::make_unique<sim::SimMachine>();
  machine->Files().PutFile(kPath, std::vector<std::uint8_t>(data, data + size));

  sim::SimProcess& process = machine->CreateProcess(u"C:\\Temp\\qozun.exe", u"qozun.exe");
  RunContext run(process.port());
  run.question.UninstallSettingsFile = kPath;
  run.question.AutoUninstallMode = (size % 2 == 0) ? kFlagTrue : kFlagFalse;
  const auto exit = process.Run([&](Port&) {
    ReadDefinitionFile(run);
    FindDefinitionSections(run);
    ParseDefinition(run);
    FreeDefinitionLines(run);
  });

  if (exit) {
    // A refusal: exit code 0 and one of the three messages.
    const std::u16string& message = run.question.TheCaptionLine;
    const bool known = message == kSectionsMissingMessage ||
                       message == kIncompleteDefinitionMessage ||
                       message == kUnreadableDefinitionMessage;
    if (*exit != 0 || !known) std::abort();
  } else {
    // An accepted definition holds no more than its lists allow.
    const UninstallDefinition& d = run.definition;
    if (d.FileEntries.empty() || d.FileEntries.size() > kMaxFileEntries ||
        d.DeleteKeyInstructions.size() > kMaxRegistryInstructions ||
        d.SetValueInstructions.size() > kMaxRegistryInstructions ||
        d.RunProgramItems.size() > kMaxRunProgramItems ||
        d.ProgramFoldersToRemove.size() > kMaxProgramFolders ||
        d.TaskItems.size() > kMaxTaskItems || !run.definitionReading.DefinitionLines.empty())
      std::abort();
  }
  return 0;
}
