/*
 * Builds each journaling wrapper on the one shared context, then assembles a Port that uses those
 * wrappers where the journal intercepts calls, and the inner port's own clock, sync, resources,
 * folders, accounts and network elsewhere.
 */
#include "platform/journal/JournalingPort.h"

namespace qoz::journal {

// Members are built in declaration order, and context_ is declared first, so it exists before the
// wrappers that hold a reference to it.
JournalingPort::JournalingPort(Port& inner)
    : context_(inner),
      system_(context_),
      registry_(context_),
      files_(context_),
      ui_(context_),
      security_(context_),
      dialogs_(context_),
      processes_(context_),
      programs_(context_),
      libraries_(context_),
      fonts_(context_),
      restartManager_(context_),
      tasks_(context_),
      policy_(context_),
      port_{
          .system = system_,
          .clock = inner.clock,
          .sync = inner.sync,
          .ui = ui_,
          .registry = registry_,
          .security = security_,
          .files = files_,
          .resources = inner.resources,
          .dialogs = dialogs_,
          .folders = inner.folders,
          .processes = processes_,
          .accounts = inner.accounts,
          .programs = programs_,
          .libraries = libraries_,
          .fonts = fonts_,
          .network = inner.network,
          .restartManager = restartManager_,
          .tasks = tasks_,
          .policy = policy_,
      } {}

}  // namespace qoz::journal
