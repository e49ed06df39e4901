// The Restart Manager as the journal sees it: the shutdown of the applications and services that
// use a session's files is recorded with the names of those the session last listed (else with
// the number of files registered) and, in a preview, not done. Starting, filling, listing and
// ending a session change nothing on the machine and pass through.
#pragma once

#include <map>

#include "platform/RestartManager.h"
#include "platform/journal/JournalContext.h"

namespace qoz::journal {

class JournalingRestartManager final : public port::RestartManager {
 public:
  explicit JournalingRestartManager(JournalContext& context)
      : c_(context), inner_(context.inner.restartManager) {}

  Result<port::RmSession> RmStartSession(std::uint32_t flags) override {
    return inner_.RmStartSession(flags);
  }
  Status RmRegisterResources(std::uint32_t session,
                             const std::vector<std::u16string>& files) override;
  port::RmList RmGetList(std::uint32_t session, std::uint32_t capacity) override;
  Status RmShutdown(std::uint32_t session, std::uint32_t flags) override;
  Status RmEndSession(std::uint32_t session) override;

 private:
  struct Session {
    std::size_t files = 0;  // registered
    std::u16string listed;  // the applications and services last listed, by name
  };

  JournalContext& c_;
  port::RestartManager& inner_;
  std::map<std::uint32_t, Session> sessions_;  // while the journal is active, until ended
};

}  // namespace qoz::journal
