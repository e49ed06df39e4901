// A port that wraps another and keeps the journal of the run (ActionJournal.h): the calls
// that change the machine are recorded as they pass through, or, in a preview, answered
// without being made. While the journal is off every call passes through unchanged.
#pragma once

#include "platform/Port.h"
#include "platform/journal/JournalContext.h"
#include "platform/journal/JournalingDialogs.h"
#include "platform/journal/JournalingFileSystem.h"
#include "platform/journal/JournalingFonts.h"
#include "platform/journal/JournalingLibraries.h"
#include "platform/journal/JournalingLocalPolicy.h"
#include "platform/journal/JournalingProcesses.h"
#include "platform/journal/JournalingPrograms.h"
#include "platform/journal/JournalingRegistry.h"
#include "platform/journal/JournalingRestartManager.h"
#include "platform/journal/JournalingSecurity.h"
#include "platform/journal/JournalingSystem.h"
#include "platform/journal/JournalingTaskScheduler.h"
#include "platform/journal/JournalingUserInterface.h"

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
  JournalingUserInterface ui_;
  JournalingSecurity security_;
  JournalingDialogs dialogs_;
  JournalingProcesses processes_;
  JournalingPrograms programs_;
  JournalingLibraries libraries_;
  JournalingFonts fonts_;
  JournalingRestartManager restartManager_;
  JournalingTaskScheduler tasks_;
  JournalingLocalPolicy policy_;
  Port port_;
};

}  // namespace qoz::journal
