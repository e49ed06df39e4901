// port::UserInterface over the Windows API.
#pragma once

#include "platform/UserInterface.h"

namespace qoz::win32 {

// Holds no state: each override makes direct system calls, so one instance can serve the whole
// process.
class Win32UserInterface final : public port::UserInterface {
 public:
  bool InitCommonControlsEx(std::uint32_t classes) override;
  Status DisableProcessWindowsGhosting() override;
  // Returns early on WM_QUIT after posting it again.
  void PumpWaitingMessages() override;
  Result<bool> GetFontSmoothing() override;
  Result<std::uint32_t> GetFontSmoothingType() override;
  int GetSystemMetrics(int index) override;
  // Fails with the last error if class registration or window creation fails.
  Result<WindowHandle> CreateFormWindow(const port::WindowSpec& shape) override;
  Status DestroyWindow(WindowHandle window) override;
  bool ShowWindow(WindowHandle window, int showCommand) override;
  bool IsWindowVisible(WindowHandle window) override;
  bool IsTopmost(WindowHandle window) override;
  // kNone keeps the current z-order by adding SWP_NOZORDER to flags.
  Status SetWindowPos(WindowHandle window, port::ZOrder insertAfter, int x, int y, int cx, int cy,
                      std::uint32_t flags) override;
  Result<PixelRect> GetWindowRect(WindowHandle window) override;
  // The owner, not the parent; null when the window has none.
  WindowHandle GetWindowOwner(WindowHandle window) override;
  IconHandle GetBigIcon(WindowHandle window) override;
  IconHandle SetBigIcon(WindowHandle window, IconHandle icon) override;
  IconHandle LoadSystemIcon(port::SystemIcon icon) override;
  WindowHandle GetActiveWindow() override;
  int MessageBoxW(WindowHandle owner, const std::u16string& text, const std::u16string& caption,
                  std::uint32_t type) override;
};

}  // namespace qoz::win32
