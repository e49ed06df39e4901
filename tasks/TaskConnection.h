// A connection to the Task Scheduler for one operation: the service object created and
// connected as the calling thread's user, released with the connection.
#pragma once

#include <string>

#include "core/ScopedHandles.h"

namespace qoz {

class TaskConnection {
 public:
  // Creates the service object and connects it; ok() tells whether both worked.
  explicit TaskConnection(port::TaskScheduler& tasks);

  bool ok() const { return connected_; }
  port::TaskScheduler& tasks() { return *tasks_; }
  port::TaskObject service() const { return service_.get(); }

  // A folder by its path, or an empty owner.
  ScopedTaskObject Folder(const std::u16string& path);
  // The root folder "\".
  ScopedTaskObject Root() { return Folder(u"\\"); }

 private:
  port::TaskScheduler* tasks_;
  ScopedTaskObject service_;
  bool connected_ = false;
};

// A folder path's levels, without empty ones ("\A\B\" gives A and B).
std::vector<std::u16string> TaskFolderLevels(const std::u16string& path);

// Deletes from the root the folder of all levels, then of all levels but the last, and so on
// to the first level; with `stopAtFailure` the first failure ends it (false), else failures
// are passed over (true).
bool DeleteTaskFolderLevels(TaskConnection& connection, const std::u16string& path,
                            bool stopAtFailure);

}  // namespace qoz
