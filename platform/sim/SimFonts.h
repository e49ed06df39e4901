// The simulated process's port::Fonts: the machine's loaded font resources
// (SimMachine::loadedFonts), which every process of the session shares, and the fonts a font
// file carries (SimImage::font). GDI tells about a font file only while it is loaded.
#pragma once

#include "platform/Fonts.h"

namespace qoz::sim {

class SimProcess;

class SimFonts final : public port::Fonts {
 public:
  explicit SimFonts(SimProcess& process) : process_(process) {}

  Result<std::u16string> GetFontResourceInfoW(const std::u16string& path, std::uint32_t bufferChars,
                                              std::uint32_t queryType) override;
  std::int32_t AddFontResourceW(const std::u16string& path) override;
  bool RemoveFontResourceW(const std::u16string& path) override;

 private:
  SimProcess& process_;
};

}  // namespace qoz::sim
