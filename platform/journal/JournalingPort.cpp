#include "platform/journal/JournalingPort.h"

namespace qoz::journal {

JournalingPort::JournalingPort(Port& inner)
    : context_(inner),
      system_(context_),
      registry_(context_),
      files_(context_),
      port_{
          .system = system_,
          .clock = inner.clock,
          .sync = inner.sync,
          .ui = inner.ui,
          .registry = registry_,
          .security = inner.security,
          .files = files_,
          .resources = inner.resources,
          .dialogs = inner.dialogs,
          .folders = inner.folders,
          .processes = inner.processes,
          .accounts = inner.accounts,
          .programs = inner.programs,
          .libraries = inner.libraries,
          .fonts = inner.fonts,
          .network = inner.network,
          .restartManager = inner.restartManager,
          .tasks = inner.tasks,
          .policy = inner.policy,
      } {}

}  // namespace qoz::journal
