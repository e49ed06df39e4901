// Running qozun on the simulated machine: our own executable is a file marked to run qozun's
// Main (the program entry "qozun"), so every process of it, or of a copy of it, runs Main
// with its own command line and its own run context: the one a test starts, and those that
// qozun starts (CreateProcessW, ShellExecuteExW, a RunOnce value after SimMachine::Restart).
// Each run context lives as long as its process object (SimProcess::programState), so an
// interactive run leaves its dialog to the test.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/Main.h"
#include "platform/journal/JournalingPort.h"
#include "platform/sim/SimMachine.h"
#include "platform/sim/SimProcess.h"

namespace qoz::testing {

// The name of qozun's program entry on a machine.
inline constexpr char kQozunEntry[] = "qozun";

// Puts qozun on the machine at `imagePath`: the executable (version 1.0, unless a file is there
// already) with qozun's resources (unless it carries resources already), marked to run Main.
// Registers the entry on the machine.
void PutQozun(sim::SimMachine& machine, const std::u16string& imagePath);

// The run context of a process that runs qozun's Main; null for any other process.
RunContext* QozunRunOf(sim::SimProcess& process);

class QozunProcess {
 public:
  // Puts qozun at `imagePath` (PutQozun) and starts it there with the command line, as a
  // process that the test starts; Main has run to its end or its return when this returns.
  QozunProcess(sim::SimMachine& machine, const std::u16string& imagePath,
               const std::u16string& commandLine);

  sim::SimProcess& process() { return *process_; }
  RunContext& run() { return *QozunRunOf(*process_); }
  // The exit code when Main ended the process; nullopt when the run went on interactively.
  std::optional<std::uint32_t> exitCode() const { return exitCode_; }

  // Ends an interactive run the way its dialog would, through EndProgram.
  std::optional<std::uint32_t> End(std::int16_t exitCode);

 private:
  sim::SimProcess* process_;
  std::optional<std::uint32_t> exitCode_;
};

}  // namespace qoz::testing
