/*
 * Converts form layouts held in twips into the pixel-based control and dialog specs the port
 * takes, at a given screen resolution. FormControl::ToSpec copies each field and converts the four
 * measures. FixedFormSpec does the same for the form itself, marks its size as client area,
 * centres it and appends the controls' specs in the list's order.
 */
#include "ui/FormControl.h"

namespace qoz {

int TwipsToPixels(int twips, int dpi) {
  // Widened to long long so that twips times dpi cannot overflow int.
  const long long scaled = static_cast<long long>(twips) * dpi;
  const long long half = kTwipsPerInch / 2;
  // Rounds halves away from zero: 15 twips at 96 dpi gives (1440+720)/1440 = 1 pixel; 7 twips
  // gives (672+720)/1440 = 0; -15 gives -1.
  return static_cast<int>(scaled >= 0 ? (scaled + half) / kTwipsPerInch
                                      : -((-scaled + half) / kTwipsPerInch));
}

int PixelsToTwips(int pixels, int dpi) {
  // Truncates toward zero; a dpi of zero or below gives 0 instead of dividing by it.
  return dpi <= 0 ? 0 : static_cast<int>(static_cast<long long>(pixels) * kTwipsPerInch / dpi);
}

FormControl MakeFormControl(std::u16string name, port::ControlKind kind, int left, int top,
                            int width, int height, port::FontSpec font) {
  FormControl control;
  control.name = std::move(name);
  control.kind = kind;
  control.left = left;
  control.top = top;
  control.width = width;
  control.height = height;
  control.font = std::move(font);
  return control;
}

port::ControlSpec FormControl::ToSpec(int dpi) const {
  port::ControlSpec layout;
  layout.name = name;
  layout.kind = kind;
  layout.left = TwipsToPixels(left, dpi);
  layout.top = TwipsToPixels(top, dpi);
  layout.width = TwipsToPixels(width, dpi);
  layout.height = TwipsToPixels(height, dpi);
  layout.text = text;
  layout.font = font;
  layout.visible = visible;
  layout.isDefault = isDefault;
  layout.formBackground = formBackground;
  layout.backColor = backColor;
  layout.imageType = imageType;
  layout.imageName = imageName;
  return layout;
}

port::DialogSpec FixedFormSpec(const std::u16string& name, const std::u16string& caption, int width,
                               int height, const std::u16string& iconGroup,
                               const port::FontSpec& font, bool showInTaskbar,
                               std::initializer_list<const FormControl*> controls, int dpi) {
  port::DialogSpec layout;
  layout.name = name;
  layout.caption = caption;
  layout.width = TwipsToPixels(width, dpi);
  layout.height = TwipsToPixels(height, dpi);
  layout.clientSize = true;
  layout.centreOnScreen = true;
  layout.iconGroup = iconGroup;
  layout.font = font;
  layout.showInTaskbar = showInTaskbar;
  for (const FormControl* control : controls) layout.controls.push_back(control->ToSpec(dpi));
  return layout;
}

}  // namespace qoz
