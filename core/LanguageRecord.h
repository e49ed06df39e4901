// The chosen language: its name, its dialog-font settings and its numbered texts. Filled by
// LoadLanguage and read by every dialog; "%1" and "%2" in a text are replaced by the code
// that shows it.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace qoz {

// The texts are kept under the keys 0 to 200; the program reads 1 to 37. Every language of the
// table has the first 27; a language that lacks a later text shows the first language's.
inline constexpr int kLastTextKey = 200;
inline constexpr int kLastBasicTextKey = 27;

struct LanguageRecord {
  std::u16string Name;              // the language line's name, as written there
  std::int32_t Series = 0;          // the number of the series that holds its texts
  bool IsEnglish = false;           // English is in use: English-only captions and layouts
  std::u16string FontName;          // dialog face, possibly the language's second face
  std::u16string FallbackFontName;  // the language's second face, or empty
  std::int16_t FontSizeClass = 0;   // 0 standard sizes, 1 or 2 larger ones
  std::int16_t Charset = 0;         // character set given to every dialog font
  std::array<std::u16string, kLastTextKey + 1> Text;  // Text[key]
};

}  // namespace qoz
