// The Task Scheduler through its scripting objects ("Schedule.Service" and the objects it hands
// out), late-bound as a script uses them: each object is a handle, its properties are put one at
// a time by name, and each call succeeds or fails on its own (the error is the call's HRESULT).
// The objects a task is built from:
//   service     Connect, NewTask, GetFolder
//   definition  RegistrationInfo, Principal, Settings, Triggers, Actions (objects)
//   settings    IdleSettings, NetworkSettings (objects) and plain properties
//   trigger     Repetition (object) and plain properties
//   collection  Create(type) gives a new trigger or action
//   folder      CreateFolder, RegisterTaskDefinition, GetTask, GetTasks, GetFolders,
//               DeleteTask, DeleteFolder
//   task        Run, RunEx, Stop
// Every handle a call gives out is released with Release (core/ScopedHandles.h owns them).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/WinTypes.h"

namespace qoz::port {

// One scheduler object. 0 is no object.
using TaskObject = std::uintptr_t;

// A property's value: a boolean, a number, a text, or an array of texts (an action's
// attachments).
using TaskValue = std::variant<bool, std::int32_t, std::u16string, std::vector<std::u16string>>;

// RegisterTaskDefinition's flags.
inline constexpr std::int32_t kTaskCreate = 2;
inline constexpr std::int32_t kTaskCreateOrUpdate = 6;
// GetTasks' flag that includes hidden tasks.
inline constexpr std::int32_t kTaskEnumHidden = 1;
// RunEx's flag that runs the task in the given session.
inline constexpr std::int32_t kTaskRunUseSessionId = 4;

// The HRESULTs this system tells apart.
namespace taskerr {
inline constexpr std::uint32_t kNotImplemented = 0x80004001;       // E_NOTIMPL
inline constexpr std::uint32_t kFail = 0x80004005;                 // E_FAIL
inline constexpr std::uint32_t kAccessDenied = 0x80070005;         // E_ACCESSDENIED
inline constexpr std::uint32_t kInvalidArgument = 0x80070057;      // E_INVALIDARG
inline constexpr std::uint32_t kFileNotFound = 0x80070002;         // no such task or folder
inline constexpr std::uint32_t kPathNotFound = 0x80070003;         // GetFolder: none (Windows 8+)
inline constexpr std::uint32_t kAlreadyExists = 0x800700B7;        // the task or folder exists
inline constexpr std::uint32_t kNoneMapped = 0x80070534;           // no such account
inline constexpr std::uint32_t kServiceNotConnected = 0x800704E3;  // ERROR_ONLY_IF_CONNECTED
inline constexpr std::uint32_t kClassNotRegistered = 0x80040154;   // REGDB_E_CLASSNOTREG
inline constexpr std::uint32_t kUnknownName = 0x80020006;          // DISP_E_UNKNOWNNAME
inline constexpr std::uint32_t kTypeMismatch = 0x80020005;         // DISP_E_TYPEMISMATCH
inline constexpr std::uint32_t kTaskNotRunning = 0x8004130B;       // SCHED_E_TASK_NOT_RUNNING
}  // namespace taskerr

class TaskScheduler {
 public:
  virtual ~TaskScheduler() = default;

  // CoCreateInstance of "Schedule.Service": the service object, not yet connected.
  virtual Result<TaskObject> CreateService() = 0;
  // ITaskService::Connect to this computer as the calling thread's user.
  virtual Status Connect(TaskObject service) = 0;
  // ITaskService::NewTask(0): an empty task definition.
  virtual Result<TaskObject> NewTask(TaskObject service) = 0;
  // ITaskService::GetFolder: a folder by its path ("\" is the root).
  virtual Result<TaskObject> GetFolder(TaskObject service, const std::u16string& path) = 0;

  // A property that is an object (a definition's Principal, a trigger's Repetition, ...).
  virtual Result<TaskObject> GetObject(TaskObject object, const std::u16string& name) = 0;
  // Puts a property by name.
  virtual Status PutProperty(TaskObject object, const std::u16string& name,
                             const TaskValue& value) = 0;
  // Reads a property by name (for checks and tests; the uninstall only writes).
  virtual Result<TaskValue> GetProperty(TaskObject object, const std::u16string& name) = 0;
  // ITriggerCollection::Create or IActionCollection::Create: a new member of that type.
  virtual Result<TaskObject> Create(TaskObject collection, std::int32_t type) = 0;

  // ITaskFolder::CreateFolder with an empty security descriptor.
  virtual Result<TaskObject> CreateFolder(TaskObject folder, const std::u16string& path) = 0;
  // ITaskFolder::RegisterTaskDefinition. An omitted account, password or security descriptor
  // is passed as an empty variant.
  virtual Result<TaskObject> RegisterTaskDefinition(TaskObject folder, const std::u16string& path,
                                                    TaskObject definition, std::int32_t flags,
                                                    const std::optional<std::u16string>& userId,
                                                    const std::optional<std::u16string>& password,
                                                    std::int32_t logonType,
                                                    const std::optional<std::u16string>& sddl) = 0;
  // ITaskFolder::GetTask.
  virtual Result<TaskObject> GetTask(TaskObject folder, const std::u16string& path) = 0;
  // ITaskFolder::GetTasks(flags): the names of the folder's registered tasks.
  virtual Result<std::vector<std::u16string>> GetTasks(TaskObject folder, std::int32_t flags) = 0;
  // ITaskFolder::GetFolders(0): the paths of the folder's sub-folders.
  virtual Result<std::vector<std::u16string>> GetFolders(TaskObject folder) = 0;
  // ITaskFolder::DeleteTask(name, 0).
  virtual Status DeleteTask(TaskObject folder, const std::u16string& name) = 0;
  // ITaskFolder::DeleteFolder(path, 0); an empty folder only.
  virtual Status DeleteFolder(TaskObject folder, const std::u16string& path) = 0;

  // IRegisteredTask::Run(parameters); the running instance is released at once.
  virtual Status Run(TaskObject task, const std::u16string& parameters) = 0;
  // IRegisteredTask::RunEx(parameters, flags, session, user).
  virtual Status RunEx(TaskObject task, const std::u16string& parameters, std::int32_t flags,
                       std::int32_t sessionId, const std::u16string& user) = 0;
  // IRegisteredTask::Stop(0): ends the task's running instances.
  virtual Status Stop(TaskObject task) = 0;

  // IUnknown::Release of any object above.
  virtual void Release(TaskObject object) = 0;
};

}  // namespace qoz::port
