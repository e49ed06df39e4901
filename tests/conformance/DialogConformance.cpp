// port::Resources, the system language and port::Dialogs' fonts and text metrics, and its
// calls on a running dialog, against the simulated machine and Windows. The conformance program
// carries qozun's data resources.
#include <gtest/gtest.h>

#include "tests/conformance/Target.h"
#include "ui/FontAvailability.h"

namespace qoz::testing {
namespace {

using port::ResourceId;

std::uint32_t BigEndian32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  return (std::uint32_t{bytes[at]} << 24) | (std::uint32_t{bytes[at + 1]} << 16) |
         (std::uint32_t{bytes[at + 2]} << 8) | bytes[at + 3];
}

TEST(ResourceConformance, TranslationTableIsUtf16WithItsMark) {
  const auto table = Target().port->resources.LoadModuleResource(
      ResourceId::Number(port::kRtRcData), ResourceId::Number(20));
  ASSERT_TRUE(table.ok()) << table.error;
  ASSERT_GT(table.value.size(), 100u);
  EXPECT_EQ(table.value[0], 0xFF);
  EXPECT_EQ(table.value[1], 0xFE);
  std::u16string start;
  for (std::size_t i = 2; i + 1 < 60; i += 2)
    start += static_cast<char16_t>(table.value[i] | (table.value[i + 1] << 8));
  EXPECT_EQ(start.substr(0, 21), u"ADDLANGUAGE: ENGLISH;");
}

TEST(ResourceConformance, DialogImagesArePngsOf48PixelsWithAlpha) {
  const std::pair<const char16_t*, std::uint16_t> images[] = {
      {u"WIN7INFO", 3}, {u"WIN7QUESTION", 2}, {u"XPINFO", 5}, {u"xpquestion", 4}};
  for (const auto& [type, id] : images) {
    const auto png =
        Target().port->resources.LoadModuleResource(ResourceId::Text(type), ResourceId::Number(id));
    ASSERT_TRUE(png.ok()) << png.error;
    ASSERT_GT(png.value.size(), 33u);
    const std::vector<std::uint8_t> signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    EXPECT_TRUE(std::equal(signature.begin(), signature.end(), png.value.begin()));
    EXPECT_EQ(BigEndian32(png.value, 16), 48u);  // IHDR width
    EXPECT_EQ(BigEndian32(png.value, 20), 48u);  // height
    EXPECT_EQ(png.value[24], 8);                 // bits per sample
    EXPECT_EQ(png.value[25], 6);                 // colour with alpha
  }
}

TEST(ResourceConformance, MissingTypeAndNameAreTold) {
  auto& resources = Target().port->resources;
  const auto noType =
      resources.LoadModuleResource(ResourceId::Text(u"NOSUCHTYPE"), ResourceId::Number(1));
  EXPECT_EQ(noType.error, winerr::kResourceTypeNotFound);
  const auto noName =
      resources.LoadModuleResource(ResourceId::Number(port::kRtRcData), ResourceId::Number(99));
  EXPECT_EQ(noName.error, winerr::kResourceNameNotFound);
}

TEST(SystemLanguageConformance, IdentifiersHaveAPrimaryLanguage) {
  const std::uint16_t system = Target().port->system.GetSystemDefaultLangID();
  const std::uint16_t user = Target().port->system.GetUserDefaultUILanguage();
  EXPECT_NE(system & 0x3FF, 0);
  EXPECT_NE(user & 0x3FF, 0);
}

TEST(DialogConformance, InstalledFacesAreRealisedUnderTheirName) {
  auto& dialogs = Target().port->dialogs;
  const auto tahoma = dialogs.GetRealizedFaceName({u"Tahoma", 10, false, port::kDefaultCharset});
  ASSERT_TRUE(tahoma.ok()) << tahoma.error;
  EXPECT_EQ(tahoma.value, u"Tahoma");
  const auto unknown =
      dialogs.GetRealizedFaceName({u"No Such Face Anywhere", 10, false, port::kDefaultCharset});
  ASSERT_TRUE(unknown.ok()) << unknown.error;
  EXPECT_NE(unknown.value, u"No Such Face Anywhere");
  EXPECT_FALSE(unknown.value.empty());
  EXPECT_EQ(FontAvailability(dialogs, u"Tahoma"), 1);
  EXPECT_EQ(FontAvailability(dialogs, u"tahoma"), 1);
  EXPECT_EQ(FontAvailability(dialogs, u"No Such Face Anywhere"), 0);
}

TEST(DialogConformance, WrappedTextGrowsWithItsLines) {
  auto& dialogs = Target().port->dialogs;
  EXPECT_GT(dialogs.GetScreenDpi(), 0);
  const port::FontSpec font{u"Tahoma", 11, false, port::kDefaultCharset};
  const std::u16string sentence =
      u"A sentence of several words that wraps when the room is narrow.";
  const auto wide = dialogs.MeasureWrappedText(font, sentence, 2000);
  const auto narrow = dialogs.MeasureWrappedText(font, sentence, 120);
  const auto twoLines = dialogs.MeasureWrappedText(font, u"first\r\nsecond", 2000);
  ASSERT_TRUE(wide.ok() && narrow.ok() && twoLines.ok());
  EXPECT_GT(wide.value, 0);
  EXPECT_GE(narrow.value, 3 * wide.value);
  EXPECT_EQ(twoLines.value, 2 * wide.value);
}

// The calls on a running dialog have nothing to act on outside RunModalDialog.
TEST(DialogConformance, ChangesFailWhenNoDialogRuns) {
  auto& dialogs = Target().port->dialogs;
  EXPECT_EQ(dialogs.SetControlText(0, u"text").error, winerr::kInvalidWindowHandle);
  EXPECT_EQ(dialogs.ShowControl(0, false).error, winerr::kInvalidWindowHandle);
  EXPECT_EQ(dialogs.ShowDialogWindow(false).error, winerr::kInvalidWindowHandle);
  EXPECT_EQ(dialogs.ShowWaitCursor(true).error, winerr::kInvalidWindowHandle);
}

}  // namespace
}  // namespace qoz::testing
