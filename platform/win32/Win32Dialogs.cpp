/*
 * Shows modal dialogs described by port::DialogSpec and reports the user's actions to a
 * port::DialogHandler. RunModalDialog creates a form window whose procedure finds the dialog's
 * RunningDialog through GWLP_USERDATA. It makes a child window for each label, text box, button
 * and progress bar, and leaves rectangles and pictures for the form to paint. It then disables the
 * thread's other windows and pumps messages until an event ends the dialog. Running dialogs form a
 * stack in running_. The control setters act on its top, changing both the stored layout and the
 * window, so a later repaint shows the change.
 */
#include "platform/win32/Win32Dialogs.h"

#include <cmath>
#include <cwchar>
#include <memory>
#include <vector>

#include "platform/win32/PngImage.h"
#include "platform/win32/Win32Resources.h"
#include "platform/win32/WindowsHeaders.h"
// commctrl.h needs windows.h before it.
#include <commctrl.h>

namespace qoz::win32 {
namespace {

// The class is registered once per process and also serves the hidden owner window.
constexpr wchar_t kDialogClassName[] = L"QozunDialog";
// Control index i gets the id kFirstControlId + i, so the third control (index 2) is 1002;
// WM_COMMAND subtracts the base again.
constexpr int kFirstControlId = 1000;

HFONT MakeFont(const port::FontSpec& font, int dpi) {
  LOGFONTW logFont{};
  // A negative height asks for that character height in pixels: 9 points is -12 at 96 dpi and -15
  // at 120 dpi.
  logFont.lfHeight = -static_cast<LONG>(std::lround(font.sizePoints * dpi / 72.0));
  logFont.lfWeight = font.bold ? FW_BOLD : FW_NORMAL;
  logFont.lfCharSet = font.charset;
  logFont.lfOutPrecision = OUT_DEFAULT_PRECIS;
  logFont.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  logFont.lfQuality = DEFAULT_QUALITY;
  logFont.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
  // Copies at most LF_FACESIZE - 1 characters, and the zeroed structure keeps the last one a NUL,
  // so a longer face name is cut off.
  std::wcsncpy(logFont.lfFaceName, Wide(font.face), LF_FACESIZE - 1);
  return ::CreateFontIndirectW(&logFont);
}

// A screen device context with a font selected, released at the end of a scope.
class ScreenFont {
 public:
  ScreenFont(const port::FontSpec& font, int dpi)
      : dc_(::GetDC(nullptr)), font_(MakeFont(font, dpi)) {
    // The font is selected only when both the DC and the font exist, and ok() reports whether that
    // happened.
    if (dc_ != nullptr && font_ != nullptr) old_ = ::SelectObject(dc_, font_);
  }
  ~ScreenFont() {
    // The original font goes back into the DC before the created one is deleted.
    if (old_ != nullptr) ::SelectObject(dc_, old_);
    if (font_ != nullptr) ::DeleteObject(font_);
    if (dc_ != nullptr) ::ReleaseDC(nullptr, dc_);
  }
  ScreenFont(const ScreenFont&) = delete;
  ScreenFont& operator=(const ScreenFont&) = delete;

  bool ok() const { return old_ != nullptr; }
  HDC dc() const { return dc_; }

 private:
  HDC dc_;
  HFONT font_;
  HGDIOBJ old_ = nullptr;
};

int ScreenDpi() {
  HDC dc = ::GetDC(nullptr);
  // Without a screen DC the dialog is laid out for 96 dpi.
  const int dpi = dc == nullptr ? 96 : ::GetDeviceCaps(dc, LOGPIXELSY);
  if (dc != nullptr) ::ReleaseDC(nullptr, dc);
  return dpi;
}

}  // namespace

// Everything a running dialog owns; the window keeps a pointer to it. `layout` is the
// description as it is now: the program's changes while the dialog runs go into it too.
struct RunningDialog {
  port::DialogSpec layout;
  // Points at the caller's handler, which RunModalDialog holds by reference for the whole message
  // loop.
  const port::DialogHandler* handler = nullptr;
  int dpi = 96;
  // Stays null until CreateWindowExW returns, so the window procedure gives messages sent during
  // creation default handling.
  HWND form = nullptr;
  std::vector<HWND> windows;  // per control; null for the ones the form paints
  std::vector<HFONT> fonts;
  std::vector<HBRUSH> brushes;  // per control; null where the form's colour is used
  // One entry per control; null unless the control is a picture whose PNG loaded and decoded.
  std::vector<std::unique_ptr<PngImage>> images;
  // Holds a control id, not an index; it is 0 when no default button was visible at creation.
  int defaultId = 0;
  bool waitCursor = false;
  // Set once an event ends the dialog; the message loop stops on it.
  bool ended = false;

  RunningDialog() = default;
  RunningDialog(const RunningDialog&) = delete;
  RunningDialog& operator=(const RunningDialog&) = delete;
  // Frees only the fonts and brushes; RunModalDialog destroys the form, and the child windows go
  // with it.
  ~RunningDialog() {
    for (HFONT font : fonts)
      if (font != nullptr) ::DeleteObject(font);
    for (HBRUSH brush : brushes)
      if (brush != nullptr) ::DeleteObject(brush);
  }

  void Deliver(const port::DialogEvent& event) {
    // After the end, no further event reaches the handler, even if messages still arrive.
    if (ended) return;
    const bool end = (*handler)(event);
    // kClosedOtherwise ends the dialog whatever the handler returns; other events end it only when
    // the handler returns true.
    if (end || event.kind == port::DialogEvent::Kind::kClosedOtherwise) ended = true;
  }

  int IndexOf(HWND window) const {
    for (std::size_t i = 0; i < windows.size(); ++i)
      if (windows[i] == window && window != nullptr) return static_cast<int>(i);
    return -1;
  }

  HBRUSH BrushOf(int index) const {
    // The system's button-face brush is shared and needs no freeing, so it is never stored in
    // brushes.
    return brushes[static_cast<std::size_t>(index)] != nullptr
               ? brushes[static_cast<std::size_t>(index)]
               : ::GetSysColorBrush(COLOR_BTNFACE);
  }

  COLORREF ColorOf(int index) const {
    const port::ControlSpec& control = layout.controls[static_cast<std::size_t>(index)];
    // The text background matches the brush that BrushOf returns for the same control.
    return control.formBackground ? ::GetSysColor(COLOR_BTNFACE) : control.backColor;
  }

  // The control that `index` names, or null.
  port::ControlSpec* ControlAt(int index) {
    if (index < 0 || index >= static_cast<int>(layout.controls.size())) return nullptr;
    return &layout.controls[static_cast<std::size_t>(index)];
  }

  // A button the user can press: shown, and not hidden since.
  bool IsLiveButton(int index) {
    const port::ControlSpec* control = ControlAt(index);
    return control != nullptr && control->kind == port::ControlKind::kButton && control->visible;
  }

  void Paint(HDC dc) const {
    for (std::size_t i = 0; i < layout.controls.size(); ++i) {
      const port::ControlSpec& control = layout.controls[i];
      // Only visible rectangles and pictures are painted here; the other kinds are child windows
      // that paint themselves.
      if (!control.visible) continue;
      if (control.kind != port::ControlKind::kRectangle &&
          control.kind != port::ControlKind::kPicture)
        continue;
      const RECT rect{control.left, control.top, control.left + control.width,
                      control.top + control.height};
      ::FillRect(dc, &rect, BrushOf(static_cast<int>(i)));
      // The image is stretched over the filled rectangle; a picture whose PNG failed shows only
      // its fill.
      if (images[i] != nullptr) images[i]->Draw(dc, rect);
    }
  }
};

namespace {

LRESULT CALLBACK DialogWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Stores the RunningDialog passed to CreateWindowExW as the window's user data. Messages that
  // arrive before WM_NCCREATE find no state and get default handling.
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* state = reinterpret_cast<RunningDialog*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  // The hidden owner is created without a parameter, and state.form is still null while the form
  // is being created; both cases get default handling.
  if (state == nullptr || state->form != window)
    return ::DefWindowProcW(window, message, wParam, lParam);

  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = ::BeginPaint(window, &paint);
      state->Paint(dc);
      ::EndPaint(window, &paint);
      return 0;
    }
    case WM_CTLCOLORSTATIC: {
      // Sent for labels and for read-only edit controls. Returning the control's brush paints its
      // background, and the colours set on the DC cover the text.
      const int index = state->IndexOf(reinterpret_cast<HWND>(lParam));
      if (index < 0) break;
      HDC dc = reinterpret_cast<HDC>(wParam);
      ::SetBkColor(dc, state->ColorOf(index));
      ::SetTextColor(dc, ::GetSysColor(COLOR_WINDOWTEXT));
      return reinterpret_cast<LRESULT>(state->BrushOf(index));
    }
    case WM_COMMAND: {
      // Ids that belong to no control give an index that ControlAt rejects; for example IDOK (1)
      // gives -999, so IsLiveButton is false.
      const int index = static_cast<int>(LOWORD(wParam)) - kFirstControlId;
      // Only button clicks become events; notifications from text boxes and other controls fall
      // through to return 0.
      if (HIWORD(wParam) == BN_CLICKED && state->IsLiveButton(index)) {
        state->Deliver({port::DialogEvent::Kind::kButtonClicked, index});
      } else if (LOWORD(wParam) == IDOK) {
        // Enter without a default button: as in a dialog of the system, it presses the button
        // that has the focus (this window is no dialog, so no button becomes the default when
        // it gets the focus).
        const int focused = state->IndexOf(::GetFocus());
        if (state->IsLiveButton(focused))
          state->Deliver({port::DialogEvent::Kind::kButtonClicked, focused});
      }
      return 0;  // IDCANCEL from Escape means nothing here
    }
    // IsDialogMessageW asks for this to find the button that Enter presses. The answer is the id
    // in the low word and DC_HASDEFID in the high word.
    case DM_GETDEFID:
      // A default button hidden since the dialog came up no longer answers Enter.
      return state->defaultId != 0 && state->IsLiveButton(state->defaultId - kFirstControlId)
                 ? MAKELRESULT(state->defaultId, DC_HASDEFID)
                 : 0;
    case WM_SETCURSOR:
      // The class cursor would come back whenever the mouse moves over the window or a
      // control of it (their WM_SETCURSOR comes here first).
      if (state->waitCursor) {
        ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
        return TRUE;
      }
      break;
    case WM_SYSCOMMAND:
      // The system uses the low four bits of the command, so they are masked off before comparing.
      if ((wParam & 0xFFF0) == SC_CLOSE) {
        state->Deliver({port::DialogEvent::Kind::kCloseBox, -1});
        return 0;
      }
      break;
    case WM_CLOSE:
      // A close message, from the close box's default handling or from another program,
      // counts as the close box.
      state->Deliver({port::DialogEvent::Kind::kCloseBox, -1});
      return 0;
    // Never objects to logoff or shutdown.
    case WM_QUERYENDSESSION:
      return TRUE;
    case WM_ENDSESSION:
      // wParam is nonzero only when the session really ends, and the dialog then ends as closed
      // otherwise.
      if (wParam) state->Deliver({port::DialogEvent::Kind::kClosedOtherwise, -1});
      return 0;
    default:
      break;
  }
  return ::DefWindowProcW(window, message, wParam, lParam);
}

// A class that already exists counts as registered, so the second and later dialogs of a process
// do not fail here.
bool RegisterDialogClass() {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = DialogWindowProc;
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  // A system colour index plus one stands for that colour's brush.
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = kDialogClassName;
  return ::RegisterClassExW(&wc) != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

BOOL CALLBACK CollectEnabledWindow(HWND window, LPARAM list) {
  // Only visible, enabled windows are collected, so windows that were already disabled stay
  // disabled after the dialog.
  if (::IsWindowVisible(window) && ::IsWindowEnabled(window))
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
  return TRUE;
}

// A progress bar of the common controls, at the control's range and position.
HWND CreateProgressBar(const RunningDialog& state, const port::ControlSpec& control, int id) {
  // Registers the progress class before the first progress bar is created.
  INITCOMMONCONTROLSEX init{sizeof(init), ICC_PROGRESS_CLASS};
  (void)::InitCommonControlsEx(&init);
  HWND bar = ::CreateWindowExW(
      0, PROGRESS_CLASSW, L"", WS_CHILD | (control.visible ? WS_VISIBLE : 0), control.left,
      control.top, control.width, control.height, state.form,
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ::GetModuleHandleW(nullptr), nullptr);
  // With a range of 0 or less, the bar keeps the common control's own range and position.
  if (bar != nullptr && control.range > 0) {
    ::SendMessageW(bar, PBM_SETRANGE32, 0, control.range);
    ::SendMessageW(bar, PBM_SETPOS, static_cast<WPARAM>(control.position), 0);
  }
  return bar;
}

void CreateControls(RunningDialog& state) {
  const port::DialogSpec& layout = state.layout;
  HINSTANCE instance = ::GetModuleHandleW(nullptr);
  Win32Resources resources;
  const std::size_t count = layout.controls.size();
  // The per-control arrays all have one entry per control, so an index names the same control in
  // each.
  state.windows.assign(count, nullptr);
  state.fonts.assign(count, nullptr);
  state.brushes.assign(count, nullptr);
  state.images.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    const port::ControlSpec& control = layout.controls[i];
    const int id = kFirstControlId + static_cast<int>(i);
    // Each control with its own colour gets a brush, whatever its kind.
    if (!control.formBackground) state.brushes[i] = ::CreateSolidBrush(control.backColor);
    if (control.kind == port::ControlKind::kPicture) {
      const auto png = resources.LoadModuleResource(control.imageType, control.imageName);
      // A missing resource or a failed decode leaves no image, and the picture then shows only its
      // fill.
      if (png.ok()) {
        state.images[i] = std::make_unique<PngImage>();
        if (FAILED(state.images[i]->Decode(png.value))) state.images[i].reset();
      }
      continue;
    }
    if (control.kind == port::ControlKind::kRectangle) continue;
    if (control.kind == port::ControlKind::kProgressBar) {
      state.windows[i] = CreateProgressBar(state, control, id);
      continue;
    }

    DWORD style = WS_CHILD | (control.visible ? WS_VISIBLE : 0);
    DWORD exStyle = 0;
    const wchar_t* windowClass = L"STATIC";
    const bool textBox = control.kind == port::ControlKind::kTextBox;
    if (control.kind == port::ControlKind::kLabel) {
      style |= SS_LEFT | SS_NOPREFIX;
    } else if (textBox) {
      // Made empty: the text follows once the length limit is lifted.
      windowClass = L"EDIT";
      exStyle = WS_EX_CLIENTEDGE;
      style |= WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL |
               ES_AUTOHSCROLL;
    } else {
      windowClass = L"BUTTON";
      style |= WS_TABSTOP | (control.isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
      // Only a default button that starts visible is recorded, so a default button that starts
      // hidden is never the one that DM_GETDEFID names.
      if (control.isDefault && control.visible) state.defaultId = id;
    }
    HWND child =
        ::CreateWindowExW(exStyle, windowClass, textBox ? L"" : Wide(control.text), style,
                          control.left, control.top, control.width, control.height, state.form,
                          reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
    state.windows[i] = child;
    // The font is created even when the window failed, and it is freed with the dialog either way.
    state.fonts[i] = MakeFont(control.font, state.dpi);
    if (child != nullptr && state.fonts[i] != nullptr)
      ::SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(state.fonts[i]), FALSE);
    if (textBox && child != nullptr) {
      // A text box takes 32,767 characters unless told otherwise; 0 lifts the limit.
      ::SendMessageW(child, EM_SETLIMITTEXT, 0, 0);
      ::SetWindowTextW(child, Wide(control.text));
    }
  }
}

// The control the focus starts on: the default button, else the first visible button.
HWND FirstFocus(const RunningDialog& state) {
  // May return null when no visible button exists or when its window failed.
  HWND first = nullptr;
  for (std::size_t i = 0; i < state.windows.size(); ++i) {
    const port::ControlSpec& control = state.layout.controls[i];
    if (control.kind != port::ControlKind::kButton || !control.visible) continue;
    // A visible default button wins even when it comes after other buttons.
    if (control.isDefault) return state.windows[i];
    if (first == nullptr) first = state.windows[i];
  }
  return first;
}

}  // namespace

int Win32Dialogs::GetScreenDpi() { return ScreenDpi(); }

Result<std::u16string> Win32Dialogs::GetRealizedFaceName(const port::FontSpec& font) {
  // Asks GDI which face it actually chose for the spec, which can differ from the requested face
  // when that face is not installed.
  ScreenFont screen(font, ScreenDpi());
  if (!screen.ok()) return Result<std::u16string>::Failure(::GetLastError());
  wchar_t face[LF_FACESIZE] = {};
  if (::GetTextFaceW(screen.dc(), LF_FACESIZE, face) == 0)
    return Result<std::u16string>::Failure(::GetLastError());
  return Result<std::u16string>::Success(FromWide(face, std::wcslen(face)));
}

Result<int> Win32Dialogs::MeasureWrappedText(const port::FontSpec& font, const std::u16string& text,
                                             int widthPx) {
  ScreenFont screen(font, ScreenDpi());
  if (!screen.ok()) return Result<int>::Failure(::GetLastError());
  // DT_CALCRECT keeps the width and grows the bottom to the wrapped text's height; nothing is
  // drawn.
  RECT rect{0, 0, widthPx, 0};
  if (::DrawTextW(screen.dc(), Wide(text), -1, &rect, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX) ==
      0)
    return Result<int>::Failure(::GetLastError());
  return Result<int>::Success(rect.bottom - rect.top);
}

Status Win32Dialogs::RunModalDialog(const port::DialogSpec& dialog,
                                    const port::DialogHandler& handler) {
  if (!RegisterDialogClass()) return Status::Failure(::GetLastError());
  HINSTANCE instance = ::GetModuleHandleW(nullptr);
  RunningDialog state;
  // This is the dialog's own copy of the layout: the setters change it, never the caller's spec.
  state.layout = dialog;
  state.handler = &handler;
  state.dpi = ScreenDpi();

  // A hidden owner keeps a dialog that is not to be shown in the taskbar out of it.
  HWND owner = nullptr;
  if (!dialog.showInTaskbar)
    owner = ::CreateWindowExW(0, kDialogClassName, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                              instance, nullptr);

  constexpr DWORD kExStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
  constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
  RECT outer{dialog.left, dialog.top, dialog.left + dialog.width, dialog.top + dialog.height};
  // With clientSize, the given size is the client area and the rectangle grows by the frame and
  // caption. With outerHeight as well, only the width grows, and the given height stays the outer
  // height.
  if (dialog.clientSize) ::AdjustWindowRectEx(&outer, kStyle, FALSE, kExStyle);
  const int width = outer.right - outer.left;
  const int height =
      dialog.clientSize && dialog.outerHeight ? dialog.height : outer.bottom - outer.top;
  if (dialog.centreOnScreen) {
    // Example: a 400-pixel-wide window on a 1920-pixel screen gets left = (1920 - 400) / 2 = 760.
    outer.left = (::GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    outer.top = (::GetSystemMetrics(SM_CYSCREEN) - height) / 2;
  }
  // &state becomes the create parameter that the window procedure stores at WM_NCCREATE;
  // state.form is set only after the call returns.
  state.form =
      ::CreateWindowExW(kExStyle, kDialogClassName, Wide(dialog.caption), kStyle, outer.left,
                        outer.top, width, height, owner, nullptr, instance, &state);
  if (state.form == nullptr) {
    const DWORD error = ::GetLastError();
    if (owner != nullptr) ::DestroyWindow(owner);
    // A failure without an error code still reports one.
    return Status::Failure(error != 0 ? error : ERROR_INVALID_WINDOW_HANDLE);
  }
  CreateControls(state);
  // Pushed only after the form exists. EndOfRun pops it on every later return, and a dialog run
  // from inside a handler sits on top until it ends.
  running_.push_back(&state);
  struct EndOfRun {
    std::vector<RunningDialog*>& stack;
    ~EndOfRun() { stack.pop_back(); }
  } endOfRun{running_};

  HICON bigIcon = nullptr, smallIcon = nullptr;
  // Each icon is loaded at its system size and destroyed after the form that shows it.
  if (!dialog.iconGroup.empty()) {
    bigIcon = static_cast<HICON>(::LoadImageW(instance, Wide(dialog.iconGroup), IMAGE_ICON,
                                              ::GetSystemMetrics(SM_CXICON),
                                              ::GetSystemMetrics(SM_CYICON), 0));
    smallIcon = static_cast<HICON>(::LoadImageW(instance, Wide(dialog.iconGroup), IMAGE_ICON,
                                                ::GetSystemMetrics(SM_CXSMICON),
                                                ::GetSystemMetrics(SM_CYSMICON), 0));
    if (bigIcon != nullptr)
      ::SendMessageW(state.form, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(bigIcon));
    if (smallIcon != nullptr)
      ::SendMessageW(state.form, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon));
  }

  // Modal: the thread's other windows wait until the dialog ends.
  std::vector<HWND> disabled;
  ::EnumThreadWindows(::GetCurrentThreadId(), CollectEnabledWindow,
                      reinterpret_cast<LPARAM>(&disabled));
  // Only the windows collected here are enabled again afterwards.
  for (HWND window : disabled)
    if (window != state.form) ::EnableWindow(window, FALSE);

  ::ShowWindow(state.form, SW_SHOWNORMAL);
  if (dialog.bringToFront) {
    // Above every other window for a moment, so that it comes up in front of the program that
    // started the uninstall, without staying on top.
    constexpr UINT kKeepPlace = SWP_NOMOVE | SWP_NOSIZE;
    ::SetWindowPos(state.form, HWND_TOPMOST, 0, 0, 0, 0, kKeepPlace);
    ::SetWindowPos(state.form, HWND_NOTOPMOST, 0, 0, 0, 0, kKeepPlace);
  }
  ::SetForegroundWindow(state.form);
  // Without any button, the focus stays where SetForegroundWindow left it.
  if (HWND focus = FirstFocus(state)) ::SetFocus(focus);

  bool quit = false;
  WPARAM quitCode = 0;
  MSG message;
  // The loop ends when an event sets ended; a WM_QUIT or a failing GetMessageW also ends it.
  while (!state.ended) {
    const BOOL got = ::GetMessageW(&message, nullptr, 0, 0);
    if (got == 0) {
      quit = true;
      // The quit code is kept, and the quit is posted again after cleanup so that the caller's own
      // message loop also sees it.
      quitCode = message.wParam;
      state.Deliver({port::DialogEvent::Kind::kClosedOtherwise, -1});
      break;
    }
    // On a GetMessageW error the loop stops without telling the handler.
    if (got < 0) break;
    // IsDialogMessageW handles Tab between controls and turns Enter into the DM_GETDEFID query or
    // IDOK; other messages are dispatched normally.
    if (!::IsDialogMessageW(state.form, &message)) {
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
    }
  }

  // The windows are enabled again before the form is destroyed, so that Windows can pass
  // activation back to one of them.
  for (HWND window : disabled)
    if (window != state.form) ::EnableWindow(window, TRUE);
  ::DestroyWindow(state.form);
  if (owner != nullptr) ::DestroyWindow(owner);
  if (bigIcon != nullptr) ::DestroyIcon(bigIcon);
  if (smallIcon != nullptr) ::DestroyIcon(smallIcon);
  if (quit) ::PostQuitMessage(static_cast<int>(quitCode));
  return Status::Success();
}

Status Win32Dialogs::SetControlText(int control, const std::u16string& text) {
  if (running_.empty()) return Status::Failure(ERROR_INVALID_WINDOW_HANDLE);
  RunningDialog& dialog = *running_.back();
  port::ControlSpec* changed = dialog.ControlAt(control);
  // An index outside the layout fails without changing anything.
  if (changed == nullptr) return Status::Failure(ERROR_CONTROL_ID_NOT_FOUND);
  // The layout takes the text even when the control has no window.
  changed->text = text;
  HWND window = dialog.windows[static_cast<std::size_t>(control)];
  if (window != nullptr && !::SetWindowTextW(window, Wide(text)))
    return Status::Failure(::GetLastError());
  return Status::Success();
}

Status Win32Dialogs::ShowControl(int control, bool show) {
  if (running_.empty()) return Status::Failure(ERROR_INVALID_WINDOW_HANDLE);
  RunningDialog& dialog = *running_.back();
  port::ControlSpec* changed = dialog.ControlAt(control);
  if (changed == nullptr) return Status::Failure(ERROR_CONTROL_ID_NOT_FOUND);
  changed->visible = show;
  // Controls with windows are shown or hidden directly; the visible flag also gates Paint,
  // IsLiveButton and DM_GETDEFID.
  if (HWND window = dialog.windows[static_cast<std::size_t>(control)]) {
    ::ShowWindow(window, show ? SW_SHOW : SW_HIDE);
  } else {
    // Painted by the form: its place is painted again, with it or without it.
    const RECT rect{changed->left, changed->top, changed->left + changed->width,
                    changed->top + changed->height};
    ::InvalidateRect(dialog.form, &rect, TRUE);
  }
  return Status::Success();
}

Status Win32Dialogs::SetProgressBar(int control, int position, int range) {
  if (running_.empty()) return Status::Failure(ERROR_INVALID_WINDOW_HANDLE);
  RunningDialog& dialog = *running_.back();
  port::ControlSpec* changed = dialog.ControlAt(control);
  if (changed == nullptr) return Status::Failure(ERROR_CONTROL_ID_NOT_FOUND);
  // Only a progress bar with a positive range is accepted, whereas creation keeps the default
  // range when the range is 0.
  if (changed->kind != port::ControlKind::kProgressBar || range <= 0)
    return Status::Failure(ERROR_INVALID_PARAMETER);
  changed->range = range;
  // The position is clamped into 0..range: 150 of 100 stores 100, and -5 stores 0.
  changed->position = position < 0 ? 0 : (position > range ? range : position);
  if (HWND bar = dialog.windows[static_cast<std::size_t>(control)]) {
    ::SendMessageW(bar, PBM_SETRANGE32, 0, range);
    ::SendMessageW(bar, PBM_SETPOS, static_cast<WPARAM>(changed->position), 0);
  }
  return Status::Success();
}

// Hides or shows only the innermost dialog's form; its state and the message loop are unchanged.
Status Win32Dialogs::ShowDialogWindow(bool show) {
  if (running_.empty()) return Status::Failure(ERROR_INVALID_WINDOW_HANDLE);
  ::ShowWindow(running_.back()->form, show ? SW_SHOW : SW_HIDE);
  return Status::Success();
}

Status Win32Dialogs::ShowWaitCursor(bool on) {
  if (running_.empty()) return Status::Failure(ERROR_INVALID_WINDOW_HANDLE);
  // A cursor that fails to load leaves both the flag and the cursor unchanged.
  HCURSOR cursor = ::LoadCursorW(nullptr, on ? IDC_WAIT : IDC_ARROW);
  if (cursor == nullptr) return Status::Failure(::GetLastError());
  // The flag makes WM_SETCURSOR keep the wait cursor as the mouse moves, while SetCursor changes
  // the cursor at once.
  running_.back()->waitCursor = on;
  ::SetCursor(cursor);
  return Status::Success();
}

}  // namespace qoz::win32
