// port::TaskScheduler over the Task Scheduler's COM interfaces (taskschd.dll, through the
// vtables of ITaskService and the objects it hands out; the scripting names of the port map to
// the put_X and get_X methods). COM is initialised for the calling thread when the service is
// first created and uninitialised when this object goes. Before Windows Vista the service's
// class is not registered and CreateService fails with REGDB_E_CLASSNOTREG.
#pragma once

#include <map>
#include <optional>

#include "platform/TaskScheduler.h"
#include "platform/win32/Win32Handles.h"

// <windows.h> maps these names to its A and W functions; here they are the port's methods (no
// code beside this header's includers calls the GDI's GetObject or the service manager's
// CreateService).
#undef CreateService
#undef GetObject

namespace qoz::win32 {

class Win32TaskScheduler final : public port::TaskScheduler {
 public:
  Win32TaskScheduler() = default;
  ~Win32TaskScheduler() override;
  Win32TaskScheduler(const Win32TaskScheduler&) = delete;
  Win32TaskScheduler& operator=(const Win32TaskScheduler&) = delete;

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

  // What a handle stands for: the interface its pointer was handed out as.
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

  // One handed-out object: its interface pointer (owned; QueryInterface for the interface of
  // its kind), its kind and, for a trigger or an action, its type.
  struct Object {
    Kind kind = Kind::kService;
    std::int32_t type = 0;
    ComPtr<IUnknown> pointer;
  };

 private:
  Object* Find(port::TaskObject handle, std::optional<Kind> kind = std::nullopt);
  // Takes over one reference to `pointer`.
  port::TaskObject Add(Kind kind, IUnknown* pointer, std::int32_t type = 0);

  // Declared first: the objects are released before COM is uninitialised.
  std::optional<ComApartment> apartment_;
  std::map<port::TaskObject, Object> objects_;
  port::TaskObject next_ = 0;
};

}  // namespace qoz::win32
