// The dialog fonts by language, Windows version, ClearType and the diagnostic options, the
// replacement of substituted faces, and Unicode captions.
#include <gtest/gtest.h>

#include "base/Text.h"
#include "tests/support/LanguageRun.h"
#include "ui/DialogFont.h"
#include "ui/UnicodeCaption.h"

namespace qoz {
namespace {

using sim::WindowsRelease;
using testing::LanguageRun;

// One row of the face table: the language loaded, the simulated Windows release, whether ClearType
// is on, the diagnostic flag text, whether the control is emphasised, and the face and charset the
// control must end with.
struct FontCase {
  const char* what;
  std::u16string language;
  WindowsRelease release;
  bool clearType;
  std::u16string flags;
  bool emphasised;
  std::u16string face;
  int charset;
};

// Emphasis picks the Semibold face on 7, 8.1 and 10 with ClearType but not on Vista; English
// without ClearType falls back to ARIAL; the FONT7, FONTVISTA and FONTXP flags override the
// release, and FONTXP is found even in lower case inside a comma list.
TEST(ApplyDialogFont, FaceByLanguageWindowsAndClearType) {
  const FontCase cases[] = {
      {"English 10, ClearType", u"ENGLISH", WindowsRelease::k10, true, u"", false, u"Segoe UI", 1},
      {"English 10, ClearType, emphasised", u"ENGLISH", WindowsRelease::k10, true, u"", true,
       u"Segoe UI Semibold", 1},
      {"English 10 without ClearType", u"ENGLISH", WindowsRelease::k10, false, u"", true, u"ARIAL",
       1},
      {"English Vista", u"ENGLISH", WindowsRelease::kVista, true, u"", true, u"Segoe UI", 1},
      {"English 7, emphasised", u"ENGLISH", WindowsRelease::k7, true, u"", true,
       u"Segoe UI Semibold", 1},
      {"English 8.1, emphasised", u"ENGLISH", WindowsRelease::k81, true, u"", true,
       u"Segoe UI Semibold", 1},
      {"German XP", u"GERMAN", WindowsRelease::kXp, true, u"", false, u"ARIAL", 1},
      {"Russian 7", u"RUSSIAN", WindowsRelease::k7, true, u"", false, u"Segoe UI", 204},
      {"Russian XP", u"RUSSIAN", WindowsRelease::kXp, true, u"", false, u"ARIAL", 204},
      {"Japanese 11", u"JAPANESE", WindowsRelease::k11, true, u"", true, u"ＭＳ Ｐゴシック", 128},
      {"Japanese XP", u"JAPANESE", WindowsRelease::kXp, false, u"", false, u"ＭＳ Ｐゴシック", 128},
      {"Korean 10", u"KOREAN", WindowsRelease::k10, true, u"", false, u"굴림", 129},
      {"Chinese (Traditional) 7", u"CHINESE (TRADITIONAL)", WindowsRelease::k7, true, u"", false,
       u"新細明體", 136},
      {"FONTXP on 11", u"ENGLISH", WindowsRelease::k11, true, u"x,fontxp,y", true, u"ARIAL", 1},
      {"FONTXP overrides the language's face", u"JAPANESE", WindowsRelease::k10, true, u"FONTXP",
       false, u"ARIAL", 128},
      {"FONTVISTA", u"ENGLISH", WindowsRelease::k10, true, u"FONTVISTA", true, u"Segoe UI", 1},
      {"FONT7 on XP, emphasised", u"GERMAN", WindowsRelease::kXp, false, u"FONT7", true,
       u"Segoe UI Semibold", 1},
      {"FONT7 on XP", u"GERMAN", WindowsRelease::kXp, false, u"FONT7", false, u"Segoe UI", 1},
  };
  for (const FontCase& c : cases) {
    SCOPED_TRACE(c.what);
    LanguageRun t(c.release);
    // Each run installs the faces of the Japanese, Korean and Chinese rows, so those rows see
    // their own faces present on the simulated screen.
    t.machine.Screen().fonts.Install(u"ＭＳ Ｐゴシック");  // realised under the asked name
    t.machine.Screen().fonts.Install(u"굴림");
    t.machine.Screen().fonts.Install(u"新細明體");
    // Load gives no value when the language loads; a value would leave the row without the
    // language's settings.
    ASSERT_FALSE(t.Load(c.language).has_value());
    // ClearType and the flags are set after Load, and DialogFontContextOf reads them from the run
    // when the font is applied.
    t.run.ClearTypeEnabled = c.clearType;
    t.run.definition.UninstallDiagFlags = c.flags;
    // Every row starts from the same control font, Arial at 11.25 points, bold, charset 1, so any
    // face, charset or size it ends with comes from ApplyDialogFont alone.
    port::FontSpec font{u"Arial", 11.25, true, 1};
    ApplyDialogFont(DialogFontContextOf(t.run), font, 12, c.emphasised);
    EXPECT_EQ(font.face, c.face);
    EXPECT_EQ(font.charset, c.charset);
    // The asked size of 12 replaces 11.25 in every row; only a size of 0 keeps the control's own,
    // as the next test shows.
    EXPECT_EQ(font.sizePoints, 12);
    EXPECT_TRUE(font.bold) << "emphasis chooses a face; it does not touch bold";
  }
}

TEST(ApplyDialogFont, SizeZeroKeepsTheControlsSize) {
  LanguageRun t;
  ASSERT_FALSE(t.Load(u"ENGLISH").has_value());
  port::FontSpec font{u"Arial", 11.25, false, 1};
  // A size of 0 asks for no size, so the control's 11.25 points stay.
  ApplyDialogFont(DialogFontContextOf(t.run), font, 0, false);
  EXPECT_EQ(font.sizePoints, 11.25);
}

TEST(ApplyDialogFont, SubstitutedFacesAreReplacedForEnglish) {
  struct Case {
    const char* what;
    std::vector<std::u16string> missing;
    bool emphasised;
    std::u16string face;
  };
  // Removing a face makes it missing on the simulated screen; English then steps down from Segoe
  // UI Semibold to Segoe UI to ARIAL, one step for each missing face.
  const Case cases[] = {
      {"Segoe UI missing", {u"Segoe UI"}, false, u"ARIAL"},
      {"Semibold missing", {u"Segoe UI Semibold"}, true, u"Segoe UI"},
      {"both missing", {u"Segoe UI Semibold", u"Segoe UI"}, true, u"ARIAL"},
      {"nothing missing", {}, true, u"Segoe UI Semibold"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LanguageRun t(WindowsRelease::k10);
    // The faces are removed before Load, so the language's settings are made on a screen that
    // already lacks them.
    for (const auto& face : c.missing) t.machine.Screen().fonts.Remove(face);
    ASSERT_FALSE(t.Load(u"ENGLISH").has_value());
    port::FontSpec font{u"Arial", 11.25, false, 1};
    ApplyDialogFont(DialogFontContextOf(t.run), font, 10, c.emphasised);
    EXPECT_EQ(font.face, c.face);
  }
  // A language with its own Latin face is not second-guessed: Russian keeps Segoe UI.
  LanguageRun t(WindowsRelease::k10);
  t.machine.Screen().fonts.Remove(u"Segoe UI");
  ASSERT_FALSE(t.Load(u"RUSSIAN").has_value());
  port::FontSpec font{u"Arial", 11.25, false, 1};
  ApplyDialogFont(DialogFontContextOf(t.run), font, 12, false);
  EXPECT_EQ(font.face, u"Segoe UI");
}

TEST(UnicodeCaption, AmpersandsAreDoubledOnlyForCommandButtons) {
  struct Case {
    std::u16string text;
    std::u16string button;
  };
  // A lone ampersand is doubled for buttons while a pair stays one pair, so "A&B&&C" gains one
  // ampersand and "&&&" keeps its pair and doubles the last one; for other controls the text comes
  // back unchanged.
  const Case cases[] = {
      {u"Save & Exit", u"Save && Exit"},
      {u"Tom && Jerry", u"Tom && Jerry"},
      {u"A&B&&C", u"A&&B&&C"},
      {u"Trailing&", u"Trailing&&"},
      {u"&", u"&&"},
      {u"No ampersand", u"No ampersand"},
      {u"&&&", u"&&&&"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.text));
    EXPECT_EQ(UnicodeCaptionText(c.text, true), c.button);
    EXPECT_EQ(UnicodeCaptionText(c.text, false), c.text);
  }
  // SetUnicodeCaption chooses by the control's kind: the label keeps "R&D", the button gets its
  // ampersand doubled.
  FormControl label;
  label.kind = port::ControlKind::kLabel;
  SetUnicodeCaption(label, u"R&D");
  EXPECT_EQ(label.text, u"R&D");
  FormControl button;
  button.kind = port::ControlKind::kButton;
  SetUnicodeCaption(button, u"R&D");
  EXPECT_EQ(button.text, u"R&&D");
}

}  // namespace
}  // namespace qoz
