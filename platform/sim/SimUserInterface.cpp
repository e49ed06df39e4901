/*
 * Serves one process's window, message-box and display-setting calls from the machine's shared
 * desktop. The desktop keeps windows by handle and a z-order list, front-most first, with topmost
 * windows ahead of all others. Several calls first take an injected fault for their call and fail
 * with it. Message boxes take the user's scripted answer or a default, then record themselves in
 * the user's shown list.
 */
#include "platform/sim/SimUserInterface.h"

#include <algorithm>
#include <utility>

#include "platform/sim/SimMachine.h"
#include "platform/sim/SimProcess.h"

namespace qoz::sim {
namespace {

// The handles LoadIcon gives for the system icons.
constexpr IconHandle kApplicationIcon = 0x10003;
constexpr IconHandle kWinLogoIcon = 0x10005;

// Where a window goes in the z-order: topmost windows above all others, the rest below them.
void PlaceInZOrder(SimDesktop& desktop, WindowHandle window, bool topmost) {
  // The window is erased first so it is never listed twice. Every handle left in zOrder must be in
  // windows, because at() is used on it. Example: with [T1, T2, N1], where T are topmost, a
  // non-topmost N2 goes before N1, giving [T1, T2, N2, N1].
  std::erase(desktop.zOrder, window);
  auto at = desktop.zOrder.begin();
  if (!topmost) {
    at = std::find_if(desktop.zOrder.begin(), desktop.zOrder.end(),
                      [&](WindowHandle w) { return !desktop.windows.at(w).topmost; });
  }
  desktop.zOrder.insert(at, window);
}

}  // namespace

SimWindow* SimUserInterface::Find(WindowHandle window) {
  auto& windows = process_.machine().Desktop().windows;
  const auto it = windows.find(window);
  return it == windows.end() ? nullptr : &it->second;
}

bool SimUserInterface::InitCommonControlsEx(std::uint32_t classes) {
  // On an injected fault the classes are not recorded. Otherwise they are OR-ed into what earlier
  // calls registered.
  if (process_.machine().Faults().Take(SimCall::InitCommonControlsEx)) return false;
  process_.commonControlClasses |= classes;
  return true;
}

Status SimUserInterface::DisableProcessWindowsGhosting() {
  // Below the version IsAtLeast(5, 1, 1) accepts, the call fails as a missing procedure and the
  // flag stays unset.
  if (!process_.machine().IsAtLeast(5, 1, 1)) return Status::Failure(winerr::kProcNotFound);
  process_.ghostingDisabled = true;
  return Status::Success();
}

void SimUserInterface::PumpWaitingMessages() {
  // The round is counted and the clock advanced before the hook runs, so the hook sees the new
  // time.
  ++process_.pumpRounds;
  SimMachine& machine = process_.machine();
  machine.Advance(machine.pumpCostMs);
  if (machine.onPumpMessages) machine.onPumpMessages(process_);
}

Result<bool> SimUserInterface::GetFontSmoothing() {
  // A pending fault wins over the desktop's setting.
  if (const auto error = process_.machine().Faults().Take(SimCall::SpiGetFontSmoothing))
    return Result<bool>::Failure(*error);
  return Result<bool>::Success(process_.machine().Desktop().fontSmoothing);
}

Result<std::uint32_t> SimUserInterface::GetFontSmoothingType() {
  SimMachine& machine = process_.machine();
  // The fault is taken before the version check, so an injected error is reported on any version.
  if (const auto error = machine.Faults().Take(SimCall::SpiGetFontSmoothingType))
    return Result<std::uint32_t>::Failure(*error);
  // ClearType and its setting arrived with Windows XP.
  if (!machine.IsAtLeast(5, 1)) return Result<std::uint32_t>::Failure(winerr::kInvalidParameter);
  return Result<std::uint32_t>::Success(machine.Desktop().fontSmoothingType);
}

int SimUserInterface::GetSystemMetrics(int index) {
  const SimDesktop& desktop = process_.machine().Desktop();
  // Only the screen width and height are kept; any other index gives 0.
  if (index == port::kSmCxScreen) return desktop.screenWidth;
  if (index == port::kSmCyScreen) return desktop.screenHeight;
  return 0;
}

Result<WindowHandle> SimUserInterface::CreateFormWindow(const port::WindowSpec& shape) {
  SimDesktop& desktop = process_.machine().Desktop();
  if (const auto error = process_.machine().Faults().Take(SimCall::CreateWindowExW))
    return Result<WindowHandle>::Failure(*error);
  // An owner of 0 means no owner. A nonzero owner must be a window on the shared desktop,
  // whichever process made it.
  if (shape.owner != 0 && Find(shape.owner) == nullptr)
    return Result<WindowHandle>::Failure(winerr::kInvalidWindowHandle);
  SimWindow window;
  window.pid = process_.pid();
  window.caption = shape.caption;
  window.rect = {shape.left, shape.top, shape.left + shape.width, shape.top + shape.height};
  window.owner = shape.owner;
  // Handles step by 2. If nextWindow is 10, successive windows get 10, 12 and 14.
  const WindowHandle handle = desktop.nextWindow;
  desktop.nextWindow += 2;
  desktop.windows[handle] = window;
  // A new window goes to the front of the non-topmost windows, behind every topmost one.
  PlaceInZOrder(desktop, handle, false);
  return Result<WindowHandle>::Success(handle);
}

Status SimUserInterface::DestroyWindow(WindowHandle window) {
  SimDesktop& desktop = process_.machine().Desktop();
  // erase returns how many entries it removed, so a handle that is unknown or already destroyed
  // fails here.
  if (desktop.windows.erase(window) == 0) return Status::Failure(winerr::kInvalidWindowHandle);
  std::erase(desktop.zOrder, window);
  return Status::Success();
}

bool SimUserInterface::ShowWindow(WindowHandle window, int showCommand) {
  SimWindow* w = Find(window);
  if (w == nullptr) return false;
  const bool wasVisible = w->visible;
  // Any command other than hide makes the window visible. The return value is the visibility
  // before the call, not success.
  w->visible = showCommand != port::kSwHide;
  w->lastShowCommand = showCommand;
  return wasVisible;
}

bool SimUserInterface::IsWindowVisible(WindowHandle window) {
  const SimWindow* w = Find(window);
  return w != nullptr && w->visible;
}

// The front-most visible window of the process: a process's active window is the one of its
// windows the user last brought to the front.
WindowHandle SimUserInterface::GetActiveWindow() {
  // zOrder is front-first, so the first visible window of this process is the front-most one. The
  // result is 0 if there is none.
  const SimDesktop& desktop = process_.machine().Desktop();
  for (const WindowHandle window : desktop.zOrder) {
    const auto it = desktop.windows.find(window);
    if (it != desktop.windows.end() && it->second.pid == process_.pid() && it->second.visible)
      return window;
  }
  return 0;
}

bool SimUserInterface::IsTopmost(WindowHandle window) {
  const SimWindow* w = Find(window);
  return w != nullptr && w->topmost;
}

Status SimUserInterface::SetWindowPos(WindowHandle window, port::ZOrder insertAfter, int x, int y,
                                      int cx, int cy, std::uint32_t flags) {
  SimWindow* w = Find(window);
  if (w == nullptr) return Status::Failure(winerr::kInvalidWindowHandle);
  // The width and height are read before rect is overwritten, so a move keeps the size. The size
  // is set after the move, so it is measured from the new corner. Example: (0,0,100,50) moved to
  // (10,20) and sized 30x40 becomes (10,20,40,60).
  if ((flags & port::kSwpNoMove) == 0) {
    const int width = w->rect.Width(), height = w->rect.Height();
    w->rect = {x, y, x + width, y + height};
  }
  if ((flags & port::kSwpNoSize) == 0) {
    w->rect.right = w->rect.left + cx;
    w->rect.bottom = w->rect.top + cy;
  }
  if ((flags & port::kSwpNoZOrder) == 0) {
    SimDesktop& desktop = process_.machine().Desktop();
    switch (insertAfter) {
      case port::ZOrder::kTopmost:
        w->topmost = true;
        PlaceInZOrder(desktop, window, true);
        break;
      case port::ZOrder::kNoTopmost:
        w->topmost = false;
        PlaceInZOrder(desktop, window, false);
        break;
      case port::ZOrder::kTop:
        // kTop keeps the window's band and brings it to the front of that band. kBottom drops
        // topmost and puts the window behind all others.
        PlaceInZOrder(desktop, window, w->topmost);
        break;
      case port::ZOrder::kBottom:
        w->topmost = false;
        std::erase(desktop.zOrder, window);
        desktop.zOrder.push_back(window);
        break;
      case port::ZOrder::kNone:
        break;
    }
  }
  return Status::Success();
}

Result<PixelRect> SimUserInterface::GetWindowRect(WindowHandle window) {
  const SimWindow* w = Find(window);
  if (w == nullptr) return Result<PixelRect>::Failure(winerr::kInvalidWindowHandle);
  return Result<PixelRect>::Success(w->rect);
}

WindowHandle SimUserInterface::GetWindowOwner(WindowHandle window) {
  const SimWindow* w = Find(window);
  return w == nullptr ? 0 : w->owner;
}

IconHandle SimUserInterface::GetBigIcon(WindowHandle window) {
  const SimWindow* w = Find(window);
  return w == nullptr ? 0 : w->bigIcon;
}

IconHandle SimUserInterface::SetBigIcon(WindowHandle window, IconHandle icon) {
  SimWindow* w = Find(window);
  if (w == nullptr) return 0;
  return std::exchange(w->bigIcon, icon);
}

IconHandle SimUserInterface::LoadSystemIcon(port::SystemIcon icon) {
  // Any icon other than the Windows logo gets the application icon's handle.
  return icon == port::SystemIcon::kWinLogo ? kWinLogoIcon : kApplicationIcon;
}

int SimUserInterface::MessageBoxW(WindowHandle, const std::u16string& text,
                                  const std::u16string& caption, std::uint32_t type) {
  SimUserActions& user = process_.machine().User();
  // On a fault the call returns 0. Nothing is recorded and no scripted answer is taken.
  if (process_.machine().Faults().Take(SimCall::MessageBoxW)) return 0;
  int answer = port::kIdOk;
  // The low four bits choose the button set: Yes/No kinds default to Yes, all others to OK. A
  // scripted answer replaces the default even if it is not one of the box's buttons.
  switch (type & 0xF) {
    case port::kMbYesNo:
    case port::kMbYesNoCancel:
      answer = port::kIdYes;
      break;
    default:
      break;
  }
  if (const auto scripted = user.TakeMessageBoxAnswer()) answer = *scripted;
  // The box is recorded after the answer is settled, so the record holds the answer actually
  // returned.
  SimShown box;
  box.kind = SimUiKind::kMessageBox;
  box.pid = process_.pid();
  box.text = text;
  box.caption = caption;
  box.type = type;
  box.answer = answer;
  user.shown.push_back(std::move(box));
  return answer;
}

}  // namespace qoz::sim
