#include "ui/FormControl.h"

namespace qoz {

int TwipsToPixels(int twips, int dpi) {
  const long long scaled = static_cast<long long>(twips) * dpi;
  const long long half = kTwipsPerInch / 2;
  return static_cast<int>(scaled >= 0 ? (scaled + half) / kTwipsPerInch
                                      : -((-scaled + half) / kTwipsPerInch));
}

int PixelsToTwips(int pixels, int dpi) {
  return dpi <= 0 ? 0 : static_cast<int>(static_cast<long long>(pixels) * kTwipsPerInch / dpi);
}

port::ControlSpec FormControl::ToSpec(int dpi) const {
  port::ControlSpec spec;
  spec.name = name;
  spec.kind = kind;
  spec.left = TwipsToPixels(left, dpi);
  spec.top = TwipsToPixels(top, dpi);
  spec.width = TwipsToPixels(width, dpi);
  spec.height = TwipsToPixels(height, dpi);
  spec.text = text;
  spec.font = font;
  spec.visible = visible;
  spec.isDefault = isDefault;
  spec.formBackground = formBackground;
  spec.backColor = backColor;
  spec.imageType = imageType;
  spec.imageName = imageName;
  return spec;
}

}  // namespace qoz
