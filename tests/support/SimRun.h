// Running qozun on the simulated machine: a process of our own executable whose program is
// Main, with its run context kept alive for as long as the process lives (an interactive run
// leaves its dialog to the test).
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/Main.h"
#include "platform/sim/SimMachine.h"
#include "platform/sim/SimProcess.h"

namespace qoz::testing {

class QozunProcess {
 public:
  // Starts `imagePath` with the command line and runs Main in it. The image is put on the
  // machine's disk (version 1.0) unless it is there already.
  QozunProcess(sim::SimMachine& machine, const std::u16string& imagePath,
               const std::u16string& commandLine);

  sim::SimProcess& process() { return *process_; }
  RunContext& run() { return *run_; }
  // The exit code when Main ended the process; nullopt when the run went on interactively.
  std::optional<std::uint32_t> exitCode() const { return exitCode_; }

  // Ends an interactive run the way its dialog would, through EndProgram.
  std::optional<std::uint32_t> End(std::int16_t exitCode);

 private:
  sim::SimProcess* process_;
  std::unique_ptr<RunContext> run_;
  std::optional<std::uint32_t> exitCode_;
};

}  // namespace qoz::testing
