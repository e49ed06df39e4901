// Registers a task with the Task Scheduler from a parsed CREATE item: the definition built one
// property at a time (a refused property does not stop the rest), its folder made when needed,
// the registration proved by finding the task, and one retry without the highest run level
// when the item allows it.
#pragma once

#include <cstdint>

namespace qoz {

struct RunContext;
struct TaskCreateItem;

// The results of CreateScheduledTask.
inline constexpr std::int16_t kTaskNotRegistered = 0;
inline constexpr std::int16_t kTaskRegistered = 1;
inline constexpr std::int16_t kTaskRegisteredPartly = 2;  // a property was refused

// Registers the item's task: kTaskRegistered, kTaskRegisteredPartly, or kTaskNotRegistered (the
// folders the attempt made are then removed again as far as they are empty). Shows nothing.
std::int16_t CreateScheduledTask(RunContext& run, const TaskCreateItem& item);

}  // namespace qoz
