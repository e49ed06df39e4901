// Loading a language on the simulated machine: the choice by name and by system language,
// the font check with its fall back to English, series and keys, and the fatal errors.
#include <gtest/gtest.h>

#include "base/Text.h"
#include "tests/support/LanguageRun.h"
#include "ui/FontAvailability.h"
#include "ui/LanguageForcing.h"
#include "ui/LoadLanguage.h"

namespace qoz {
namespace {

using testing::LanguageRun;

// Each id stands for the system default language, and the empty request lets it choose. Ids the
// table does not list end in English: an id of zero, Polish, and the Chinese sub-language that is
// in neither list. Text key 3 holds the language's Yes, and no dialog or message box may appear.
TEST(LoadLanguage, SystemLanguageChoosesWithTheSubLanguageRules) {
  struct Case {
    std::uint16_t langId;
    std::u16string name;
    bool english;
    std::u16string yes;
  };
  const Case cases[] = {
      {0x0407, u"GERMAN", false, u"Ja"},
      {0x0409, u"ENGLISH", true, u"Yes"},
      {0x0809, u"ENGLISH", true, u"Yes"},
      {0x0804, u"CHINESE (SIMPLIFIED)", false, u"是"},
      {0x1004, u"CHINESE (SIMPLIFIED)", false, u"是"},
      {0x0404, u"CHINESE (TRADITIONAL)", false, u"是"},
      {0x0C04, u"CHINESE (TRADITIONAL)", false, u"是"},
      {0x1404, u"CHINESE (TRADITIONAL)", false, u"是"},
      {0x7C04, u"ENGLISH", true, u"Yes"},  // a Chinese sub-language in neither list
      {0x0415, u"ENGLISH", true, u"Yes"},  // Polish: not in the table
      {0x0000, u"ENGLISH", true, u"Yes"},  // the system language cannot be told
      {0x0411, u"JAPANESE", false, u"はい"},
      {0x0412, u"KOREAN", false, u"예"},
      {0x0419, u"RUSSIAN", false, u"Да"},
      {0x0416, u"PORTUGUESE", false, u"Sim"},
      {0x0816, u"PORTUGUESE", false, u"Sim"},
      {0x080C, u"FRENCH", false, u"Oui"},
      {0x0C0A, u"SPANISH", false, u"Sí"},
      {0x0410, u"ITALIAN", false, u"Sì"},
      {0x0813, u"DUTCH", false, u"Ja"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.langId);
    LanguageRun t;
    t.machine.systemDefaultLangId = c.langId;
    // Load gives an exit code only when the run must end, so an empty result means the language
    // loaded.
    ASSERT_FALSE(t.Load(u"").has_value());
    const LanguageRecord& language = t.run.CurrentLanguage;
    EXPECT_EQ(language.Name, c.name);
    EXPECT_EQ(language.IsEnglish, c.english);
    EXPECT_EQ(language.Text[3], c.yes);
    EXPECT_TRUE(t.machine.User().Dialogs().empty());
    EXPECT_TRUE(t.machine.User().MessageBoxes().empty());
  }
}

// With the system language fixed, an empty request or AUTO in any letter case keeps the automatic
// choice, and so does a name the table lacks. A listed name matches whatever its letter case.
TEST(LoadLanguage, RequestedNamesAndTheAutomaticChoice) {
  struct Case {
    std::u16string requested;
    std::u16string name;
    bool english;
  };
  const Case cases[] = {
      {u"", u"GERMAN", false},        {u"AUTO", u"GERMAN", false},
      {u"auto", u"GERMAN", false},    {u"Auto", u"GERMAN", false},
      {u"french", u"FRENCH", false},  {u"Klingon", u"GERMAN", false},
      {u"english", u"ENGLISH", true}, {u"Chinese (Traditional)", u"CHINESE (TRADITIONAL)", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.requested));
    LanguageRun t;
    t.machine.systemDefaultLangId = 0x0407;
    ASSERT_FALSE(t.Load(c.requested).has_value());
    EXPECT_EQ(t.run.CurrentLanguage.Name, c.name);
    EXPECT_EQ(t.run.CurrentLanguage.IsEnglish, c.english);
  }
}

TEST(LoadLanguage, FillsTheRecordOfTheChosenLanguage) {
  LanguageRun t;
  t.machine.systemDefaultLangId = 0x0411;
  ASSERT_FALSE(t.Load(u"").has_value());
  const LanguageRecord& language = t.run.CurrentLanguage;
  EXPECT_EQ(language.Name, u"JAPANESE");
  // Series, face, charset and size class come from the language's ADDLANGUAGE entry. Its face list
  // names no second face, so the fallback face stays empty.
  EXPECT_EQ(language.Series, 8000);
  EXPECT_EQ(language.FontName, u"ＭＳ Ｐゴシック");
  EXPECT_EQ(language.FallbackFontName, u"");
  EXPECT_EQ(language.FontSizeClass, 1);
  EXPECT_EQ(language.Charset, 128);
  // Keys 1 through 37 all hold a text for this language, while keys 0 and 38 stay empty.
  for (int key = 1; key <= 37; ++key) EXPECT_FALSE(language.Text[key].empty()) << key;
  EXPECT_TRUE(language.Text[0].empty());
  EXPECT_TRUE(language.Text[38].empty());
}

TEST(LoadLanguage, MissingLanguageFaceFallsBackToEnglishButSegoeUiDoesNot) {
  {
    LanguageRun t;
    t.machine.systemDefaultLangId = 0x0411;
    // The Japanese face is installed under its Latin name, so removing that name leaves the face
    // unrealised. The load then falls back to English and takes English's own face.
    t.machine.Screen().fonts.Remove(u"MS PGothic");
    ASSERT_FALSE(t.Load(u"").has_value());
    EXPECT_EQ(t.run.CurrentLanguage.Name, u"ENGLISH");
    EXPECT_TRUE(t.run.CurrentLanguage.IsEnglish);
    EXPECT_EQ(t.run.CurrentLanguage.Text[4], u"No");
    EXPECT_EQ(t.run.CurrentLanguage.FontName, u"SEGOE UI");
  }
  {
    // On the older release, a missing Segoe UI does not cause the fall back: Russian loads and
    // keeps its own No text.
    LanguageRun t(sim::WindowsRelease::kXp);
    t.machine.systemDefaultLangId = 0x0419;
    t.machine.Screen().fonts.Remove(u"Segoe UI");
    ASSERT_FALSE(t.Load(u"").has_value());
    EXPECT_EQ(t.run.CurrentLanguage.Name, u"RUSSIAN");
    EXPECT_EQ(t.run.CurrentLanguage.Text[4], u"Нет");
  }
  {
    // A forced language whose face is missing is refused the same way.
    LanguageRun t;
    // This time the face is removed under its Korean name.
    t.machine.Screen().fonts.Remove(u"굴림");
    ASSERT_FALSE(t.Load(u"KOREAN").has_value());
    EXPECT_EQ(t.run.CurrentLanguage.Name, u"ENGLISH");
  }
}

TEST(LoadLanguage, SecondFaceReplacesAMissingFirstFace) {
  // The ADDLANGUAGE fields used here are, in order: the name, an id, an empty field, the
  // comma-separated face list (filled in through %s), the size class, the charset, and the series
  // whose block holds the texts.
  const char* table =
      "ADDLANGUAGE: ENGLISH; 09; ; SEGOE UI; 0; 1; 1\n"
      "ADDLANGUAGE: TESTISH; 07; ; %s; 1; 204; 2\n"
      "\n[BEGINSERIES:1]\n3=Yes\n[ENDSERIES:1]\n[BEGINSERIES:2]\n3=Jawohl\n[ENDSERIES:2]\n";
  struct Case {
    std::string field;
    std::u16string name, font, fallback;
  };
  // If the first face is missing, the second takes its place with no fallback. With both
  // installed, the first is the face and the second the fallback, and the blanks around the comma
  // are trimmed. With neither installed the load becomes English. 宋体 is found even though only its
  // Latin name is installed.
  const Case cases[] = {
      {"Missing Face, Tahoma", u"TESTISH", u"Tahoma", u""},
      {"Verdana , Tahoma", u"TESTISH", u"Verdana", u"Tahoma"},
      {"Missing Face, Also Missing", u"ENGLISH", u"SEGOE UI", u""},
      {"宋体", u"TESTISH", u"宋体", u""},  // installed under its Latin name
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    LanguageRun t;
    char buffer[512];
    // The 512-byte buffer holds the table with the longest face field used here; snprintf would
    // cut a longer one short.
    std::snprintf(buffer, sizeof buffer, table, c.field.c_str());
    t.UseTable(buffer);
    ASSERT_FALSE(t.Load(u"testish").has_value());
    EXPECT_EQ(t.run.CurrentLanguage.Name, c.name);
    EXPECT_EQ(t.run.CurrentLanguage.FontName, c.font);
    EXPECT_EQ(t.run.CurrentLanguage.FallbackFontName, c.fallback);
  }
}

TEST(LoadLanguage, LaterLoadsReplaceTextsAndKeepWhatTheSeriesLacks) {
  LanguageRun t;
  t.machine.systemDefaultLangId = 0x0409;
  ASSERT_FALSE(t.Load(u"").has_value());
  ASSERT_FALSE(t.Load(u"GERMAN").has_value());
  const LanguageRecord& language = t.run.CurrentLanguage;
  EXPECT_EQ(language.Name, u"GERMAN");
  EXPECT_FALSE(language.IsEnglish);
  EXPECT_EQ(language.Text[1], u"%1 deinstallieren");
  EXPECT_EQ(language.Text[8], u"Hinweis");
  EXPECT_EQ(language.Text[27].substr(0, 8), u"Warnung:");

  // Series 2 sets keys 3, 0 and 200. It also holds a key beyond the table and a line with no key,
  // and neither of these may make the load fail. Series 1 is empty, so the first language has
  // nothing to lend.
  t.UseTable(
      "ADDLANGUAGE: ENGLISH; 09; ; ; 0; 1; 1\n"
      "ADDLANGUAGE: PARTIAL; 07; ; ; 0; 1; 2\n"
      "\n[BEGINSERIES:2]\n"
      "3=Yep\n"
      "0=key zero\n"
      "200=last key\n"
      "201=beyond the table\n"
      "=no key\n"
      "[ENDSERIES:2]\n[BEGINSERIES:1]\n[ENDSERIES:1]\n");
  ASSERT_FALSE(t.Load(u"PARTIAL").has_value());
  EXPECT_EQ(language.Text[3], u"Yep");
  EXPECT_EQ(language.Text[4], u"Nein") << "a key the series lacks keeps the earlier text";
  EXPECT_EQ(language.Text[0], u"key zero");
  // Both ends, key 0 and key 200, are stored.
  EXPECT_EQ(language.Text[200], u"last key");
}

// A language without one of the texts after the basic 27 shows the first language's; a basic
// text it lacks is not taken from there, and what it has of its own stays its own.
TEST(LoadLanguage, LaterTextsALanguageLacksComeFromTheFirstLanguage) {
  LanguageRun t;
  t.UseTable(
      "ADDLANGUAGE: FIRST; 09; ; ; 0; 1; 1\n"
      "ADDLANGUAGE: PARTIAL; 07; ; ; 0; 1; 2\n"
      "\n[BEGINSERIES:1]\n"
      "4=No\n28=Preparing\n33=Files %1 of %2\n37=,\n"
      "[ENDSERIES:1]\n[BEGINSERIES:2]\n"
      "3=Ja\n33=Dateien %1 von %2\n"
      "[ENDSERIES:2]\n");
  // PARTIAL is the first load of this run. Key 4's empty text therefore shows that the first
  // language's basic No was not lent, while keys 28 and 37 are lent and key 33 stays PARTIAL's
  // own.
  ASSERT_FALSE(t.Load(u"PARTIAL").has_value());
  const LanguageRecord& language = t.run.CurrentLanguage;
  const struct {
    int key;
    const char16_t* text;
  } cases[] = {
      {3, u"Ja"}, {4, u""}, {28, u"Preparing"}, {33, u"Dateien %1 von %2"}, {37, u","},
  };
  for (const auto& c : cases) EXPECT_EQ(language.Text[c.key], c.text) << c.key;

  // The first language itself takes nothing from elsewhere.
  ASSERT_FALSE(t.Load(u"FIRST").has_value());
  EXPECT_EQ(language.Text[33], u"Files %1 of %2");
}

TEST(LoadLanguage, RestartWithEnglishHappensOnce) {
  // A table without English whose only language lacks its face keeps that language rather
  // than loading again and again.
  LanguageRun t;
  t.machine.systemDefaultLangId = 0x0411;
  t.UseTable(
      "ADDLANGUAGE: JAPANESE; 11; ; Missing Face; 1; 128; 8\n"
      "\n[BEGINSERIES:8]\n3=はい\n[ENDSERIES:8]\n");
  // With no English in the table there is nothing to fall back to, so the load succeeds with the
  // Japanese texts.
  ASSERT_FALSE(t.Load(u"").has_value());
  EXPECT_EQ(t.run.CurrentLanguage.Name, u"JAPANESE");
  EXPECT_EQ(t.run.CurrentLanguage.Text[3], u"はい");
}

// Every unusable table makes the load give exit code 0 and show exactly one system message box,
// captioned Error with OK and an error icon, and no dialog.
TEST(LoadLanguage, UnusableTableShowsTheSystemMessageBoxAndEndsWithZero) {
  struct Case {
    const char* table;  // nullptr: no resource at all
    std::u16string message;
  };
  std::string tooMany;
  // 51 entries, each valid on its own, make the whole table unusable, with the same message as
  // having no resource at all.
  for (int i = 0; i < 51; ++i) tooMany += "ADDLANGUAGE: L; 09; ; ; 0; 1; 1\n";
  // An empty table, or a series with no ADDLANGUAGE entry, adds "This will end." An entry missing
  // its series field cannot be loaded. A series block never closed, or series 1000 when the only
  // block is 10000, counts as corrupted, and the message names the language as written.
  const Case cases[] = {
      {nullptr, u"Error: No languages could be found for use."},
      {"", u"Error: No languages could be found for use. This will end."},
      {"[BEGINSERIES:1]\n1=x\n[ENDSERIES:1]\n",
       u"Error: No languages could be found for use. This will end."},
      {tooMany.c_str(), u"Error: No languages could be found for use."},
      {"ADDLANGUAGE: ENGLISH; 09; ; ; 0; 1;\n",
       u"Error: A language translation could not be loaded."},
      {"ADDLANGUAGE: English; 09; ; ; 0; 1; 1000\n[BEGINSERIES:1000]\n1=x\n",
       u"Error: Language support for language: English is corrupted. This will end."},
      {"ADDLANGUAGE: English; 09; ; ; 0; 1; 1000\n[BEGINSERIES:10000]\n[ENDSERIES:10000]\n",
       u"Error: Language support for language: English is corrupted. This will end."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.message));
    LanguageRun t;
    if (c.table == nullptr) {
      // Clearing the image's resources takes the language table away altogether.
      t.machine.Files().Find(LanguageRun::kImage)->image.resources.clear();
    } else {
      t.UseTable(c.table);
    }
    EXPECT_EQ(t.Load(u""), 0u);
    const auto boxes = t.machine.User().MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, c.message);
    EXPECT_EQ(boxes[0].caption, u"Error");
    EXPECT_EQ(boxes[0].type, port::kMbOk | port::kMbIconError);
    EXPECT_TRUE(t.machine.User().Dialogs().empty());
  }
}

// 0 means the face is not realised as itself, and 1 is given for the Latin-named faces asked for
// directly. 2 is given when a face is reached by a non-Latin name, an alternate name, or a
// substitute that is itself installed and is not a common Latin face.
TEST(FontAvailability, AnswersByTheRealisedFace) {
  LanguageRun t;
  sim::SimFontTable& fonts = t.machine.Screen().fonts;
  fonts.Install(u"WenQuanYi Zen Hei");
  // With its Latin name removed, the Japanese face reaches an installed font only through this
  // substitute.
  fonts.Substitute(u"ＭＳ Ｐゴシック", u"WenQuanYi Zen Hei");
  fonts.Remove(u"MS PGothic");
  fonts.Install(u"Noto Sans", {u"ノート"});
  // 宋体 now maps to Tahoma and SimSun is gone, so asking for 宋体 realises a common Latin face and
  // counts as absent.
  fonts.Substitute(u"宋体", u"Tahoma");
  fonts.Remove(u"SimSun");
  struct Case {
    std::u16string face;
    int expected;
  };
  const Case cases[] = {
      {u"Arial", 1},
      {u"arial", 1},
      {u"MS Sans Serif", 1},
      {u"Segoe UI Semibold", 1},
      {u"No Such Face", 0},     // realised as Arial: not the same font
      {u"굴림", 2},             // Gulim, asked for by its Korean name
      {u"ＭＳ Ｐゴシック", 2},  // mapped to another installed font by FontSubstitutes
      {u"ノート", 2},
      {u"宋体", 0},          // mapped to a common Latin face: merely substituted
      {u"未安装的字体", 0},  // not installed: the fallback Arial
      {u"", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.face));
    EXPECT_EQ(FontAvailability(t.run.port.dialogs, c.face), c.expected);
  }
  // A face the system cannot realise counts as not installed.
  t.machine.Faults().Fail(sim::SimCall::CreateFontIndirectW, 8, 2);
  EXPECT_EQ(FontAvailability(t.run.port.dialogs, u"Arial"), 0);
}

TEST(LanguageToForce, CommandLineThenDiagnosticLanguageThenLanguageForce) {
  struct Case {
    const char* what;
    LanguageForcingInputs inputs;
    std::optional<std::u16string> forced;
  };
  // The inputs, in order, are: whether the command line named a language, that name, the
  // installer's language, a comma-separated setting, and the LANGUAGEFORCE value. The installer's
  // language counts only when the setting holds LANG in any letter case. The command line wins
  // even with an empty name, then the installer's language, then LANGUAGEFORCE unless it is AUTO
  // in any case.
  const Case cases[] = {
      {"nothing", {}, std::nullopt},
      {"the command line wins", {true, u"french", u"GERMAN", u"LANG", u"SPANISH"}, u"french"},
      {"an empty name on the command line still forces", {true, u"", u"GERMAN", u"LANG", u""}, u""},
      {"the installer's language under LANG",
       {false, u"", u"GERMAN", u"font7,lang", u"SPANISH"},
       u"GERMAN"},
      {"the installer's language alone decides nothing",
       {false, u"", u"GERMAN", u"FONTXP", u""},
       std::nullopt},
      {"LANGUAGEFORCE", {false, u"", u"GERMAN", u"", u"Italian"}, u"Italian"},
      {"LANGUAGEFORCE AUTO keeps the automatic choice",
       {false, u"", u"", u"", u"auto"},
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(LanguageToForce(c.inputs), c.forced);
  }
}

}  // namespace
}  // namespace qoz
