/*
 * Keeps an image per process ID and a map from opened handles to IDs, so that TerminateProcess can
 * name what it ends in the journal. OpenProcess fills the handle map, and listings and image
 * queries fill images_, only while the journal is active. In a preview the termination is recorded
 * as successful without being made.
 */
#include "platform/journal/JournalingProcesses.h"

#include <string>

#include "base/Text.h"

namespace qoz::journal {
namespace {

std::u16string Number(std::uint32_t number) {
  const std::string text = std::to_string(number);
  return {text.begin(), text.end()};
}

}  // namespace

// Falls back in steps: a handle not opened through OpenProcess gives "(process)", and a known ID
// without an image gives "process 1234" for ID 1234.
std::u16string JournalingProcesses::NameOf(Handle process) const {
  const auto opened = c_.openedProcesses.find(process);
  if (opened == c_.openedProcesses.end()) return u"(process)";
  const auto image = images_.find(opened->second);
  if (image != images_.end()) return image->second;
  return u"process " + Number(opened->second);
}

Result<Handle> JournalingProcesses::OpenProcess(std::uint32_t access, std::uint32_t processId) {
  Result<Handle> opened = inner_.OpenProcess(access, processId);
  // Only handles opened while the journal is active are remembered; the others are named
  // "(process)".
  if (opened.ok() && c_.journal.active()) c_.openedProcesses[opened.value] = processId;
  return opened;
}

Result<std::vector<port::ProcessEntry>> JournalingProcesses::SnapshotProcesses() {
  Result<std::vector<port::ProcessEntry>> listed = inner_.SnapshotProcesses();
  if (!listed.ok() || !c_.journal.active()) return listed;
  // A full path read from the process itself says more than the listing's file name; a path
  // of another file is left from a process that had the ID before.
  for (const port::ProcessEntry& entry : listed.value) {
    // A kept C:\App\app.exe survives a listing of app.exe but is replaced when the listing shows
    // other.exe for that ID; a new ID starts empty and so takes the listing's name.
    std::u16string& image = images_[entry.processId];
    const std::size_t slash = image.rfind(u'\\');
    const std::u16string_view fileName = slash == std::u16string::npos
                                             ? std::u16string_view(image)
                                             : std::u16string_view(image).substr(slash + 1);
    if (!EqualsIgnoringCase(fileName, entry.exeFile)) image = entry.exeFile;
  }
  return listed;
}

Result<std::u16string> JournalingProcesses::SnapshotFirstModulePath(std::uint32_t processId) {
  Result<std::u16string> path = inner_.SnapshotFirstModulePath(processId);
  if (path.ok() && c_.journal.active()) images_[processId] = CutAtNul(path.value);
  return path;
}

Result<std::u16string> JournalingProcesses::QueryFullProcessImageNameW(Handle process) {
  Result<std::u16string> path = inner_.QueryFullProcessImageNameW(process);
  if (!path.ok() || !c_.journal.active()) return path;
  const auto opened = c_.openedProcesses.find(process);
  if (opened != c_.openedProcesses.end()) images_[opened->second] = CutAtNul(path.value);
  return path;
}

Status JournalingProcesses::TerminateProcess(Handle process, std::uint32_t exitCode) {
  if (!c_.journal.active()) return inner_.TerminateProcess(process, exitCode);
  const Status status =
      c_.journal.previewing() ? Status::Success() : inner_.TerminateProcess(process, exitCode);
  c_.journal.Record(Action::kTerminateProcess, NameOf(process), {}, status.error);
  return status;
}

}  // namespace qoz::journal
