// The port's user interface: the message pump, the system settings the dialogs read, and
// top-level windows with their position, z-order and icons.
//
// The dialogs' content (layout, fonts, texts) is computed above the port as data; what is
// here is what every window needs.
#pragma once

#include <cstdint>
#include <string>

#include "platform/WinTypes.h"

namespace qoz::port {

// ShowWindow commands.
inline constexpr int kSwHide = 0;
inline constexpr int kSwShowNormal = 1;
inline constexpr int kSwShowMinimized = 2;
inline constexpr int kSwShowMaximized = 3;
inline constexpr int kSwShow = 5;

// SetWindowPos insert-after values and flags.
enum class ZOrder { kNone, kTop, kBottom, kTopmost, kNoTopmost };
inline constexpr std::uint32_t kSwpNoSize = 0x0001;
inline constexpr std::uint32_t kSwpNoMove = 0x0002;
inline constexpr std::uint32_t kSwpNoZOrder = 0x0004;
inline constexpr std::uint32_t kSwpNoActivate = 0x0010;

// GetSystemMetrics indexes.
inline constexpr int kSmCxScreen = 0;
inline constexpr int kSmCyScreen = 1;

// InitCommonControlsEx class sets.
inline constexpr std::uint32_t kIccUserExClasses = 0x00000200;

// SPI_GETFONTSMOOTHINGTYPE's ClearType value.
inline constexpr std::uint32_t kFontSmoothingClearType = 2;

// MessageBoxW types and answers.
inline constexpr std::uint32_t kMbOk = 0x0;
inline constexpr std::uint32_t kMbOkCancel = 0x1;
inline constexpr std::uint32_t kMbYesNoCancel = 0x3;
inline constexpr std::uint32_t kMbYesNo = 0x4;
inline constexpr std::uint32_t kMbIconError = 0x10;
inline constexpr std::uint32_t kMbIconQuestion = 0x20;
inline constexpr std::uint32_t kMbIconWarning = 0x30;
inline constexpr std::uint32_t kMbIconInformation = 0x40;
inline constexpr std::uint32_t kMbSystemModal = 0x1000;
inline constexpr std::uint32_t kMbSetForeground = 0x10000;
inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;
inline constexpr int kIdYes = 6;
inline constexpr int kIdNo = 7;

// LoadIcon's system icons.
enum class SystemIcon { kApplication, kWinLogo };

// What a new top-level window is made of.
struct WindowSpec {
  std::u16string caption;
  int left = 0;
  int top = 0;
  int width = 0;  // outer size in pixels
  int height = 0;
  WindowHandle owner = 0;  // 0 for an unowned top-level window
  bool toolWindow = false;
};

class UserInterface {
 public:
  virtual ~UserInterface() = default;

  // InitCommonControlsEx with the given class set.
  virtual bool InitCommonControlsEx(std::uint32_t classes) = 0;

  // DisableProcessWindowsGhosting. ERROR_PROC_NOT_FOUND where it does not exist.
  virtual Status DisableProcessWindowsGhosting() = 0;

  // Lets every waiting window message of this thread run once (PeekMessage, Translate,
  // Dispatch until none is left), then returns.
  virtual void PumpWaitingMessages() = 0;

  // SystemParametersInfoW(SPI_GETFONTSMOOTHING).
  virtual Result<bool> GetFontSmoothing() = 0;

  // SystemParametersInfoW(SPI_GETFONTSMOOTHINGTYPE).
  virtual Result<std::uint32_t> GetFontSmoothingType() = 0;

  // GetSystemMetrics.
  virtual int GetSystemMetrics(int index) = 0;

  // CreateWindowExW of a plain top-level form window, created hidden.
  virtual Result<WindowHandle> CreateFormWindow(const WindowSpec& shape) = 0;

  // DestroyWindow.
  virtual Status DestroyWindow(WindowHandle window) = 0;

  // ShowWindow: whether the window was visible before the call.
  virtual bool ShowWindow(WindowHandle window, int showCommand) = 0;

  // IsWindowVisible.
  virtual bool IsWindowVisible(WindowHandle window) = 0;

  // Whether the window has WS_EX_TOPMOST.
  virtual bool IsTopmost(WindowHandle window) = 0;

  // SetWindowPos.
  virtual Status SetWindowPos(WindowHandle window, ZOrder insertAfter, int x, int y, int cx, int cy,
                              std::uint32_t flags) = 0;

  // GetWindowRect.
  virtual Result<PixelRect> GetWindowRect(WindowHandle window) = 0;

  // GetWindowLongPtrW(GWLP_HWNDPARENT): the owner of a top-level window, 0 when none.
  virtual WindowHandle GetWindowOwner(WindowHandle window) = 0;

  // SendMessageW(WM_GETICON, ICON_BIG).
  virtual IconHandle GetBigIcon(WindowHandle window) = 0;

  // SendMessageW(WM_SETICON, ICON_BIG): the previous big icon.
  virtual IconHandle SetBigIcon(WindowHandle window, IconHandle icon) = 0;

  // LoadIconW(NULL, IDI_...).
  virtual IconHandle LoadSystemIcon(SystemIcon icon) = 0;

  // GetActiveWindow: the active window of the calling thread's message queue; 0 when the
  // process has none (no window of it is in front).
  virtual WindowHandle GetActiveWindow() = 0;

  // MessageBoxW: the system's modal message box; the button pressed (kIdOk, kIdYes, ...), 0
  // when the box could not be shown.
  virtual int MessageBoxW(WindowHandle owner, const std::u16string& text,
                          const std::u16string& caption, std::uint32_t type) = 0;
};

}  // namespace qoz::port
