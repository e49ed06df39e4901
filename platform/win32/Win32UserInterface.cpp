/*
 * Implements the port's user-interface calls by passing each one to the Windows API function of
 * the same purpose. Opaque WindowHandle and IconHandle values are cast straight to and from HWND
 * and HICON, and failed calls become Status or Result failures that carry GetLastError. Form
 * windows use a private window class that is registered again on each CreateFormWindow. Its
 * procedure adds one rule: destroying a form that has no owner posts the quit message.
 * PumpWaitingMessages drains the queue but puts any WM_QUIT back, so the main loop still ends.
 */
#include "platform/win32/Win32UserInterface.h"

#include "platform/win32/WindowsHeaders.h"
// commctrl.h needs windows.h before it.
#include <commctrl.h>

namespace qoz::win32 {
namespace {

// Registration and CreateWindowExW must use the same name.
constexpr wchar_t kFormClassName[] = L"QozunForm";

// Plain cast with no check, so a null handle stays null, for example an absent owner.
HWND H(WindowHandle window) { return reinterpret_cast<HWND>(window); }

// A form window without its dialog content: closing it ends the message loop of a form that
// has no owner.
LRESULT CALLBACK FormWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Owned forms just close. Only an unowned form ends the loop, so closing a form over another
  // window keeps the program running.
  if (message == WM_DESTROY && ::GetWindow(window, GW_OWNER) == nullptr) {
    ::PostQuitMessage(0);
    return 0;
  }
  return ::DefWindowProcW(window, message, wParam, lParam);
}

bool RegisterFormClass() {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = FormWindowProc;
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  // System colour brushes take the colour index plus one. The background follows the button-face
  // colour.
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = kFormClassName;
  // The class is registered once per process. Later calls fail with ERROR_CLASS_ALREADY_EXISTS,
  // which counts as success.
  return ::RegisterClassExW(&wc) != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

}  // namespace

bool Win32UserInterface::InitCommonControlsEx(std::uint32_t classes) {
  INITCOMMONCONTROLSEX init{};
  init.dwSize = sizeof(init);
  // The ICC_* flags in classes are passed through unchanged.
  init.dwICC = classes;
  return ::InitCommonControlsEx(&init) != FALSE;
}

Status Win32UserInterface::DisableProcessWindowsGhosting() {
  using Fn = void(WINAPI*)();
  // SystemFunction only finds functions in modules already loaded. If user32 is missing or lacks
  // the function, the result is ERROR_PROC_NOT_FOUND.
  const auto fn = SystemFunction<Fn>(L"user32.dll", "DisableProcessWindowsGhosting");
  if (fn == nullptr) return Status::Failure(ERROR_PROC_NOT_FOUND);
  fn();
  return Status::Success();
}

void Win32UserInterface::PumpWaitingMessages() {
  MSG message;
  // PeekMessageW does not block, so the loop ends as soon as the queue is empty.
  while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      // Leave the quit for the main message loop.
      ::PostQuitMessage(static_cast<int>(message.wParam));
      return;
    }
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
}

Result<bool> Win32UserInterface::GetFontSmoothing() {
  BOOL on = FALSE;
  if (!::SystemParametersInfoW(SPI_GETFONTSMOOTHING, 0, &on, 0))
    return Result<bool>::Failure(::GetLastError());
  return Result<bool>::Success(on != FALSE);
}

Result<std::uint32_t> Win32UserInterface::GetFontSmoothingType() {
  UINT type = 0;
  if (!::SystemParametersInfoW(SPI_GETFONTSMOOTHINGTYPE, 0, &type, 0))
    return Result<std::uint32_t>::Failure(::GetLastError());
  return Result<std::uint32_t>::Success(type);
}

int Win32UserInterface::GetSystemMetrics(int index) { return ::GetSystemMetrics(index); }

Result<WindowHandle> Win32UserInterface::CreateFormWindow(const port::WindowSpec& shape) {
  if (!RegisterFormClass()) return Result<WindowHandle>::Failure(::GetLastError());
  // A tool window gets a small caption and no taskbar button.
  const DWORD exStyle = WS_EX_DLGMODALFRAME | (shape.toolWindow ? WS_EX_TOOLWINDOW : 0);
  const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
  // With a null owner the form is unowned, and destroying it ends the message loop through
  // FormWindowProc.
  HWND window = ::CreateWindowExW(exStyle, kFormClassName, Wide(shape.caption), style, shape.left,
                                  shape.top, shape.width, shape.height, H(shape.owner), nullptr,
                                  ::GetModuleHandleW(nullptr), nullptr);
  if (window == nullptr) return Result<WindowHandle>::Failure(::GetLastError());
  return Result<WindowHandle>::Success(reinterpret_cast<WindowHandle>(window));
}

Status Win32UserInterface::DestroyWindow(WindowHandle window) {
  return ::DestroyWindow(H(window)) ? Status::Success() : Status::Failure(::GetLastError());
}

bool Win32UserInterface::ShowWindow(WindowHandle window, int showCommand) {
  return ::ShowWindow(H(window), showCommand) != FALSE;
}

bool Win32UserInterface::IsWindowVisible(WindowHandle window) {
  return ::IsWindowVisible(H(window)) != FALSE;
}

bool Win32UserInterface::IsTopmost(WindowHandle window) {
  // Reads the extended style bits instead of querying the z-order.
  return (::GetWindowLongPtrW(H(window), GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
}

Status Win32UserInterface::SetWindowPos(WindowHandle window, port::ZOrder insertAfter, int x, int y,
                                        int cx, int cy, std::uint32_t flags) {
  HWND after = nullptr;
  // HWND_TOP is itself null. So for kNone only SWP_NOZORDER, not the null after, keeps the
  // z-order.
  switch (insertAfter) {
    case port::ZOrder::kNone:
      flags |= SWP_NOZORDER;
      break;
    case port::ZOrder::kTop:
      after = HWND_TOP;
      break;
    case port::ZOrder::kBottom:
      after = HWND_BOTTOM;
      break;
    case port::ZOrder::kTopmost:
      after = HWND_TOPMOST;
      break;
    case port::ZOrder::kNoTopmost:
      after = HWND_NOTOPMOST;
      break;
  }
  return ::SetWindowPos(H(window), after, x, y, cx, cy, flags) ? Status::Success()
                                                               : Status::Failure(::GetLastError());
}

Result<PixelRect> Win32UserInterface::GetWindowRect(WindowHandle window) {
  RECT r{};
  if (!::GetWindowRect(H(window), &r)) return Result<PixelRect>::Failure(::GetLastError());
  // Stores edges, not sizes. A 100×50 window at (10,20) gives {10,20,110,70}.
  return Result<PixelRect>::Success({r.left, r.top, r.right, r.bottom});
}

WindowHandle Win32UserInterface::GetWindowOwner(WindowHandle window) {
  // On a top-level window, GWLP_HWNDPARENT yields the owner. It is null when the window has none.
  return static_cast<WindowHandle>(::GetWindowLongPtrW(H(window), GWLP_HWNDPARENT));
}

IconHandle Win32UserInterface::GetBigIcon(WindowHandle window) {
  // Null when no big icon was set; there is no fallback to the class icon.
  return static_cast<IconHandle>(::SendMessageW(H(window), WM_GETICON, ICON_BIG, 0));
}

IconHandle Win32UserInterface::SetBigIcon(WindowHandle window, IconHandle icon) {
  // Returns the previous big icon, or null.
  return static_cast<IconHandle>(
      ::SendMessageW(H(window), WM_SETICON, ICON_BIG, static_cast<LPARAM>(icon)));
}

IconHandle Win32UserInterface::LoadSystemIcon(port::SystemIcon icon) {
  // Any value other than kWinLogo gets the generic application icon.
  const auto id = icon == port::SystemIcon::kWinLogo ? IDI_WINLOGO : IDI_APPLICATION;
  return reinterpret_cast<IconHandle>(::LoadIconW(nullptr, id));
}

WindowHandle Win32UserInterface::GetActiveWindow() {
  return reinterpret_cast<WindowHandle>(::GetActiveWindow());
}

int Win32UserInterface::MessageBoxW(WindowHandle owner, const std::u16string& text,
                                    const std::u16string& caption, std::uint32_t type) {
  // Returns the button ID chosen, or 0 when the box could not be shown.
  return ::MessageBoxW(H(owner), Wide(text), Wide(caption), type);
}

}  // namespace qoz::win32
