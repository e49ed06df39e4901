// A port that wraps another and keeps the journal of the run (ActionJournal.h): the calls
// that change the machine are recorded as they pass through, or, in a preview, answered
// without being made. While the journal is off every call passes through unchanged.
#pragma once

#include "platform/Port.h"
#include "platform/journal/JournalContext.h"
#include "platform/journal/JournalingFileSystem.h"
#include "platform/journal/JournalingRegistry.h"
#include "platform/journal/JournalingSystem.h"

namespace qoz::journal {

class JournalingPort {
 public:
  explicit JournalingPort(Port& inner);
  JournalingPort(const JournalingPort&) = delete;
  JournalingPort& operator=(const JournalingPort&) = delete;

  Port& port() { return port_; }
  ActionJournal& journal() { return context_.journal; }

 private:
  JournalContext context_;
  JournalingSystem system_;
  JournalingRegistry registry_;
  JournalingFileSystem files_;
  Port port_;
};

}  // namespace qoz::journal
