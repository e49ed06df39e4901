#include "tasks/TaskOperations.h"

#include <vector>

#include "base/Text.h"
#include "core/RunContext.h"
#include "tasks/TaskConnection.h"

namespace qoz {
namespace {

bool IsRoot(const std::u16string& folder) {
  const std::u16string trimmed = Trim(folder);
  return trimmed.empty() || trimmed == u"\\";
}

// Stops the task's running instances and lets the dialogs' messages run; false when the task
// cannot be found or stopped.
bool StopTask(RunContext& run, TaskConnection& connection, port::TaskObject folder,
              const std::u16string& name) {
  port::TaskScheduler& tasks = connection.tasks();
  const auto task = tasks.GetTask(folder, name);
  if (!task.ok()) return false;
  ScopedTaskObject owned(tasks, task.value);
  const bool stopped = tasks.Stop(task.value).ok();
  run.port.ui.PumpWaitingMessages();
  return stopped;
}

}  // namespace

bool IsTaskSchedulerAvailable(RunContext& run) {
  const auto service = run.port.tasks.CreateService();
  if (!service.ok()) return false;
  run.port.tasks.Release(service.value);
  return true;
}

bool RunScheduledTask(RunContext& run, const std::u16string& taskName,
                      const std::u16string& taskFolder, const std::u16string& exeParams,
                      std::int16_t sessionId, std::int16_t extraFlags,
                      const std::u16string& userAcct) {
  const std::u16string folderPath = IsRoot(taskFolder) ? u"\\" : taskFolder;
  port::TaskScheduler& tasks = run.port.tasks;
  TaskConnection connection(tasks);
  ScopedTaskObject folder = connection.Folder(folderPath);
  if (!folder.ok()) return false;
  const auto task = tasks.GetTask(folder.get(), taskName);
  if (!task.ok()) return false;
  ScopedTaskObject owned(tasks, task.value);

  std::int32_t session = sessionId;
  if (session == -1)
    session = static_cast<std::int32_t>(run.port.processes.WTSGetActiveConsoleSessionId());
  if (session < 0 && extraFlags <= 0) return tasks.Run(task.value, exeParams).ok();
  std::int32_t flags = extraFlags;
  if (session >= 0) flags |= port::kTaskRunUseSessionId;
  return tasks.RunEx(task.value, exeParams, flags, session, userAcct).ok();
}

bool DeleteScheduledTask(RunContext& run, const std::u16string& taskName,
                         const std::u16string& taskFolder, bool noStop) {
  if (Contains(UpperCase(taskFolder), u"MICROSOFT")) return false;
  const std::u16string name = Trim(taskName);
  if (UpperCase(name) == u"*.*<RECURSIVE>") return DeleteTaskFolderTree(run, taskFolder, noStop);
  if (name == u"*.*") return DeleteFolderTasks(run, taskFolder, noStop, false);

  const std::u16string folderPath = IsRoot(taskFolder) ? u"\\" : taskFolder;
  port::TaskScheduler& tasks = run.port.tasks;
  TaskConnection connection(tasks);
  ScopedTaskObject folder = connection.Folder(folderPath);
  if (!folder.ok()) return false;
  if (!noStop && !StopTask(run, connection, folder.get(), taskName)) return false;
  if (!tasks.DeleteTask(folder.get(), taskName).ok()) return false;
  if (folderPath == u"\\") return true;
  const auto visible = tasks.GetTasks(folder.get(), 0);
  if (!visible.ok() || !visible.value.empty()) return true;
  folder.reset();
  return DeleteTaskFolderLevels(connection, folderPath, true);
}

bool DeleteFolderTasks(RunContext& run, const std::u16string& folderPath, bool noStop,
                       bool thisFolderOnly) {
  if (IsRoot(folderPath)) return false;
  port::TaskScheduler& tasks = run.port.tasks;
  TaskConnection connection(tasks);
  ScopedTaskObject folder = connection.Folder(folderPath);
  if (!folder.ok()) return false;
  const auto names = tasks.GetTasks(folder.get(), port::kTaskEnumHidden);
  if (!names.ok()) return false;
  for (const std::u16string& name : names.value) {
    if (!noStop && !StopTask(run, connection, folder.get(), name)) return false;
    if (!tasks.DeleteTask(folder.get(), name).ok()) return false;
  }
  const auto visible = tasks.GetTasks(folder.get(), 0);
  folder.reset();
  if (visible.ok() && visible.value.empty()) {
    if (thisFolderOnly) {
      ScopedTaskObject root = connection.Root();
      if (root.ok()) (void)tasks.DeleteFolder(root.get(), folderPath);
    } else {
      (void)DeleteTaskFolderLevels(connection, folderPath, false);
    }
  }
  return true;
}

bool DeleteTaskFolderTree(RunContext& run, const std::u16string& folderPath, bool noStop) {
  if (IsRoot(folderPath)) return false;
  port::TaskScheduler& tasks = run.port.tasks;
  std::vector<std::u16string> subFolders;
  {
    TaskConnection connection(tasks);
    ScopedTaskObject folder = connection.Folder(folderPath);
    if (!folder.ok()) return false;
    const auto found = tasks.GetFolders(folder.get());
    if (!found.ok()) return false;
    subFolders = found.value;
  }
  bool any = false;
  for (const std::u16string& sub : subFolders) {
    std::vector<std::u16string> deeper;
    {
      TaskConnection connection(tasks);
      ScopedTaskObject folder = connection.Folder(sub);
      if (!folder.ok()) return false;
      const auto found = tasks.GetFolders(folder.get());
      if (!found.ok()) return false;
      deeper = found.value;
    }
    for (const std::u16string& deepest : deeper)
      any = DeleteFolderTasks(run, deepest, noStop, true) || any;
    any = DeleteFolderTasks(run, sub, noStop, true) || any;
  }
  any = DeleteFolderTasks(run, folderPath, noStop, false) || any;
  return any;
}

}  // namespace qoz
