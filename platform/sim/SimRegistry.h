// The simulated process's port::Registry over the machine's registry tree. The process is the
// 32-bit program: without a WOW64 flag it sees the 32-bit view.
#pragma once

#include <map>
#include <vector>

#include "platform/Registry.h"
#include "platform/sim/SimRegistryTree.h"

namespace qoz::sim {

class SimProcess;

class SimRegistry final : public port::Registry {
 public:
  explicit SimRegistry(SimProcess& process) : process_(process) {}

  Result<port::RegKey> RegCreateKeyExW(port::RegKey parent, const std::u16string& subKey,
                                       std::uint32_t options, std::uint32_t access) override;
  Result<port::RegKey> RegOpenKeyExW(port::RegKey parent, const std::u16string& subKey,
                                     std::uint32_t options, std::uint32_t access) override;
  Result<port::RegKey> RegOpenCurrentUser(std::uint32_t access) override;
  Result<port::RegValue> RegQueryValueExW(port::RegKey key, const std::u16string& valueName,
                                          std::uint32_t bufferSize) override;
  Status RegSetValueExW(port::RegKey key, const std::u16string& valueName, std::uint32_t type,
                        const std::vector<std::uint8_t>& data) override;
  Status RegDeleteValueW(port::RegKey key, const std::u16string& valueName) override;
  Status RegDeleteKeyW(port::RegKey parent, const std::u16string& subKey) override;
  Status RegDeleteKeyExW(port::RegKey parent, const std::u16string& subKey,
                         std::uint32_t access) override;
  Result<std::u16string> RegEnumKeyExW(port::RegKey key, std::uint32_t index) override;
  Result<std::u16string> RegEnumValueW(port::RegKey key, std::uint32_t index) override;
  Status RegCloseKey(port::RegKey key) override;

  std::size_t OpenKeyCount() const { return open_.size(); }

 private:
  // A key as this process sees it: a hive, the path below it as written, and the view; and the
  // key the open found, after WOW64 redirection and the links on the way.
  struct OpenKey {
    SimHive hive = SimHive::kLocalMachine;
    std::vector<std::u16string> logical;
    bool view32 = true;
    std::uint32_t access = 0;
    SimHive physicalHive = SimHive::kLocalMachine;
    std::vector<std::u16string> physical;
    // Found by its written path alone: neither reached through a link nor a link itself. The
    // keys below any other key are found from that key, not from the written path.
    bool direct = true;
  };

  // The open key of a handle (predefined roots included); nullopt for an invalid handle.
  std::optional<OpenKey> Resolve(port::RegKey key) const;
  // The key `subKey` names below `parent`, found as an open with these options finds it; the
  // walk's error when there is none.
  Result<OpenKey> Below(const OpenKey& parent, const std::u16string& subKey, std::uint32_t access,
                        SimKeyOpen how);
  SimRegKeyNode* Node(const OpenKey& key);
  port::RegKey Keep(OpenKey key);
  Status DeleteKey(const OpenKey& parent, const std::u16string& subKey, std::uint32_t access);
  bool Is64BitWindows() const;

  SimProcess& process_;
  std::map<port::RegKey, OpenKey> open_;
  port::RegKey next_ = 0x1000;
};

}  // namespace qoz::sim
