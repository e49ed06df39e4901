// The port the checker reads a definition through: the machine's own port, except that the
// process never ends and no dialog is ever shown. The reader ends the run when it refuses a
// file; here that end throws ReaderEnded back to the checker, and the notice the reader would
// have shown stays in the run's TheCaptionLine.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/Port.h"

namespace qoz::checker {

// What ending the process became: thrown by ExitProcess of a CheckerPort. Only the checker's
// own sequence catches it.
struct ReaderEnded {
  std::uint32_t exitCode = 0;
};

class CheckerPort {
 public:
  explicit CheckerPort(Port& machine);
  ~CheckerPort();
  CheckerPort(const CheckerPort&) = delete;
  CheckerPort& operator=(const CheckerPort&) = delete;

  Port& port() { return *port_; }

 private:
  class EndlessSystem;
  class HiddenDialogs;
  std::unique_ptr<EndlessSystem> system_;
  std::unique_ptr<HiddenDialogs> dialogs_;
  std::unique_ptr<Port> port_;
};

}  // namespace qoz::checker
