/*
 * Decodes PNG bytes into a premultiplied 32-bit DIB section and draws it with per-pixel alpha.
 * Decode runs the WIC steps in sequence, each only if the one before succeeded. It swaps the new
 * bitmap in only when every step worked, so a failed decode leaves any earlier image in place.
 * Draw blits whatever bitmap is held and does nothing before a successful decode.
 */
#include "platform/win32/PngImage.h"

#include <objbase.h>
#include <wincodec.h>

#include "platform/win32/Win32Handles.h"

namespace qoz::win32 {

PngImage::~PngImage() {
  if (bitmap_ != nullptr) ::DeleteObject(bitmap_);
}

HRESULT PngImage::Decode(const std::vector<std::uint8_t>& png) {
  // The imaging factory is a COM object; the thread may have COM started already.
  const ComApartment apartment;
  HRESULT hr = S_OK;
  {
    ComPtr<IWICImagingFactory> factory;
    ComPtr<IWICStream> stream;
    ComPtr<IWICBitmapDecoder> decoder;
    ComPtr<IWICBitmapFrameDecode> frame;
    ComPtr<IWICFormatConverter> converter;
    hr = ::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                            IID_IWICImagingFactory, factory.outVoid());
    if (SUCCEEDED(hr)) hr = factory->CreateStream(stream.out());
    if (SUCCEEDED(hr))
      hr = stream->InitializeFromMemory(const_cast<BYTE*>(png.data()),
                                        static_cast<DWORD>(png.size()));
    if (SUCCEEDED(hr))
      hr = factory->CreateDecoderFromStream(stream.get(), nullptr, WICDecodeMetadataCacheOnDemand,
                                            decoder.out());
    if (SUCCEEDED(hr)) hr = decoder->GetFrame(0, frame.out());
    if (SUCCEEDED(hr)) hr = factory->CreateFormatConverter(converter.out());
    // Premultiplied BGRA is the form that AlphaBlend with AC_SRC_ALPHA expects.
    if (SUCCEEDED(hr))
      hr = converter->Initialize(frame.get(), GUID_WICPixelFormat32bppPBGRA,
                                 WICBitmapDitherTypeNone, nullptr, 0.0, WICBitmapPaletteTypeCustom);
    UINT width = 0, height = 0;
    if (SUCCEEDED(hr)) hr = converter->GetSize(&width, &height);
    void* bits = nullptr;
    HBITMAP bitmap = nullptr;
    if (SUCCEEDED(hr)) {
      BITMAPINFO info{};
      info.bmiHeader.biSize = sizeof(info.bmiHeader);
      info.bmiHeader.biWidth = static_cast<LONG>(width);
      info.bmiHeader.biHeight = -static_cast<LONG>(height);  // top-down rows
      info.bmiHeader.biPlanes = 1;
      info.bmiHeader.biBitCount = 32;
      info.bmiHeader.biCompression = BI_RGB;
      bitmap = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
      if (bitmap == nullptr) hr = HRESULT_FROM_WIN32(::GetLastError());
    }
    if (SUCCEEDED(hr)) {
      // Four bytes per pixel and no row padding: a 16 by 8 image has a 64-byte stride and a
      // 512-byte buffer.
      const UINT stride = width * 4;
      hr = converter->CopyPixels(nullptr, stride, stride * height, static_cast<BYTE*>(bits));
    }
    if (SUCCEEDED(hr)) {
      // Only now is the previous bitmap freed. On failure the new bitmap is freed instead, and the
      // object keeps its old image and size.
      if (bitmap_ != nullptr) ::DeleteObject(bitmap_);
      bitmap_ = bitmap;
      width_ = static_cast<int>(width);
      height_ = static_cast<int>(height);
    } else if (bitmap != nullptr) {
      ::DeleteObject(bitmap);
    }
  }
  return hr;
}

void PngImage::Draw(HDC dc, const RECT& target) const {
  if (bitmap_ == nullptr) return;
  HDC memory = ::CreateCompatibleDC(dc);
  // The bitmap is selected out again before the memory DC is deleted.
  HGDIOBJ old = ::SelectObject(memory, bitmap_);
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  ::AlphaBlend(dc, target.left, target.top, target.right - target.left, target.bottom - target.top,
               memory, 0, 0, width_, height_, blend);
  ::SelectObject(memory, old);
  ::DeleteDC(memory);
}

}  // namespace qoz::win32
