// The registry access layer every step reads and writes the registry through: one current
// view for the whole run (the 32-bit program's own view, or the 64-bit one), and the rule that
// HKEY_CURRENT_USER means the logged-on user's hive while the run acts for that user.
//
// Every operation closes every key it opened. When opening a key fails, the operation still
// makes its next call with the null key and gives back the failure that call reports.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "core/RegistryState.h"
#include "platform/Registry.h"

namespace qoz {

struct RunContext;

// The kinds SetRegValue writes.
inline constexpr int kRegKindText = 1;
inline constexpr int kRegKindExpandText = 2;
inline constexpr int kRegKindNumber = 4;

// The view setters. `bitness64Mode` is the installation's: 0 for a 32-bit one, 1 or 2 for a
// 64-bit one.
void SetRegView64(RegistryState& state);
void SetRegView32(RegistryState& state);
void SetDefaultRegView(RegistryState& state, int bitness64Mode);
void SetUninstallEntryRegView(RegistryState& state, int bitness64Mode);

// The operations. `hive` is one of the predefined roots.
void CreateRegKey(RunContext& run, port::RegKey hive, const std::u16string& keyPath);
void ReadRegValue(RunContext& run, port::RegKey hive, const std::u16string& keyPath,
                  const std::u16string& valueName);
bool QueryRegValue(RunContext& run, port::RegKey hive, const std::u16string& keyPath,
                   const std::u16string& valueName);
bool RegKeyExists(RunContext& run, port::RegKey hive, const std::u16string& keyPath);
// Writes text (kinds 1 and 2) or a number (kind 4). Text of kind 1 with two "%" becomes kind
// 2, and the caller sees the change. Any other kind writes nothing and gives 0.
std::uint32_t SetRegValue(RunContext& run, port::RegKey hive, const std::u16string& keyPath,
                          const std::u16string& valueName,
                          const std::variant<std::u16string, std::int32_t>& data, int& kind);
std::uint32_t DeleteRegValue(RunContext& run, port::RegKey hive, const std::u16string& keyPath,
                             const std::u16string& valueName);
// Deletes the subkey of the parent (the hive itself when `parentPath` is empty) in the current
// view: by RegDeleteKeyExW in the 64-bit view, by RegDeleteKeyW in the 32-bit one.
std::uint32_t DeleteRegSubkey(RunContext& run, port::RegKey hive, const std::u16string& parentPath,
                              const std::u16string& subkeyName);

// The operations the registry instructions change the registry through. As SetRegValue,
// DeleteRegValue and DeleteRegSubkey, but no registry link is followed: every key on the path is
// opened by itself as it is (REG_OPTION_OPEN_LINK), from the hive down, and the operation acts
// through the keys so opened. A key on the way that is a link (it has the value
// "SymbolicLinkValue" of type REG_LINK), the key itself and a subkey to delete included, ends
// the operation: nothing is done, neither to the link nor behind it, the journal names the link,
// and the status is kRegistryLinkRefused. A key deleted is deleted through its own opened key.
inline constexpr std::uint32_t kRegistryLinkRefused = 1920;  // ERROR_CANT_ACCESS_FILE
std::uint32_t SetRegValueUnlinked(RunContext& run, port::RegKey hive, const std::u16string& keyPath,
                                  const std::u16string& valueName,
                                  const std::variant<std::u16string, std::int32_t>& data,
                                  int& kind);
std::uint32_t DeleteRegValueUnlinked(RunContext& run, port::RegKey hive,
                                     const std::u16string& keyPath,
                                     const std::u16string& valueName);
std::uint32_t DeleteRegSubkeyUnlinked(RunContext& run, port::RegKey hive,
                                      const std::u16string& parentPath,
                                      const std::u16string& subkeyName);

// The first registry link on the key path in the current view, the key itself included: its
// path below the hive, up to and with the link; empty when there is none, or when the path
// cannot be opened that far.
std::u16string RegistryLinkOnPath(RunContext& run, port::RegKey hive,
                                  const std::u16string& keyPath);

// Notes in the journal that an operation on `keyPath` met the registry link at `linkPath` (both
// below `hive`, in the current view) and did nothing.
void NoteRegistryLink(RunContext& run, port::RegKey hive, const std::u16string& linkPath,
                      const std::u16string& keyPath);

// The text values (REG_SZ, REG_EXPAND_SZ) of a key in the current view, each as its data up to
// the first NUL; none when the key cannot be opened.
std::vector<std::u16string> ReadRegTexts(RunContext& run, port::RegKey hive,
                                         const std::u16string& keyPath);

// Reads a value of an open key: the status (0 read, the Windows status, or -1 for a type
// that is neither text nor number) and, when read, its data.
std::int32_t ReadValueData(port::Registry& registry, port::RegKey key,
                           const std::u16string& valueName, RegReadValue& data);

// Writes a value of an open key; the Windows status, 0 for a kind that writes nothing.
std::uint32_t WriteValueData(port::Registry& registry, port::RegKey key,
                             const std::u16string& valueName, int kind,
                             const std::variant<std::u16string, std::int32_t>& data);

}  // namespace qoz
