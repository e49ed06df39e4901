/*
 * Reads the font smoothing settings through the UI port, ruling ClearType out first on Windows
 * 2000 and earlier.
 */
#include "ui/ClearType.h"

namespace qoz {

bool DetectClearType(port::UserInterface& ui, const WindowsVersion& windows) {
  // An unknown version skips this check and goes by the two queries alone.
  if (windows.IsKnown() &&
      (windows.MajorVersion < 5 || (windows.MajorVersion == 5 && windows.MinorVersion == 0)))
    return false;
  const auto smoothing = ui.GetFontSmoothing();
  const auto type = ui.GetFontSmoothingType();
  return smoothing.ok() && smoothing.value && type.ok() &&
         type.value == port::kFontSmoothingClearType;
}

}  // namespace qoz
