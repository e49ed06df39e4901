// The simulated Task Scheduler. SimTaskStore is the machine's: its folders and registered tasks
// (which outlive processes and restarts), the running instances, and the boot and logon
// triggers a restart fires. SimTaskScheduler is a process's port::TaskScheduler: the objects it
// handed out (the service, task definitions and their parts, folders, registered tasks).
//
// What it refuses as Windows does: a call before Connect, a folder or task that does not exist,
// a task that exists for a plain create, an account that does not exist, a non-administrator
// (or an administrator's filtered token) registering a task for the system account, for
// another account or with the highest run level, a property the object does not have or of
// the wrong type, and at registration a duration or time that is not well-formed. Before
// Windows Vista the service's class is not registered.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/TaskScheduler.h"

namespace qoz::sim {

class SimMachine;
class SimProcess;

// Property values by upper-cased name.
using SimTaskProperties = std::map<std::u16string, port::TaskValue>;

// A trigger or an action: its type and its properties (a trigger's repetition apart).
struct SimTaskPart {
  std::int32_t type = 0;
  SimTaskProperties properties;
  SimTaskProperties repetition;
};

struct SimTaskDefinition {
  SimTaskProperties registrationInfo;
  SimTaskProperties principal;
  SimTaskProperties settings;
  SimTaskProperties idleSettings;
  SimTaskProperties networkSettings;
  std::vector<SimTaskPart> triggers;
  std::vector<SimTaskPart> actions;

  // A property's value, when it was put.
  static std::optional<port::TaskValue> Value(const SimTaskProperties& properties,
                                              const std::u16string& name);
  // The text, number or flag put, or the fallback.
  static std::u16string Text(const SimTaskProperties& properties, const std::u16string& name);
  static std::int32_t Number(const SimTaskProperties& properties, const std::u16string& name,
                             std::int32_t fallback = 0);
  static bool Flag(const SimTaskProperties& properties, const std::u16string& name, bool fallback);
};

// The account a task runs as.
struct SimTaskAccount {
  std::u16string sid;   // a user's or the system account's; empty for a group
  std::u16string name;  // as given
  bool group = false;
};

struct SimRegisteredTask {
  std::u16string folder;  // "\" or "\A\B", as created
  std::u16string name;
  SimTaskDefinition definition;
  SimTaskAccount account;
  std::int32_t logonType = 0;
  std::vector<std::uint32_t> instances;  // processes started by runs, while they run
  int runs = 0;                          // how often it was started
  std::u16string Path() const { return folder == u"\\" ? u"\\" + name : folder + u"\\" + name; }
  bool Hidden() const { return SimTaskDefinition::Flag(definition.settings, u"HIDDEN", false); }
};

class SimTaskStore {
 public:
  SimTaskStore();

  // Folders by their upper-cased path ("\" is the root); each holds its tasks by upper-cased
  // name.
  struct Folder {
    std::u16string path;
    std::map<std::u16string, SimRegisteredTask> tasks;
  };
  std::map<std::u16string, Folder> folders;

  // The folder of that path (any case, with or without a trailing "\"), or null.
  Folder* FindFolder(const std::u16string& path);
  // The registered task of that full path ("\A\name"), or null.
  SimRegisteredTask* FindTask(const std::u16string& path);
  // A folder's direct sub-folders' paths.
  std::vector<std::u16string> SubFolders(const std::u16string& path) const;
  // Puts a task into a folder, making the folder's levels, as a test's fixture.
  SimRegisteredTask& Put(SimRegisteredTask task);

  // Starts the task's program actions as its account would run them (in `sessionId`, or the
  // account's own: 0 for the system account, the console's for a user; `user` names another
  // account); the started processes' IDs. A message or e-mail action starts nothing.
  std::vector<std::uint32_t> Start(SimMachine& machine, SimRegisteredTask& task,
                                   std::optional<std::uint32_t> sessionId = std::nullopt,
                                   const std::u16string& user = u"");
  // Ends the task's running instances.
  void StopInstances(SimMachine& machine, SimRegisteredTask& task);

  // The triggers a restart fires: boot triggers at boot, logon triggers at the console user's
  // logon (those of any user, or of that user). An enabled task whose trigger has not expired.
  void FireBootTriggers(SimMachine& machine);
  void FireLogonTriggers(SimMachine& machine);

 private:
  void Fire(SimMachine& machine, std::int32_t triggerType, const std::u16string& logonSid);
};

class SimTaskScheduler final : public port::TaskScheduler {
 public:
  explicit SimTaskScheduler(SimProcess& process) : process_(process) {}

  Result<port::TaskObject> CreateService() override;
  Status Connect(port::TaskObject service) override;
  Result<port::TaskObject> NewTask(port::TaskObject service) override;
  Result<port::TaskObject> GetFolder(port::TaskObject service, const std::u16string& path) override;
  Result<port::TaskObject> GetObject(port::TaskObject object, const std::u16string& name) override;
  Status PutProperty(port::TaskObject object, const std::u16string& name,
                     const port::TaskValue& value) override;
  Result<port::TaskValue> GetProperty(port::TaskObject object, const std::u16string& name) override;
  Result<port::TaskObject> Create(port::TaskObject collection, std::int32_t type) override;
  Result<port::TaskObject> CreateFolder(port::TaskObject folder,
                                        const std::u16string& path) override;
  Result<port::TaskObject> RegisterTaskDefinition(
      port::TaskObject folder, const std::u16string& path, port::TaskObject definition,
      std::int32_t flags, const std::optional<std::u16string>& userId,
      const std::optional<std::u16string>& password, std::int32_t logonType,
      const std::optional<std::u16string>& sddl) override;
  Result<port::TaskObject> GetTask(port::TaskObject folder, const std::u16string& path) override;
  Result<std::vector<std::u16string>> GetTasks(port::TaskObject folder,
                                               std::int32_t flags) override;
  Result<std::vector<std::u16string>> GetFolders(port::TaskObject folder) override;
  Status DeleteTask(port::TaskObject folder, const std::u16string& name) override;
  Status DeleteFolder(port::TaskObject folder, const std::u16string& path) override;
  Status Run(port::TaskObject task, const std::u16string& parameters) override;
  Status RunEx(port::TaskObject task, const std::u16string& parameters, std::int32_t flags,
               std::int32_t sessionId, const std::u16string& user) override;
  Status Stop(port::TaskObject task) override;
  void Release(port::TaskObject object) override;

  // The objects not yet released.
  std::size_t OpenObjects() const { return objects_.size(); }

  enum class Kind {
    kService,
    kDefinition,
    kRegistrationInfo,
    kPrincipal,
    kSettings,
    kIdleSettings,
    kNetworkSettings,
    kTriggers,
    kTrigger,
    kRepetition,
    kActions,
    kAction,
    kFolder,
    kRegisteredTask,
  };

 private:
  struct Object {
    explicit Object(Kind k) : kind(k) {}
    Kind kind;
    bool connected = false;                         // a service after Connect
    std::shared_ptr<SimTaskDefinition> definition;  // a definition and its parts
    std::size_t index = 0;                          // a trigger's or action's place
    std::u16string path;  // a folder's path; a registered task's full path
  };
  Object* Find(port::TaskObject handle, std::optional<Kind> kind = std::nullopt);
  port::TaskObject Add(Object object);
  SimTaskProperties* PropertiesOf(Object& object);
  // Run and RunEx once the call is taken: the task's actions started.
  Status StartTask(port::TaskObject handle, std::int32_t flags, std::int32_t sessionId,
                   const std::u16string& user);

  SimProcess& process_;
  std::map<port::TaskObject, Object> objects_;
  port::TaskObject next_ = 0x7000;
};

}  // namespace qoz::sim
