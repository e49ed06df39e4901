/*
 * Wraps another port::TaskScheduler and journals its changes. Lookups remember each folder or task
 * object's full path in paths_. The change methods rebuild full paths with PathIn and record them
 * through Record. While the journal is inactive, the change methods pass straight through and
 * nothing is remembered. In a preview, folders and tasks made are c_.handles objects the inner
 * scheduler never sees. Deletions only add upper-cased paths to goneTasks_ or goneFolders_, which
 * PreviewGone then hides from GetFolder, GetTask and the listings.
 */
#include "platform/journal/JournalingTaskScheduler.h"

#include <algorithm>

#include "base/Text.h"

namespace qoz::journal {
namespace {

using port::TaskObject;

// The high word of an HRESULT built from a Windows error: the failure bit plus the Win32 facility.
constexpr std::uint32_t kWin32Facility = 0x80070000;

// Adds a trailing backslash unless one is there, so "\Vendor" becomes "\Vendor\", the root "\"
// stays as it is, and an empty path becomes "\".
std::u16string AsFolder(const std::u16string& path) {
  return path.ends_with(u'\\') ? path : path + u'\\';
}

}  // namespace

// Only the 0x8007 high word is unwrapped: 0x80070002 gives 2, while any other value, 0 included,
// is returned unchanged.
std::uint32_t ErrorOfHresult(std::uint32_t hresult) {
  return (hresult & 0xFFFF0000) == kWin32Facility ? hresult & 0xFFFF : hresult;
}

// Objects found or made while the journal was inactive, or already released, have no entry and are
// journaled as "(task)".
std::u16string JournalingTaskScheduler::PathOf(TaskObject object) const {
  const auto found = paths_.find(object);
  return found != paths_.end() ? found->second : u"(task)";
}

// A leading backslash marks a full path, used as given; otherwise the folder's remembered path is
// joined on, so folder "\Vendor" and "Update" give "\Vendor\Update", and an unknown folder counts
// as the root, giving "\Update".
std::u16string JournalingTaskScheduler::PathIn(TaskObject folder,
                                               const std::u16string& path) const {
  if (path.starts_with(u'\\')) return path;
  const auto found = paths_.find(folder);
  const std::u16string base = found != paths_.end() ? found->second : u"";
  return AsFolder(base) + path;
}

// Only while the journal is active, so paths_ stays empty when nothing is being journaled.
void JournalingTaskScheduler::Remember(TaskObject object, std::u16string path) {
  if (c_.journal.active()) paths_[object] = std::move(path);
}

// Compares upper-cased paths so letter case never matters; a deleted folder hides itself and
// everything below it, and the backslash in the prefix test keeps "\VENDOR" from hiding
// "\VENDORX".
bool JournalingTaskScheduler::PreviewGone(const std::u16string& path) const {
  if (!c_.journal.previewing()) return false;
  const std::u16string upper = UpperCase(path);
  if (goneTasks_.count(upper) != 0) return true;
  for (const std::u16string& folder : goneFolders_)
    if (upper == folder || upper.starts_with(AsFolder(folder))) return true;
  return false;
}

Status JournalingTaskScheduler::Record(Action action, const std::u16string& subject,
                                       Status status) {
  c_.journal.Record(action, subject, {}, ErrorOfHresult(status.error));
  return status;
}

// --- folders and tasks found ---------------------------------------------------------------

Result<TaskObject> JournalingTaskScheduler::GetFolder(TaskObject service,
                                                      const std::u16string& path) {
  // A folder this preview deleted is not found, as if it had really been removed.
  if (PreviewGone(path)) return Result<TaskObject>::Failure(port::taskerr::kFileNotFound);
  Result<TaskObject> folder = inner_.GetFolder(service, path);
  if (folder.ok()) Remember(folder.value, path);
  return folder;
}

Result<TaskObject> JournalingTaskScheduler::GetTask(TaskObject folder, const std::u16string& path) {
  const std::u16string full = PathIn(folder, path);
  // A folder owned by c_.handles was made by the preview and exists only there, so it holds no
  // task to find.
  if (c_.handles.Owns(folder) || PreviewGone(full))
    return Result<TaskObject>::Failure(port::taskerr::kFileNotFound);
  Result<TaskObject> task = inner_.GetTask(folder, path);
  if (task.ok()) Remember(task.value, full);
  return task;
}

Result<std::vector<std::u16string>> JournalingTaskScheduler::GetTasks(TaskObject folder,
                                                                      std::int32_t flags) {
  // A preview-made folder lists as empty for the same reason.
  if (c_.handles.Owns(folder)) return Result<std::vector<std::u16string>>::Success({});
  Result<std::vector<std::u16string>> names = inner_.GetTasks(folder, flags);
  // The filter runs only in a preview with deleted tasks; each listed name is turned into a full
  // path and dropped when PreviewGone says so.
  if (names.ok() && !goneTasks_.empty() && c_.journal.previewing())
    std::erase_if(names.value,
                  [&](const std::u16string& name) { return PreviewGone(PathIn(folder, name)); });
  return names;
}

Result<std::vector<std::u16string>> JournalingTaskScheduler::GetFolders(TaskObject folder) {
  if (c_.handles.Owns(folder)) return Result<std::vector<std::u16string>>::Success({});
  Result<std::vector<std::u16string>> paths = inner_.GetFolders(folder);
  if (paths.ok() && !goneFolders_.empty() && c_.journal.previewing())
    std::erase_if(paths.value,
                  [&](const std::u16string& path) { return PreviewGone(PathIn(folder, path)); });
  return paths;
}

// The path is forgotten first; c_.handles.Release returning true means the object was one of the
// preview's own, which the inner scheduler never issued.
void JournalingTaskScheduler::Release(TaskObject object) {
  paths_.erase(object);
  if (c_.handles.Release(object)) return;
  inner_.Release(object);
}

// --- changes --------------------------------------------------------------------------------

Result<TaskObject> JournalingTaskScheduler::CreateFolder(TaskObject folder,
                                                         const std::u16string& path) {
  if (!c_.journal.active()) return inner_.CreateFolder(folder, path);
  const std::u16string full = PathIn(folder, path);
  if (c_.journal.previewing()) {
    // Making a folder again undoes its earlier deletion in this preview.
    goneFolders_.erase(UpperCase(full));
    const TaskObject made = c_.handles.Allocate();
    Remember(made, full);
    (void)Record(Action::kCreateTask, AsFolder(full), Status::Success());
    return Result<TaskObject>::Success(made);
  }
  Result<TaskObject> made = inner_.CreateFolder(folder, path);
  (void)Record(Action::kCreateTask, AsFolder(full), Status::Failure(made.error));
  if (made.ok()) Remember(made.value, full);
  return made;
}

Result<TaskObject> JournalingTaskScheduler::RegisterTaskDefinition(
    TaskObject folder, const std::u16string& path, TaskObject definition, std::int32_t flags,
    const std::optional<std::u16string>& userId, const std::optional<std::u16string>& password,
    std::int32_t logonType, const std::optional<std::u16string>& sddl) {
  if (!c_.journal.active())
    return inner_.RegisterTaskDefinition(folder, path, definition, flags, userId, password,
                                         logonType, sddl);
  const std::u16string full = PathIn(folder, path);
  if (c_.journal.previewing()) {
    goneTasks_.erase(UpperCase(full));
    const TaskObject task = c_.handles.Allocate();
    Remember(task, full);
    (void)Record(Action::kCreateTask, full, Status::Success());
    return Result<TaskObject>::Success(task);
  }
  Result<TaskObject> task = inner_.RegisterTaskDefinition(folder, path, definition, flags, userId,
                                                          password, logonType, sddl);
  (void)Record(Action::kCreateTask, full, Status::Failure(task.error));
  if (task.ok()) Remember(task.value, full);
  return task;
}

Status JournalingTaskScheduler::DeleteTask(TaskObject folder, const std::u16string& name) {
  if (!c_.journal.active()) return inner_.DeleteTask(folder, name);
  const std::u16string full = PathIn(folder, name);
  if (!c_.journal.previewing())
    return Record(Action::kDeleteTask, full, inner_.DeleteTask(folder, name));
  // A preview deletes only what Windows would: a task that is there.
  Result<TaskObject> task = GetTask(folder, name);
  // The looked-up handle only proves the task exists; it is released at once and the path marked
  // gone.
  if (task.ok()) {
    Release(task.value);
    goneTasks_.insert(UpperCase(full));
  }
  // task.error carries GetTask's failure, such as not found for a task already deleted in this
  // preview.
  return Record(Action::kDeleteTask, full, Status::Failure(task.error));
}

Status JournalingTaskScheduler::DeleteFolder(TaskObject folder, const std::u16string& path) {
  if (!c_.journal.active()) return inner_.DeleteFolder(folder, path);
  const std::u16string full = PathIn(folder, path);
  if (!c_.journal.previewing())
    return Record(Action::kDeleteTask, AsFolder(full), inner_.DeleteFolder(folder, path));
  // Only the preview's own deletions are checked here: deleting the same folder again, or one
  // inside it, fails as not found.
  if (PreviewGone(full))
    return Record(Action::kDeleteTask, AsFolder(full),
                  Status::Failure(port::taskerr::kFileNotFound));
  goneFolders_.insert(UpperCase(full));
  return Record(Action::kDeleteTask, AsFolder(full), Status::Success());
}

Status JournalingTaskScheduler::TaskAction(Action action, TaskObject task,
                                           const std::function<Status()>& call) {
  // In a preview the call is skipped and recorded as a success; PathOf names the task by the path
  // remembered when it was found or made.
  if (!c_.journal.active()) return call();
  return Record(action, PathOf(task), c_.journal.previewing() ? Status::Success() : call());
}

Status JournalingTaskScheduler::Run(TaskObject task, const std::u16string& parameters) {
  return TaskAction(Action::kRunTask, task, [&] { return inner_.Run(task, parameters); });
}

Status JournalingTaskScheduler::RunEx(TaskObject task, const std::u16string& parameters,
                                      std::int32_t flags, std::int32_t sessionId,
                                      const std::u16string& user) {
  return TaskAction(Action::kRunTask, task,
                    [&] { return inner_.RunEx(task, parameters, flags, sessionId, user); });
}

Status JournalingTaskScheduler::Stop(TaskObject task) {
  return TaskAction(Action::kStopTask, task, [&] { return inner_.Stop(task); });
}

}  // namespace qoz::journal
