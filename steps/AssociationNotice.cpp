/*
 * Reads the run's registry changes and definition to decide whether the association notice is due,
 * and sends it through the port's folders.
 */
#include "steps/AssociationNotice.h"

#include "core/RunContext.h"

namespace qoz {

bool AssociationNoticeDue(const RunContext& run) {
  return run.registry.ClassesRootChanged || run.definition.ShellRefreshMode == 1;
}

void NotifyAssociationsChanged(RunContext& run) { run.port.folders.NotifyAssociationsChanged(); }

}  // namespace qoz
