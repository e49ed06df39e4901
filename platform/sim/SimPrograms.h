// The simulated process's port::Programs: starting the programs of the machine, waiting for
// them and their exit codes.
#pragma once

#include "platform/Programs.h"

namespace qoz::sim {

// A forward declaration is enough here because the class only ever holds a reference to the
// process.
class SimProcess;

// The simulated machine's program-starting calls for one simulated process, behind the
// port::Programs interface that real code also uses.
class SimPrograms final : public port::Programs {
 public:
  // Only a reference is kept, so the SimProcess must outlive this object.
  explicit SimPrograms(SimProcess& process) : process_(process) {}

  Result<port::StartedProcess> CreateProcessW(const port::ProcessStart& start) override;
  Result<port::StartedProcess> CreateProcessWithTokenW(Handle token,
                                                       const port::ProcessStart& start) override;
  Result<Handle> ShellExecuteExW(const port::ShellExecution& execution) override;
  // Unlike the calls that return a Result, this returns a plain integer, so success or failure has
  // to be read from the value itself.
  std::uintptr_t ShellExecuteW(const std::u16string& verb, const std::u16string& file,
                               const std::u16string& parameters, const std::u16string& directory,
                               int show) override;
  std::uint32_t WaitForSingleObject(Handle process, std::uint32_t milliseconds) override;
  Result<std::uint32_t> GetExitCodeProcess(Handle process) override;
  // This also returns a plain integer rather than a Result.
  std::uintptr_t SHGetFileInfoExeType(const std::u16string& path) override;
  Result<std::u16string> FindExecutableW(const std::u16string& file) override;

 private:
  // Not owned; it is bound once at construction and never reseated.
  SimProcess& process_;
};

}  // namespace qoz::sim
