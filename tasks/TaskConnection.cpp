/*
 * Creates and connects the scheduler service for one TaskConnection, looks folders up through it,
 * and splits and deletes folder paths level by level from the root.
 */
#include "tasks/TaskConnection.h"

namespace qoz {

TaskConnection::TaskConnection(port::TaskScheduler& tasks) : tasks_(&tasks), service_(tasks, 0) {
  const auto service = tasks.CreateService();
  if (!service.ok()) return;
  service_.reset(service.value);
  // service_ owns the object even when Connect fails; ok() then stays false.
  connected_ = tasks.Connect(service.value).ok();
}

ScopedTaskObject TaskConnection::Folder(const std::u16string& path) {
  // No port call is made while unconnected.
  if (!connected_) return ScopedTaskObject(*tasks_, 0);
  const auto folder = tasks_->GetFolder(service_.get(), path);
  return ScopedTaskObject(*tasks_, folder.ok() ? folder.value : 0);
}

std::vector<std::u16string> TaskFolderLevels(const std::u16string& path) {
  std::vector<std::u16string> levels;
  std::size_t start = 0;
  // The <= lets the text after the last backslash be read; an empty path gives no levels.
  while (start <= path.size()) {
    std::size_t slash = path.find(u'\\', start);
    if (slash == std::u16string::npos) slash = path.size();
    if (slash > start) levels.push_back(path.substr(start, slash - start));
    start = slash + 1;
  }
  return levels;
}

bool DeleteTaskFolderLevels(TaskConnection& connection, const std::u16string& path,
                            bool stopAtFailure) {
  std::vector<std::u16string> levels = TaskFolderLevels(path);
  ScopedTaskObject root = connection.Root();
  // The root is fetched once, and without it every level counts as failed. For "\A\B", "\A\B" is
  // deleted, then "\A".
  while (!levels.empty()) {
    std::u16string joined;
    for (const std::u16string& level : levels) joined += u"\\" + level;
    const bool deleted = root.ok() && connection.tasks().DeleteFolder(root.get(), joined).ok();
    if (!deleted && stopAtFailure) return false;
    levels.pop_back();
  }
  return true;
}

}  // namespace qoz
