#include "core/NamedMutexes.h"

#include <algorithm>

#include "core/ScopedHandles.h"

namespace qoz {

bool CreateNamedMutex(Port& port, NamedMutexTable& table, const std::u16string& name,
                      bool allowExisting) {
  const auto slot = std::find_if(table.slots.begin(), table.slots.end(),
                                 [](const NamedMutexTable::Slot& s) { return s.handle == 0; });
  if (slot == table.slots.end()) return false;

  const auto ansiName = port.system.WideCharToMultiByte(port::kCodePageAnsi, name);
  if (!ansiName.ok()) return false;
  const port::MutexCreation created = port.sync.CreateMutexA(true, ansiName.value);
  ScopedHandle mutex(port.system, created.handle);
  if (!mutex) return false;
  // A mutex that already existed is not ours to hold unless asked for; it is closed again.
  if (created.lastError == winerr::kAlreadyExists && !allowExisting) return false;
  slot->handle = mutex.release();  // held in the table for the run
  slot->name = name;
  ++table.heldCount;
  return true;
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
