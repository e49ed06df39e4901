// The simulated process's port::Libraries: the libraries it loads (their files join the
// process's modules, and so are held) and the threads it starts at their exports. A thread runs
// synchronously on the virtual clock: the export does its work when the thread starts, and the
// thread ends once its running time has passed (SimExport).
#pragma once

#include <map>
#include <string>

#include "platform/Libraries.h"

namespace qoz::sim {

class SimProcess;

class SimLibraries final : public port::Libraries {
 public:
  explicit SimLibraries(SimProcess& process) : process_(process) {}

  Result<port::LibraryHandle> LoadLibraryW(const std::u16string& path) override;
  Result<port::EntryAddress> GetProcAddress(port::LibraryHandle library,
                                            const std::string& name) override;
  Status FreeLibrary(port::LibraryHandle library) override;
  Result<Handle> CreateThread(port::EntryAddress entry) override;
  std::uint32_t WaitForSingleObject(Handle thread, std::uint32_t milliseconds) override;
  Status TerminateThread(Handle thread, std::uint32_t exitCode) override;
  bool Is64BitProcess() override;

 private:
  struct Loaded {
    std::u16string path;  // the full path, as it stands in the process's modules
    int loads = 0;
  };
  struct Entry {
    port::LibraryHandle library = 0;
    std::string name;
  };

  SimProcess& process_;
  std::map<port::LibraryHandle, Loaded> loaded_;
  std::map<port::EntryAddress, Entry> entries_;
  port::LibraryHandle nextLibrary_ = 0x70000000;
};

}  // namespace qoz::sim
