// A copy of what the simulated machine keeps on disk, taken at one moment, and the
// differences between two such copies. A test takes one before a run and one after it, and
// reads the differences as lines ("removed file C:\App\app.exe") or checks them against what
// the run may touch (tests/support/Ownership.h).
//
// The snapshot holds the file system (every drive and share: files and folders with their
// attributes, content, version resource, link target and own security), the registry as
// stored (so the 32-bit view is the Wow6432Node keys; every key with its values' types and
// bytes and its own security) and the
// operations pending at the next restart. Items are keyed by their upper-cased path, as
// Windows compares them; each keeps its path as written for the messages. Scheduled tasks are
// to join here once the machine has them.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/System.h"
#include "platform/sim/SimFileSystem.h"

namespace qoz::sim {

class SimMachine;

struct SimFileEntry {
  std::u16string path;  // as written: "C:\Program Files\App\app.exe"
  bool isFolder = false;
  std::uint32_t attributes = 0;
  std::vector<std::uint8_t> content;
  std::optional<port::FixedFileVersion> version;
  std::u16string reparseTarget;  // a junction's or symbolic link's target
  std::u16string security;       // its own security (SimObjectSecurity.h); empty: the default
};

struct SimValueEntry {
  std::u16string name;  // as written; empty for the default value
  std::uint32_t type = 0;
  std::vector<std::uint8_t> data;
};

struct SimKeyEntry {
  std::u16string path;                             // "HKLM\SOFTWARE\Wow6432Node\Vendor"
  std::map<std::u16string, SimValueEntry> values;  // by upper-cased name
  std::u16string security;  // its own security (SimObjectSecurity.h); empty: the default
  bool link = false;        // a registry link (its target is its value "SymbolicLinkValue")
};

struct SimSnapshot {
  std::map<std::u16string, SimFileEntry> files;  // files and folders, by upper-cased path
  std::map<std::u16string, SimKeyEntry> keys;    // by upper-cased path ("HKLM\...", "HKU\...")
  std::vector<SimPendingRename> pendingRenames;  // in order
  // Each pending operation's source by its long path, as the file system knew it when the
  // snapshot was taken (the source as recorded when it was not there): what the differences
  // name the operation by, whatever form the program recorded it in.
  std::vector<std::u16string> pendingSources;
};

// Copies the machine's files, registry and pending operations.
SimSnapshot TakeSnapshot(SimMachine& machine);

// One difference between two snapshots.
struct SimDifference {
  enum class Change { kAdded, kRemoved, kChanged };
  enum class Item { kFile, kFolder, kKey, kValue, kPendingRename };
  Change change = Change::kChanged;
  Item item = Item::kFile;
  std::u16string path;       // the file, folder or key; a pending operation's source
  std::u16string valueName;  // for a value
  std::string detail;        // what changed: "content 10 bytes -> 4 bytes, attributes 0x1 -> 0x0"

  // "changed value HKLM\SOFTWARE\Vendor: Name (type 1 -> 4)"
  std::string Text() const;
};

// What differs from `before` to `after`: files and folders, keys, values, then pending
// operations, each in path order.
std::vector<SimDifference> Diff(const SimSnapshot& before, const SimSnapshot& after);

// The differences as text, one line each.
std::string DiffText(const std::vector<SimDifference>& differences);

}  // namespace qoz::sim
