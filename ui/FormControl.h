// A control of one of the program's forms as the form's code holds it: position and size in
// twips (1/1440 inch), text, font and looks. The port gets it in pixels at the screen's
// resolution.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "platform/Dialogs.h"

namespace qoz {

// Twips in one inch.
inline constexpr int kTwipsPerInch = 1440;

// Twips to pixels at `dpi` dots per inch, rounded to the nearest pixel.
int TwipsToPixels(int twips, int dpi);

// Pixels to twips at `dpi`.
int PixelsToTwips(int pixels, int dpi);

struct FormControl {
  std::u16string name;
  port::ControlKind kind = port::ControlKind::kLabel;
  int left = 0;  // twips, in the form's client area
  int top = 0;
  int width = 0;
  int height = 0;
  std::u16string text;  // as the window gets it (see SetUnicodeCaption)
  port::FontSpec font;
  bool visible = true;
  bool isDefault = false;
  bool formBackground = false;  // takes the form's colour instead of backColor
  std::uint32_t backColor = port::kColorWhite;
  port::ResourceId imageType;
  port::ResourceId imageName;

  port::ControlSpec ToSpec(int dpi) const;
};

// What every fixed form of the uninstall hands the port: its client area of `width` x `height`
// twips, centred on the screen, with its caption, icon group, font and controls (in tab order).
port::DialogSpec FixedFormSpec(const std::u16string& name, const std::u16string& caption, int width,
                               int height, const std::u16string& iconGroup,
                               const port::FontSpec& font, bool showInTaskbar,
                               std::initializer_list<const FormControl*> controls, int dpi);

// A control of a form as designed: its name, kind, place and size in twips, and its font.
FormControl MakeFormControl(std::u16string name, port::ControlKind kind, int left, int top,
                            int width, int height, port::FontSpec font = {});

}  // namespace qoz
