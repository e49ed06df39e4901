// PNG images of the program's resources, decoded by the Windows Imaging Component into a
// bitmap of premultiplied 32-bit pixels for AlphaBlend.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/win32/WindowsHeaders.h"

namespace qoz::win32 {

// A decoded image; owns its bitmap.
class PngImage {
 public:
  PngImage() = default;
  PngImage(const PngImage&) = delete;
  PngImage& operator=(const PngImage&) = delete;
  ~PngImage();

  // Decodes the PNG bytes (CoCreateInstance of the imaging factory, a stream over the bytes,
  // the decoder's first frame converted to 32bppPBGRA, CopyPixels into a DIB section). The
  // HRESULT of the step that failed, S_OK on success.
  HRESULT Decode(const std::vector<std::uint8_t>& png);

  // Draws the image stretched into the rectangle with its alpha channel (AlphaBlend).
  void Draw(HDC dc, const RECT& target) const;

  bool valid() const { return bitmap_ != nullptr; }
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  HBITMAP bitmap_ = nullptr;
  int width_ = 0;
  int height_ = 0;
};

}  // namespace qoz::win32
