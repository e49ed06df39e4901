#include "tests/support/SimRun.h"

#include "base/Text.h"
#include "tests/support/QozunResources.h"

namespace qoz::testing {

QozunProcess::QozunProcess(sim::SimMachine& machine, const std::u16string& imagePath,
                           const std::u16string& commandLine)
    : process_(&machine.CreateProcess(imagePath, commandLine)) {
  if (!machine.Files().FileExists(imagePath)) machine.Files().PutExecutable(imagePath, 1, 0);
  // Our own executable carries its resources, unless the test gave it others.
  if (!machine.moduleResources.contains(UpperCase(imagePath)))
    PutQozunResources(machine, imagePath);
  run_ = std::make_unique<RunContext>(process_->port());
  exitCode_ = process_->Run([this](Port&) { Main(*run_); });
}

std::optional<std::uint32_t> QozunProcess::End(std::int16_t code) {
  exitCode_ = process_->Run([this, code](Port&) { EndProgram(*run_, code); });
  return exitCode_;
}

}  // namespace qoz::testing
