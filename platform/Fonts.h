// The port's font resources of the system: the fonts loaded for every program of the session
// (AddFontResourceW, RemoveFontResourceW) and what GDI tells about a loaded font file
// (GetFontResourceInfoW).
#pragma once

#include <cstdint>
#include <string>

#include "platform/WinTypes.h"

namespace qoz::port {

// GetFontResourceInfoW's query types.
inline constexpr std::uint32_t kFontInfoDescription = 1;  // the font's full name

class Fonts {
 public:
  virtual ~Fonts() = default;

  // GetFontResourceInfoW(path, size, buffer, queryType) with a buffer of `bufferChars`
  // characters: the characters GDI wrote (cut to the buffer; a description may hold NULs).
  // Fails for a file that is not loaded as a font resource, a file that is no font, and a
  // missing file.
  virtual Result<std::u16string> GetFontResourceInfoW(const std::u16string& path,
                                                      std::uint32_t bufferChars,
                                                      std::uint32_t queryType) = 0;

  // AddFontResourceW: loads the font file (one more reference when it is loaded already); the
  // number of fonts it added, 0 when the file is missing or no font.
  virtual std::int32_t AddFontResourceW(const std::u16string& path) = 0;

  // RemoveFontResourceW: one reference less; the font goes with its last one. False when the
  // file is not loaded.
  virtual bool RemoveFontResourceW(const std::u16string& path) = 0;
};

}  // namespace qoz::port
