/*
 * Records Restart Manager shutdowns in the journal. While the journal is active,
 * RmRegisterResources adds up the files registered in each session and RmGetList keeps the names
 * of the processes last listed. RmShutdown names those processes in its entry, or falls back to
 * the file count, and skips the real shutdown in a preview. RmEndSession forgets the session.
 */
#include "platform/journal/JournalingRestartManager.h"

#include <string>

namespace qoz::journal {
namespace {

std::u16string Number(std::size_t number) {
  const std::string text = std::to_string(number);
  return {text.begin(), text.end()};
}

}  // namespace

Status JournalingRestartManager::RmRegisterResources(std::uint32_t session,
                                                     const std::vector<std::u16string>& files) {
  const Status status = inner_.RmRegisterResources(session, files);
  // Counts add up across calls; failed registrations add nothing.
  if (status.ok() && c_.journal.active()) sessions_[session].files += files.size();
  return status;
}

port::RmList JournalingRestartManager::RmGetList(std::uint32_t session, std::uint32_t capacity) {
  port::RmList list = inner_.RmGetList(session, capacity);
  if (list.result != winerr::kSuccess || !c_.journal.active()) return list;
  std::u16string names;
  for (const port::RmProcessInfo& process : list.processes) {
    if (!names.empty()) names += u", ";
    // A service is named by its short name and any other process by its app name, joined with ",
    // ".
    names += process.serviceShortName.empty() ? process.appName : process.serviceShortName;
  }
  sessions_[session].listed = std::move(names);
  return list;
}

Status JournalingRestartManager::RmShutdown(std::uint32_t session, std::uint32_t flags) {
  if (!c_.journal.active()) return inner_.RmShutdown(session, flags);
  const Status status =
      c_.journal.previewing() ? Status::Success() : inner_.RmShutdown(session, flags);
  // An unknown session is created empty here, which gives "the users of 0 files".
  const Session& known = sessions_[session];
  std::u16string subject = known.listed;
  if (subject.empty())
    subject = u"the users of " + Number(known.files) + (known.files == 1 ? u" file" : u" files");
  c_.journal.Record(Action::kShutDownProcesses, subject,
                    (flags & port::kRmForceShutdown) != 0 ? u"forced" : u"", status.error);
  return status;
}

Status JournalingRestartManager::RmEndSession(std::uint32_t session) {
  sessions_.erase(session);
  return inner_.RmEndSession(session);
}

}  // namespace qoz::journal
