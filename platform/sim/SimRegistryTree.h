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
  // A registry link (made with REG_OPTION_CREATE_LINK): opening it opens the key its value
  // "SymbolicLinkValue" (REG_LINK, "\REGISTRY\MACHINE\..." or "\REGISTRY\USER\...") names,
  // unless it is the last key opened and REG_OPTION_OPEN_LINK asks for the link itself.
  bool link = false;
  // Its own part of the security descriptor (SimObjectSecurity.h); none: inherits everything.
  std::optional<port::SecurityDescriptor> security;
};

enum class SimHive { kLocalMachine, kUsers };

// The name a registry link gives its target by.
inline constexpr char16_t kSymbolicLinkValue[] = u"SymbolicLinkValue";

// How a walk through the registry takes the keys on its way.
enum class SimKeyOpen {
  kFollow,      // every link on the way is followed (RegOpenKeyExW)
  kOpenLink,    // so is every link but the last key, which is taken as it is (REG_OPTION_OPEN_LINK)
  kCreate,      // as kFollow, and missing keys are made (RegCreateKeyExW)
  kCreateLink,  // as kCreate, and a missing last key is made a link, an existing one taken as it
                // is (REG_OPTION_CREATE_LINK)
};

// Where a walk through the registry ended: the key, or the error that stopped it.
struct SimKeyWalk {
  SimRegKeyNode* node = nullptr;
  SimHive hive = SimHive::kLocalMachine;
  std::vector<std::u16string> physical;  // the key's path below the hive, links followed
  bool throughLink = false;              // a link was followed on the way
  std::uint32_t error = 0;
};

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

  // Walks `rest` from the key at `base` (a path already walked), following the registry links
  // on the way as Windows does: the open goes on at the link's target, from the root. The walk
  // fails with ERROR_FILE_NOT_FOUND where a key is missing (when not making it) or a link names
  // no key, with ERROR_ACCESS_DENIED where a key may not be made, and with
  // ERROR_CANT_RESOLVE_FILENAME after too many links.
  SimKeyWalk Walk(SimHive hive, const std::vector<std::u16string>& base,
                  const std::vector<std::u16string>& rest, SimKeyOpen how);
  // The hive and path a link's "SymbolicLinkValue" names; nullopt when it names none.
  static std::optional<std::pair<SimHive, std::vector<std::u16string>>> LinkTarget(
      const SimRegKeyNode& link);

  // --- For tests, by physical path: "HKLM\SOFTWARE\Vendor" or "HKU\S-1-5-...\Software" ---
  SimRegKeyNode* Find(const std::u16string& path);
  SimRegKeyNode& MakeKey(const std::u16string& path);
  void SetString(const std::u16string& path, const std::u16string& name,
                 const std::u16string& value, std::uint32_t type = port::kRegSz);
  void SetDword(const std::u16string& path, const std::u16string& name, std::uint32_t value);
  // A registry link at `path` to the key `target` (a test path too), as a program makes one
  // with REG_OPTION_CREATE_LINK; the target need not exist.
  void MakeLink(const std::u16string& path, const std::u16string& target);
  bool KeyExists(const std::u16string& path) { return Find(path) != nullptr; }
  // The value's data as text (REG_SZ, REG_EXPAND_SZ: up to the NUL; REG_DWORD: the number),
  // or nullopt when there is no such value.
  std::optional<std::u16string> ValueText(const std::u16string& path, const std::u16string& name);
  std::optional<std::uint32_t> ValueType(const std::u16string& path, const std::u16string& name);
  // The key and everything below it, one line per key and value, in name order, named from
  // the key itself (a link is marked, and its target is its value):
  //   App
  //   App: Name = REG_SZ "text"
  //   App\Sub
  //   App\Linked (link)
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
