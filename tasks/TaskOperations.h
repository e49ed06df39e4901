// Running, stopping and deleting registered tasks, and deleting folders of tasks. Each
// operation makes its own connection and releases everything before it returns; failures are
// silent and give false. The folders of Windows' own tasks (any path with "Microsoft" in it)
// and the root folder's tasks as a whole are never touched.
#pragma once

#include <cstdint>
#include <string>

namespace qoz {

struct RunContext;

// Whether the Task Scheduler's service object can be created (released at once, unconnected).
bool IsTaskSchedulerAvailable(RunContext& run);

// Starts a registered task: a plain run without a session and flags; otherwise in the session
// (-1: the console's, with the flag that uses it) with the flags and the account. Does not wait.
bool RunScheduledTask(RunContext& run, const std::u16string& taskName,
                      const std::u16string& taskFolder, const std::u16string& exeParams,
                      std::int16_t sessionId, std::int16_t extraFlags,
                      const std::u16string& userAcct);

// Stops (unless `noStop`) and deletes a task, then its folder's empty levels; false, with no
// level removed, when the task is not deleted. The name "*.*"
// deletes every task of the folder, "*.*<RECURSIVE>" the folder with its sub-folders.
bool DeleteScheduledTask(RunContext& run, const std::u16string& taskName,
                         const std::u16string& taskFolder, bool noStop);

// Every task of the folder, hidden ones included, then the folder when no visible task is left
// and, unless `thisFolderOnly`, its parent levels as far as they are empty. Not the root.
bool DeleteFolderTasks(RunContext& run, const std::u16string& folderPath, bool noStop,
                       bool thisFolderOnly);

// The folder's tasks and folders two levels down, then the folder and its empty parents.
bool DeleteTaskFolderTree(RunContext& run, const std::u16string& folderPath, bool noStop);

}  // namespace qoz
