// port::Fonts against the simulated machine and Windows: a file that is no font neither loads
// nor tells a description, nor can it be removed; neither can a missing file.
#include <gtest/gtest.h>

#include "platform/Fonts.h"
#include "tests/conformance/Target.h"

namespace qoz::testing {
namespace {

port::Fonts& Fonts() { return Target().port->fonts; }

TEST(FontsConformance, AFileThatIsNoFontIsNoFontResource) {
  const std::u16string text = Target().scratchFile;
  const std::u16string missing = Target().scratchFolder + u"\\none.ttf";
  for (const std::u16string& path : {text, missing}) {
    EXPECT_FALSE(Fonts().GetFontResourceInfoW(path, 255, port::kFontInfoDescription).ok());
    EXPECT_EQ(Fonts().AddFontResourceW(path), 0);
    EXPECT_FALSE(Fonts().RemoveFontResourceW(path));
  }
}

}  // namespace
}  // namespace qoz::testing
