// The simulated process's port::Folders: the machine's Windows folders, and the temporary
// folder from the process's environment as Windows finds it.
#pragma once

#include "platform/Folders.h"

namespace qoz::sim {

class SimProcess;

class SimFolders final : public port::Folders {
 public:
  explicit SimFolders(SimProcess& process) : process_(process) {}

  Result<std::u16string> SHGetSpecialFolderLocation(std::int32_t csidl) override;
  Result<port::BufferAnswer> GetTempPathW(std::uint32_t bufferLength) override;
  Result<port::BufferAnswer> GetWindowsDirectoryW(std::uint32_t bufferLength) override;
  Result<port::BufferAnswer> GetSystemDirectoryW(std::uint32_t bufferLength) override;
  Result<port::BufferAnswer> GetSystemWow64DirectoryW(std::uint32_t bufferLength) override;
  void NotifyAssociationsChanged() override;

 private:
  SimProcess& process_;
};

}  // namespace qoz::sim
