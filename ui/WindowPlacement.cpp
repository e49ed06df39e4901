/*
 * Places a dialog through the port's window calls: ShowWindowInFront shows it and optionally
 * centres and reorders it, and SetTaskbarIcon passes its icon up the owner chain.
 */
#include "ui/WindowPlacement.h"

namespace qoz {

void ShowWindowInFront(port::UserInterface& ui, const WindowsVersion& windows, WindowHandle form,
                       bool bringToFront, bool stayOnTop, bool centre, int showCommand) {
  if (windows.MajorVersion < 5) {
    ui.ShowWindow(form, port::kSwShowNormal);
    return;
  }
  if (centre) CentreOnScreen(ui, form);
  ui.ShowWindow(form, showCommand);
  constexpr std::uint32_t kKeepPlace = port::kSwpNoMove | port::kSwpNoSize;
  // Making the window topmost and then at once not topmost lifts it above other windows without
  // pinning it there.
  if (bringToFront) {
    (void)ui.SetWindowPos(form, port::ZOrder::kTopmost, 0, 0, 0, 0, kKeepPlace);
    (void)ui.SetWindowPos(form, port::ZOrder::kNoTopmost, 0, 0, 0, 0, kKeepPlace);
  }
  if (stayOnTop) (void)ui.SetWindowPos(form, port::ZOrder::kTopmost, 0, 0, 0, 0, kKeepPlace);
}

void CentreOnScreen(port::UserInterface& ui, WindowHandle form) {
  const auto rect = ui.GetWindowRect(form);
  if (!rect.ok()) return;
  // For a screen 1920 pixels wide and a window 800 wide, left is (1920 - 800) / 2 = 560.
  const int left = (ui.GetSystemMetrics(port::kSmCxScreen) - rect.value.Width()) / 2;
  const int top = (ui.GetSystemMetrics(port::kSmCyScreen) - rect.value.Height()) / 2;
  (void)ui.SetWindowPos(form, port::ZOrder::kNone, left, top, 0, 0,
                        port::kSwpNoSize | port::kSwpNoZOrder | port::kSwpNoActivate);
}

bool SetTaskbarIcon(port::UserInterface& ui, WindowHandle form) {
  WindowHandle last = form;
  // Follows owners until one has none; that last window receives the icon.
  for (WindowHandle owner = ui.GetWindowOwner(last); owner != 0; owner = ui.GetWindowOwner(last))
    last = owner;
  IconHandle icon = ui.GetBigIcon(form);
  if (icon == 0) icon = ui.LoadSystemIcon(port::SystemIcon::kWinLogo);
  ui.SetBigIcon(last, icon);
  return icon != 0 && ui.GetBigIcon(last) == icon;
}

}  // namespace qoz
