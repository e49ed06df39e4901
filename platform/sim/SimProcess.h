// A process on the simulated machine: its image, command line, environment, working folder,
// handles and WOW64 state, and the port through which code running in it reaches the
// machine. Ending the process unwinds to its runner, which records the exit code.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/Port.h"
#include "platform/sim/SimAccounts.h"
#include "platform/sim/SimClock.h"
#include "platform/sim/SimDialogs.h"
#include "platform/sim/SimFileSystemPort.h"
#include "platform/sim/SimFolders.h"
#include "platform/sim/SimFonts.h"
#include "platform/sim/SimImage.h"
#include "platform/sim/SimLibraries.h"
#include "platform/sim/SimLocalPolicy.h"
#include "platform/sim/SimNetwork.h"
#include "platform/sim/SimTaskScheduler.h"
#include "platform/sim/SimProcesses.h"
#include "platform/sim/SimPrograms.h"
#include "platform/sim/SimRegistry.h"
#include "platform/sim/SimResources.h"
#include "platform/sim/SimRestartManager.h"
#include "platform/sim/SimSecurity.h"
#include "platform/sim/SimSync.h"
#include "platform/sim/SimSystem.h"
#include "platform/sim/SimUserInterface.h"

namespace qoz::sim {

class SimMachine;
struct SimKernelObject;
struct SimThread;

// Thrown by ExitProcess and caught only by SimProcess::Run. It derives from nothing, so no
// catch of std::exception can swallow the end of a process.
struct SimProcessExit {
  std::uint32_t exitCode = 0;
};

// How a program answers when the Restart Manager asks it to close (the end-session messages
// of a windowed program, the stop request of a service).
enum class SimCloseAnswer {
  kCloses,   // it ends at once
  kRefuses,  // it answers that it will not close
  kHangs,    // it does not answer
};

class SimProcess {
 public:
  SimProcess(SimMachine& machine, std::uint32_t pid, std::u16string imagePath,
             std::u16string commandLine);
  ~SimProcess();
  SimProcess(const SimProcess&) = delete;
  SimProcess& operator=(const SimProcess&) = delete;

  // Runs `entry` as this process's program. Returns the exit code when the program ended the
  // process, nullopt when `entry` returned and the process lives on (an interactive dialog).
  std::optional<std::uint32_t> Run(const std::function<void(Port&)>& entry);

  // Ends the process from outside (as TerminateProcess): closes its handles, abandons the
  // mutexes it owns and removes its windows.
  void Terminate(std::uint32_t exitCode);

  Port& port() { return port_; }
  SimRegistry& registry() { return registry_; }
  SimMachine& machine() { return machine_; }
  std::uint32_t pid() const { return pid_; }
  bool running() const { return !exitCode_.has_value(); }
  std::optional<std::uint32_t> exitCode() const { return exitCode_; }

  // --- Handles ---
  Handle AddHandle(std::shared_ptr<SimKernelObject> object);
  std::shared_ptr<SimKernelObject> Object(Handle handle) const;
  bool CloseHandle(Handle handle);
  std::size_t HandleCount() const { return handles_.size(); }
  const std::map<Handle, std::shared_ptr<SimKernelObject>>& Handles() const { return handles_; }
  // The dialogs it runs (its port's Dialogs), for a message that reaches its window from outside.
  SimDialogs& dialogs() { return dialogs_; }

  // --- What the process is ---
  std::u16string imagePath;
  std::u16string commandLine;
  std::u16string currentDirectory;
  std::map<std::u16string, std::pair<std::u16string, std::u16string>> environment;
  std::u16string userSid;                         // the account the process runs as
  std::optional<std::u16string> impersonatedSid;  // the account its thread acts as, if another
  std::uint32_t sessionId = 1;                    // its Terminal Services session
  bool elevated = true;           // runs with the full token of an administrator (UAC)
  bool redirectionOff = false;    // WOW64 file-system redirection switched off
  bool ghostingDisabled = false;  // DisableProcessWindowsGhosting was called
  std::uint32_t commonControlClasses = 0;
  std::uint64_t sleptMs = 0;                        // virtual time spent in Sleep
  std::uint64_t pumpRounds = 0;                     // how often waiting messages were let run
  std::vector<std::u16string> modules;              // loaded modules besides the image (held files)
  std::vector<std::shared_ptr<SimThread>> threads;  // the threads it started, in order
  std::set<std::string> enabledPrivileges;          // privileges enabled in the process token
  std::set<std::string> withheldPrivileges;  // privileges its token lacks (it holds the others)
  // --- How another process started it (CreateProcessW, ShellExecuteExW, ...) ---
  std::uint32_t parentPid = 0;              // the process that started it; 0: the test
  std::optional<int> startupShowWindow;     // the show command it was given, if any
  std::optional<std::uint64_t> endsAtTick;  // when its scripted program ends by itself
  std::uint32_t scriptedExitCode = 0;       // the code it then ends with
  bool is64BitImage = false;                // a 64-bit program (ours is 32-bit; see SimProcesses)
  bool refusesTermination = false;          // TerminateProcess is denied (a protected process)
  // --- How it meets the Restart Manager ---
  SimCloseAnswer closeAnswer = SimCloseAnswer::kCloses;
  std::u16string serviceName;  // the short name of the service it runs; empty: not a service
  bool critical = false;       // a critical process or service, which only a restart ends

 private:
  SimMachine& machine_;
  std::uint32_t pid_;
  std::optional<std::uint32_t> exitCode_;
  std::map<Handle, std::shared_ptr<SimKernelObject>> handles_;
  Handle nextHandle_ = 0x100;
  SimSystem system_;
  SimClock clock_;
  SimSync sync_;
  SimUserInterface ui_;
  SimRegistry registry_;
  SimSecurity security_;
  SimFileSystemPort files_;
  SimResources resources_;
  SimDialogs dialogs_;
  SimFolders folders_;
  SimProcesses processes_;
  SimAccounts accounts_;
  SimPrograms programs_;
  SimLibraries libraries_;
  SimFonts fonts_;
  SimNetwork network_;
  SimRestartManager restartManager_;
  SimTaskScheduler tasks_;
  SimLocalPolicy policy_;
  Port port_;

 public:
  // What the program running in the process keeps for as long as the process object lives
  // (the run context of a program entry). Declared last: it goes before the port it may use.
  std::shared_ptr<SimProgramState> programState;
};

}  // namespace qoz::sim
