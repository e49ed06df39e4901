// The port's dialogs: the screen's resolution, the fonts the system realises, the height of
// wrapped text, and modal dialogs built from a plain description.
//
// A dialog's layout (pixel positions from twips at the real resolution, fonts, captions,
// which controls show, the default button) is computed above the port. The port only renders
// that description as a window with its controls, runs it modally, and reports what the user
// does; the form's own code decides what each event means.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Resources.h"
#include "platform/WinTypes.h"

namespace qoz::port {

// LOGFONT character sets the dialogs name.
inline constexpr std::uint8_t kAnsiCharset = 0;
inline constexpr std::uint8_t kDefaultCharset = 1;

// COLORREF values (0x00BBGGRR).
inline constexpr std::uint32_t kColorWhite = 0x00FFFFFF;

// A font as CreateFontIndirectW is asked for it.
struct FontSpec {
  std::u16string face;
  double sizePoints = 0;  // em height in points
  bool bold = false;
  std::uint8_t charset = kDefaultCharset;

  bool operator==(const FontSpec&) const = default;
};

enum class ControlKind {
  kLabel,        // static text that wraps at its width, "&" shown as written
  kButton,       // a push button
  kPicture,      // a PNG image with alpha, drawn over its background colour
  kRectangle,    // a filled rectangle without border
  kTextBox,      // a read-only multi-line text box with both scroll bars; CR LF ends a line
  kProgressBar,  // a bar filled from the left by position / range
};

// One control of a dialog. Positions and sizes are in pixels of the form's client area.
struct ControlSpec {
  std::u16string name;  // the control's name in its form ("cmdBtn1")
  ControlKind kind = ControlKind::kLabel;
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  std::u16string text;  // as set on the window; "&" in a button's text marks an access key
  FontSpec font;
  bool visible = true;
  bool isDefault = false;       // the button that Enter presses
  bool formBackground = false;  // drawn in the form's colour instead of backColor
  std::uint32_t backColor = kColorWhite;
  ResourceId imageType;  // kPicture: the PNG resource of the running executable
  ResourceId imageName;
  int range = 0;  // kProgressBar: the bar is full at this position (0 to range)
  int position = 0;

  bool operator==(const ControlSpec&) const = default;
};

// A dialog: the form's window and its controls, back to front.
struct DialogSpec {
  std::u16string name;  // the form's name ("Notice2")
  std::u16string caption;
  int left = 0;  // outer window in screen pixels
  int top = 0;
  int width = 0;
  int height = 0;
  std::u16string iconGroup;  // the executable's icon group for the caption, empty for none
  FontSpec font;             // the form's own font
  bool showInTaskbar = true;
  bool clientSize = false;      // width and height are the client area's; the frame comes around
  bool outerHeight = false;     // with clientSize: the height is the whole window's all the same
  bool centreOnScreen = false;  // left and top are ignored: the whole window is centred
  bool bringToFront = false;    // made topmost and at once not topmost when shown
  std::vector<ControlSpec> controls;
};

// What the user did to a running dialog.
struct DialogEvent {
  enum class Kind {
    kButtonClicked,    // a button was pressed (click, Enter on the default button, space)
    kCloseBox,         // the close box, the system menu's Close or Alt+F4
    kClosedOtherwise,  // closed from outside (Windows ending, another program): the dialog ends
  };
  Kind kind = Kind::kButtonClicked;
  int control = -1;  // kButtonClicked: the button's index in DialogSpec::controls
};

// The form's answer to an event: true ends the modal show. A kClosedOtherwise event ends it
// whatever the answer.
using DialogHandler = std::function<bool(const DialogEvent&)>;

class Dialogs {
 public:
  virtual ~Dialogs() = default;

  // GetDeviceCaps(LOGPIXELSY) of the screen: the dots per inch that twips are converted at.
  virtual int GetScreenDpi() = 0;

  // CreateFontIndirectW, SelectObject into a screen device context and GetTextFaceW: the
  // face name of the font the system realises for the request (the requested face, another
  // name of it, or a substitute). Fails with the error of the call that failed.
  virtual Result<std::u16string> GetRealizedFaceName(const FontSpec& font) = 0;

  // DrawTextW with DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX: the height in pixels of the
  // text in that font, wrapped at `widthPx`. Fails with the error of the call that failed.
  virtual Result<int> MeasureWrappedText(const FontSpec& font, const std::u16string& text,
                                         int widthPx) = 0;

  // CreateWindowExW of the form and its controls, shown and activated, other windows of the
  // thread disabled, then a modal message loop (GetMessageW, IsDialogMessageW) that passes
  // every event to `handler` until it ends the show; then DestroyWindow. A WM_QUIT that
  // arrives meanwhile ends the show as kClosedOtherwise and is posted again. Fails with the
  // error of CreateWindowExW when the form cannot be made.
  virtual Status RunModalDialog(const DialogSpec& dialog, const DialogHandler& handler) = 0;

  // --- The running dialog ---
  // These act on the innermost modal dialog that RunModalDialog runs on this thread, the one
  // whose handler is running, while it stays up. `control` is an index in its
  // DialogSpec::controls. They fail with ERROR_INVALID_WINDOW_HANDLE when no dialog runs and
  // with ERROR_CONTROL_ID_NOT_FOUND when the index names no control.

  // SetWindowTextW of the control.
  virtual Status SetControlText(int control, const std::u16string& text) = 0;

  // ShowWindow of the control, SW_SHOW or SW_HIDE; a control the form paints is painted or
  // left out. A hidden button takes no clicks and no longer answers Enter.
  virtual Status ShowControl(int control, bool show) = 0;

  // ShowWindow of the dialog's window, SW_SHOW or SW_HIDE.
  virtual Status ShowDialogWindow(bool show) = 0;

  // PBM_SETRANGE32 (0 to `range`) and PBM_SETPOS of a progress bar; a position outside the
  // range is taken to its nearer end. Fails with ERROR_INVALID_PARAMETER when the control is
  // no progress bar or the range is not above 0.
  virtual Status SetProgressBar(int control, int position, int range) = 0;

  // SetCursor of LoadCursorW(IDC_WAIT) or, to end it, LoadCursorW(IDC_ARROW). While the wait
  // cursor is on, the dialog's window keeps it wherever the mouse is over the window.
  virtual Status ShowWaitCursor(bool on) = 0;
};

}  // namespace qoz::port
