// The simulated machine's registry: the machine hive (HKEY_LOCAL_MACHINE) and the users'
// hives (HKEY_USERS, one per account), with the WOW64 redirection of a 64-bit Windows. Tests
// state and compare registry content through the physical paths ("HKLM\SOFTWARE\...",
// "HKU\<sid>\...") without any redirection.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Registry.h"
#include "platform/SecurityDescriptor.h"

namespace qoz::sim {

struct SimRegKeyNode {
  std::u16string name;                                               // as created, case kept
  std::map<std::u16string, std::unique_ptr<SimRegKeyNode>> subkeys;  // by upper-cased name
  std::map<std::u16string, std::pair<std::u16string, port::RegValue>> values;  // by upper name
  bool denyWrite = false;  // creating, changing or deleting below this key is refused
  // Its own part of the security descriptor (SimObjectSecurity.h); none: inherits everything.
  std::optional<port::SecurityDescriptor> security;
};

enum class SimHive { kLocalMachine, kUsers };

class SimRegistryTree {
 public:
  SimRegistryTree();

  SimRegKeyNode& Root(SimHive hive) { return hive == SimHive::kLocalMachine ? machine_ : users_; }

  // The physical location of a logical path seen through a view. On 64-bit Windows the 32-bit
  // view sees HKLM\SOFTWARE\X as HKLM\SOFTWARE\Wow6432Node\X, and the redirected class keys
  // (CLSID, Interface, ...) under ...\Software\Classes in their Wow6432Node.
  static std::vector<std::u16string> Redirect(SimHive hive,
                                              const std::vector<std::u16string>& logical,
                                              bool view32, bool is64BitWindows);

  SimRegKeyNode* Find(SimHive hive, const std::vector<std::u16string>& physical);

  // --- For tests, by physical path: "HKLM\SOFTWARE\Vendor" or "HKU\S-1-5-...\Software" ---
  SimRegKeyNode* Find(const std::u16string& path);
  SimRegKeyNode& MakeKey(const std::u16string& path);
  void SetString(const std::u16string& path, const std::u16string& name,
                 const std::u16string& value, std::uint32_t type = port::kRegSz);
  void SetDword(const std::u16string& path, const std::u16string& name, std::uint32_t value);
  bool KeyExists(const std::u16string& path) { return Find(path) != nullptr; }
  // The value's data as text (REG_SZ, REG_EXPAND_SZ: up to the NUL; REG_DWORD: the number),
  // or nullopt when there is no such value.
  std::optional<std::u16string> ValueText(const std::u16string& path, const std::u16string& name);
  std::optional<std::uint32_t> ValueType(const std::u16string& path, const std::u16string& name);
  // The key and everything below it, one line per key and value, in name order, named from
  // the key itself:
  //   App
  //   App: Name = REG_SZ "text"
  //   App\Sub
  std::string Dump(const std::u16string& path);

  // Splits a path into its components, dropping empty ones.
  static std::vector<std::u16string> Components(const std::u16string& path);

 private:
  bool ParseTestPath(const std::u16string& path, SimHive& hive,
                     std::vector<std::u16string>& components);

  SimRegKeyNode machine_;
  SimRegKeyNode users_;
};

}  // namespace qoz::sim
