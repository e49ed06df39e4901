// The Task Scheduler as the journal sees it: a task registered, run, stopped or deleted is
// recorded with its full path ("\Vendor\Update"); a task folder made or deleted is recorded as
// the task action with the folder's path and a trailing backslash ("\Vendor\"). HRESULTs that
// carry a Windows error are recorded as that error. In a preview nothing is changed: a task or
// folder registered or made is an object of the preview's own, and the tasks and folders it
// deleted are no longer found, listed or deleted again. The rest passes through.
#pragma once

#include <functional>
#include <set>
#include <unordered_map>

#include "platform/TaskScheduler.h"
#include "platform/journal/JournalContext.h"

namespace qoz::journal {

// The Windows error an HRESULT carries (0x80070005 is 5), else the HRESULT itself.
std::uint32_t ErrorOfHresult(std::uint32_t hresult);

class JournalingTaskScheduler final : public port::TaskScheduler {
 public:
  explicit JournalingTaskScheduler(JournalContext& context)
      : c_(context), inner_(context.inner.tasks) {}

  Result<port::TaskObject> CreateService() override { return inner_.CreateService(); }
  Status Connect(port::TaskObject service) override { return inner_.Connect(service); }
  Result<port::TaskObject> NewTask(port::TaskObject service) override {
    return inner_.NewTask(service);
  }
  Result<port::TaskObject> GetFolder(port::TaskObject service, const std::u16string& path) override;
  Result<port::TaskObject> GetObject(port::TaskObject object, const std::u16string& name) override {
    return inner_.GetObject(object, name);
  }
  Status PutProperty(port::TaskObject object, const std::u16string& name,
                     const port::TaskValue& value) override {
    return inner_.PutProperty(object, name, value);
  }
  Result<port::TaskValue> GetProperty(port::TaskObject object,
                                      const std::u16string& name) override {
    return inner_.GetProperty(object, name);
  }
  Result<port::TaskObject> Create(port::TaskObject collection, std::int32_t type) override {
    return inner_.Create(collection, type);
  }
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

 private:
  // The full path of a task or folder given by its folder and a path in it.
  std::u16string PathIn(port::TaskObject folder, const std::u16string& path) const;
  std::u16string PathOf(port::TaskObject object) const;
  void Remember(port::TaskObject object, std::u16string path);
  bool PreviewGone(const std::u16string& path) const;
  Status Record(Action action, const std::u16string& subject, Status status);
  Status TaskAction(Action action, port::TaskObject task, const std::function<Status()>& call);

  JournalContext& c_;
  port::TaskScheduler& inner_;
  std::unordered_map<port::TaskObject, std::u16string> paths_;  // folders and tasks, until released
  std::set<std::u16string> goneTasks_;    // a preview's deleted tasks, upper-cased full paths
  std::set<std::u16string> goneFolders_;  // and folders
};

}  // namespace qoz::journal
