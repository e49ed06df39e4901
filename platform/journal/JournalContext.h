// What the journaling port's parts share: the port they wrap, the journal they write, and the
// handles a preview gives out for objects it did not make.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "platform/Port.h"
#include "platform/journal/ActionJournal.h"

namespace qoz::journal {

// Handles of objects that exist only in a preview (a file it did not create, a key it did not
// make, a program it did not start). Their values lie in a range Windows does not give out
// for kernel or registry handles, so they never meet a real one.
class FakeHandles {
 public:
  Handle Allocate();
  bool Owns(Handle handle) const { return live_.count(handle) != 0; }
  // Whether the handle was one of ours; it is gone afterwards.
  bool Release(Handle handle) { return live_.erase(handle) != 0; }

 private:
  static constexpr Handle kFirst = 0x6A000000;
  Handle next_ = kFirst;
  std::unordered_set<Handle> live_;
};

struct JournalContext {
  explicit JournalContext(Port& innerPort) : inner(innerPort) {}
  JournalContext(const JournalContext&) = delete;
  JournalContext& operator=(const JournalContext&) = delete;

  Port& inner;
  ActionJournal journal;
  FakeHandles handles;

  // Files opened for writing, by handle, until their handle is closed: the write is recorded
  // once, when the file is made or first written to.
  struct OpenFile {
    std::u16string path;
    bool recorded = false;
  };
  std::unordered_map<Handle, OpenFile> openForWriting;
  // Files and folders opened with DELETE access, by handle, until their handle is closed: the
  // path they were opened by, which a deletion through the handle is recorded under, and
  // whether it is a folder, once the handle's information has said so.
  struct OpenForDeletion {
    std::u16string path;
    bool kindKnown = false;
    bool folder = false;
  };
  std::unordered_map<Handle, OpenForDeletion> openForDeletion;

  // Programs the run started, by process handle, until their end is recorded or their handle
  // is closed: the program as the journal named it when it started.
  std::unordered_map<Handle, std::u16string> startedPrograms;
  // Processes the run opened, by handle, until the handle is closed: the process ID.
  std::unordered_map<Handle, std::uint32_t> openedProcesses;
};

}  // namespace qoz::journal
