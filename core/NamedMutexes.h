// The program's named mutexes: a table of four slots. Other programs of the installer
// platform learn from these names that an uninstall is under way; this program never waits
// for one.
#pragma once

#include <array>
#include <string>

#include "platform/Port.h"

namespace qoz {

struct NamedMutexTable {
  struct Slot {
    Handle handle = 0;    // 0 for an empty slot
    std::u16string name;  // empty for an empty slot
  };
  std::array<Slot, 4> slots;
  int heldCount = 0;
};

// Creates the named mutex with this process as its first owner and keeps it in the table.
// False when the table is full, the creation fails, or the mutex existed already and
// `allowExisting` is false (then nothing is kept).
bool CreateNamedMutex(Port& port, NamedMutexTable& table, const std::u16string& name,
                      bool allowExisting);

// Releases and closes every held mutex of exactly that name; whether any was held.
bool ReleaseNamedMutex(Port& port, NamedMutexTable& table, const std::u16string& name);

}  // namespace qoz
