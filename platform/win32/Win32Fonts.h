// port::Fonts over GDI. GetFontResourceInfoW is an export of gdi32 without a declaration in
// the Windows headers; it is looked up when used. The 64-bit build names a font file where a
// 32-bit process would reach it (Win32System::SeenPath).
#pragma once

#include "platform/Fonts.h"
#include "platform/win32/Win32System.h"

namespace qoz::win32 {

class Win32Fonts final : public port::Fonts {
 public:
  explicit Win32Fonts(Win32System& system) : system_(system) {}

  Result<std::u16string> GetFontResourceInfoW(const std::u16string& path, std::uint32_t bufferChars,
                                              std::uint32_t queryType) override;
  std::int32_t AddFontResourceW(const std::u16string& path) override;
  bool RemoveFontResourceW(const std::u16string& path) override;

 private:
  Win32System& system_;
};

}  // namespace qoz::win32
