// The definition's registry instructions, carried out in four passes in a fixed order:
// keys to create, values to set, values to delete, and keys to delete (last first, so that
// subkeys go before their parents). Nothing here shows a message; a record that fails leaves
// no trace and the pass goes on with the next. A key is deleted only when its guard
// (registry/KeyDeletionGuard.h) finds it the program's own. No registry link is followed by a
// record that sets or deletes: one whose key path meets a link acts on nothing, neither the link
// nor what it leads to, and the journal names the link.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Registry.h"

namespace qoz {

struct RunContext;

// A record's hive and the key path below it, with the record's view made current.
struct PreparedRecord {
  port::RegKey hive = port::kHkeyLocalMachine;
  std::u16string keyPath;
};

// Makes the record's view current and finds its hive: each hive name found in the path, in
// the order HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER, HKEY_CLASSES_ROOT, HKEY_USERS, takes the
// path after it; without any the hive is HKEY_LOCAL_MACHINE.
PreparedRecord PrepareRegistryRecord(RunContext& run, const std::u16string& keyPath,
                                     std::int16_t registryView);

// The number a DWORD instruction stands for: the leading number, as a REG_DWORD holds it. A
// number beyond what 32 bits hold (signed or unsigned) stands for nothing.
std::optional<std::int32_t> DwordOf(std::u16string_view text);

// The number a DWORD condition stands for: a whole number that a REG_DWORD can hold. A
// condition with a fraction or beyond 32 bits stands for no number and never holds, so that no
// value is overwritten by a rounded or wrapped-around condition.
std::optional<std::int32_t> ConditionNumberOf(std::u16string_view text);

void ProcessCreateKeys(RunContext& run);
void ProcessSetKeyValues(RunContext& run);
void ProcessDeleteValues(RunContext& run);
void ProcessDeleteKeys(RunContext& run);

}  // namespace qoz
