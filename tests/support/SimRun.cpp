#include "tests/support/SimRun.h"

#include "tests/support/AclToolProgram.h"
#include "tests/support/QozunResources.h"

namespace qoz::testing {
namespace {

// qozun as its entry point makes it: the process's port under the journal, and one run context.
struct QozunState : sim::SimProgramState {
  // journaling is declared before run, so it is built first and run receives its journaled port.
  explicit QozunState(Port& port) : journaling(port), run(journaling.port()) {
    run.journal = &journaling.journal();
  }
  journal::JournalingPort journaling;
  RunContext run;
};

void RunMain(sim::SimProcess& process) {
  auto state = std::make_shared<QozunState>(process.port());
  // The state is stored on the process before Main starts, so QozunRunOf finds it during the run
  // and it lives as long as the process.
  process.programState = state;
  Main(state->run);
}

}  // namespace

void PutQozun(sim::SimMachine& machine, const std::u16string& imagePath) {
  machine.AddProgramEntry(kQozunEntry, RunMain);
  // An existing file is kept as it is, with its version and resources.
  if (!machine.Files().FileExists(imagePath)) machine.Files().PutExecutable(imagePath, 1, 0);
  // Our own executable carries its resources, unless the test gave it others.
  if (machine.Files().Find(imagePath)->image.resources.empty()) {
    PutQozunResources(machine, imagePath);
    // The ACL tool is installed only together with qozun's own resources.
    InstallAclTool(machine, imagePath);
  }
  machine.MarkProgramEntry(imagePath, kQozunEntry);
}

RunContext* QozunRunOf(sim::SimProcess& process) {
  // Any other program's state, or none at all, fails the cast and yields null.
  auto* state = dynamic_cast<QozunState*>(process.programState.get());
  return state == nullptr ? nullptr : &state->run;
}

QozunProcess::QozunProcess(sim::SimMachine& machine, const std::u16string& imagePath,
                           const std::u16string& commandLine) {
  PutQozun(machine, imagePath);
  process_ = &machine.CreateProcess(imagePath, commandLine);
  machine.StartProgram(*process_, imagePath);
  // Read after StartProgram returns; it stays empty when Main left the run waiting on its dialog.
  exitCode_ = process_->exitCode();
}

std::optional<std::uint32_t> QozunProcess::End(std::int16_t code) {
  RunContext& context = run();
  // EndProgram runs inside the process, so the exit code comes from the process just as a dialog
  // ending the run would produce it.
  exitCode_ = process_->Run([&context, code](Port&) { EndProgram(context, code); });
  return exitCode_;
}

}  // namespace qoz::testing
