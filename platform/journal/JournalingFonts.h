// Fonts as the journal sees them: a font resource removed from the session, or loaded into it
// (a restored font file), is recorded with the file's path. A preview changes nothing: it
// answers a removal as Windows would, true for a font that is loaded, and a load with one font
// for a file that is there. Reading a loaded font's description passes through.
#pragma once

#include "platform/Fonts.h"
#include "platform/journal/JournalContext.h"

namespace qoz::journal {

class JournalingFonts final : public port::Fonts {
 public:
  explicit JournalingFonts(JournalContext& context) : c_(context), inner_(context.inner.fonts) {}

  Result<std::u16string> GetFontResourceInfoW(const std::u16string& path, std::uint32_t bufferChars,
                                              std::uint32_t queryType) override {
    return inner_.GetFontResourceInfoW(path, bufferChars, queryType);
  }
  std::int32_t AddFontResourceW(const std::u16string& path) override;
  bool RemoveFontResourceW(const std::u16string& path) override;

 private:
  JournalContext& c_;
  port::Fonts& inner_;
};

}  // namespace qoz::journal
