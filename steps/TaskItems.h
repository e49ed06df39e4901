// The sequence's step for scheduled tasks: the definition's task items, in three passes (the
// tasks to create, then those to run, then those to delete), each item for the users it
// applies to and, when it says so, as the logged-on user. Failures are passed over silently.
#pragma once

namespace qoz {

struct RunContext;

// Nothing happens without items, before Windows Vista, or without the Task Scheduler.
void ProcessTaskItems(RunContext& run);

}  // namespace qoz
