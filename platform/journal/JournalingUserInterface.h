// The user interface as the journal sees it. In a preview no message box waits for a person:
// it is recorded with its caption and text and answered at once with its default button. Our
// own windows (their creation, placement, icons, the message pump) and every message box
// outside a preview pass through unrecorded.
#pragma once

#include "platform/UserInterface.h"
#include "platform/journal/JournalContext.h"

namespace qoz::journal {

// The button a message box of that type answers when Enter is pressed: its default button
// (MB_DEFBUTTON2 and MB_DEFBUTTON3 move it from the first one).
int DefaultMessageBoxAnswer(std::uint32_t type);

// Text shown on several lines, on one line of the journal.
std::u16string OneLine(const std::u16string& text);

class JournalingUserInterface final : public port::UserInterface {
 public:
  explicit JournalingUserInterface(JournalContext& context)
      : c_(context), inner_(context.inner.ui) {}

  bool InitCommonControlsEx(std::uint32_t classes) override {
    return inner_.InitCommonControlsEx(classes);
  }
  Status DisableProcessWindowsGhosting() override { return inner_.DisableProcessWindowsGhosting(); }
  void PumpWaitingMessages() override { inner_.PumpWaitingMessages(); }
  Result<bool> GetFontSmoothing() override { return inner_.GetFontSmoothing(); }
  Result<std::uint32_t> GetFontSmoothingType() override { return inner_.GetFontSmoothingType(); }
  int GetSystemMetrics(int index) override { return inner_.GetSystemMetrics(index); }
  Result<WindowHandle> CreateFormWindow(const port::WindowSpec& shape) override {
    return inner_.CreateFormWindow(shape);
  }
  Status DestroyWindow(WindowHandle window) override { return inner_.DestroyWindow(window); }
  bool ShowWindow(WindowHandle window, int showCommand) override {
    return inner_.ShowWindow(window, showCommand);
  }
  bool IsWindowVisible(WindowHandle window) override { return inner_.IsWindowVisible(window); }
  bool IsTopmost(WindowHandle window) override { return inner_.IsTopmost(window); }
  Status SetWindowPos(WindowHandle window, port::ZOrder insertAfter, int x, int y, int cx, int cy,
                      std::uint32_t flags) override {
    return inner_.SetWindowPos(window, insertAfter, x, y, cx, cy, flags);
  }
  Result<PixelRect> GetWindowRect(WindowHandle window) override {
    return inner_.GetWindowRect(window);
  }
  WindowHandle GetWindowOwner(WindowHandle window) override {
    return inner_.GetWindowOwner(window);
  }
  IconHandle GetBigIcon(WindowHandle window) override { return inner_.GetBigIcon(window); }
  IconHandle SetBigIcon(WindowHandle window, IconHandle icon) override {
    return inner_.SetBigIcon(window, icon);
  }
  IconHandle LoadSystemIcon(port::SystemIcon icon) override { return inner_.LoadSystemIcon(icon); }
  WindowHandle GetActiveWindow() override { return inner_.GetActiveWindow(); }
  int MessageBoxW(WindowHandle owner, const std::u16string& text, const std::u16string& caption,
                  std::uint32_t type) override;

 private:
  JournalContext& c_;
  port::UserInterface& inner_;
};

}  // namespace qoz::journal
