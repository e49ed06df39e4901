// port::Dialogs over the Windows API: fonts and text metrics through GDI, and modal dialogs
// as a top-level window of our own class with STATIC labels, push buttons, and pictures and
// rectangles that the window paints itself.
#pragma once

#include "platform/Dialogs.h"

namespace qoz::win32 {

class Win32Dialogs final : public port::Dialogs {
 public:
  int GetScreenDpi() override;
  Result<std::u16string> GetRealizedFaceName(const port::FontSpec& font) override;
  Result<int> MeasureWrappedText(const port::FontSpec& font, const std::u16string& text,
                                 int widthPx) override;
  Status RunModalDialog(const port::DialogSpec& dialog,
                        const port::DialogHandler& handler) override;
};

}  // namespace qoz::win32
