#include "core/NamedMutexes.h"

#include <algorithm>

namespace qoz {

bool CreateNamedMutex(Port& port, NamedMutexTable& table, const std::u16string& name,
                      bool allowExisting) {
  const auto slot = std::find_if(table.slots.begin(), table.slots.end(),
                                 [](const NamedMutexTable::Slot& s) { return s.handle == 0; });
  if (slot == table.slots.end()) return false;

  const auto ansiName = port.system.WideCharToMultiByte(port::kCodePageAnsi, name);
  if (!ansiName.ok()) return false;
  const port::MutexCreation created = port.sync.CreateMutexA(true, ansiName.value);
  if (created.handle == 0) return false;

  if (created.lastError != winerr::kAlreadyExists || allowExisting) {
    slot->handle = created.handle;
    slot->name = name;
    ++table.heldCount;
    return true;
  }
  (void)port.system.CloseHandle(created.handle);
  return false;
}

bool ReleaseNamedMutex(Port& port, NamedMutexTable& table, const std::u16string& name) {
  bool released = false;
  for (auto& slot : table.slots) {
    if (slot.handle == 0 || slot.name != name) continue;
    (void)port.sync.ReleaseMutex(slot.handle);
    (void)port.system.CloseHandle(slot.handle);
    slot = {};
    --table.heldCount;
    released = true;
  }
  return released;
}

}  // namespace qoz
