// The simulated process's port::Dialogs: the machine's screen. A modal dialog is recorded
// with its whole description and answered at once from the user's queue (SimUserActions).
#pragma once

#include "platform/Dialogs.h"

namespace qoz::sim {

class SimProcess;

class SimDialogs final : public port::Dialogs {
 public:
  explicit SimDialogs(SimProcess& process) : process_(process) {}

  int GetScreenDpi() override;
  Result<std::u16string> GetRealizedFaceName(const port::FontSpec& font) override;
  Result<int> MeasureWrappedText(const port::FontSpec& font, const std::u16string& text,
                                 int widthPx) override;
  Status RunModalDialog(const port::DialogSpec& dialog,
                        const port::DialogHandler& handler) override;

 private:
  SimProcess& process_;
};

}  // namespace qoz::sim
