// The simulated process's port::UserInterface: the machine's desktop. Message pumping
// returns at once, after letting the test act through SimMachine::onPumpMessages.
#pragma once

#include "platform/UserInterface.h"

namespace qoz::sim {

// These types are only named through references and pointers here, so the declarations are enough
// for this header.
class SimProcess;
struct SimWindow;

// Declared final, so tests use it as it is and cannot override its members further.
class SimUserInterface final : public port::UserInterface {
 public:
  // Keeps a reference to the process, so the process must outlive this object; the reference
  // member also leaves the class without copy assignment.
  explicit SimUserInterface(SimProcess& process) : process_(process) {}

  bool InitCommonControlsEx(std::uint32_t classes) override;
  Status DisableProcessWindowsGhosting() override;
  void PumpWaitingMessages() override;
  Result<bool> GetFontSmoothing() override;
  Result<std::uint32_t> GetFontSmoothingType() override;
  int GetSystemMetrics(int index) override;
  Result<WindowHandle> CreateFormWindow(const port::WindowSpec& shape) override;
  Status DestroyWindow(WindowHandle window) override;
  bool ShowWindow(WindowHandle window, int showCommand) override;
  bool IsWindowVisible(WindowHandle window) override;
  bool IsTopmost(WindowHandle window) override;
  Status SetWindowPos(WindowHandle window, port::ZOrder insertAfter, int x, int y, int cx, int cy,
                      std::uint32_t flags) override;
  Result<PixelRect> GetWindowRect(WindowHandle window) override;
  WindowHandle GetWindowOwner(WindowHandle window) override;
  IconHandle GetBigIcon(WindowHandle window) override;
  IconHandle SetBigIcon(WindowHandle window, IconHandle icon) override;
  IconHandle LoadSystemIcon(port::SystemIcon icon) override;
  WindowHandle GetActiveWindow() override;
  int MessageBoxW(WindowHandle owner, const std::u16string& text, const std::u16string& caption,
                  std::uint32_t type) override;

 private:
  // Private lookup from a handle to its simulated window, for the overrides that take a
  // WindowHandle.
  SimWindow* Find(WindowHandle window);

  // Not owned by this object; it is shared with whatever else holds the process.
  SimProcess& process_;
};

}  // namespace qoz::sim
