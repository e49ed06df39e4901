// The translation table: the shipped resource's form and content, and the reading of
// language lines and series.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "base/Text.h"
#include "tests/support/QozunResources.h"
#include "ui/TranslationTable.h"
#include "ui/UninstallProgress.h"

namespace qoz {
namespace {

// Finds the resource of type "#10" and name "#20" and decodes it as little-endian UTF-16, starting
// at byte 2 to skip the mark checked in the next test. With rawOut given, the untouched bytes are
// copied out as well. With no such resource the test fails and the text is empty.
std::u16string ShippedTableText(std::vector<std::uint8_t>* rawOut = nullptr) {
  for (const auto& resource : testing::QozunResources()) {
    if (resource.type != u"#10" || resource.name != u"#20") continue;
    if (rawOut != nullptr) *rawOut = resource.bytes;
    std::u16string text;
    // The condition i + 1 < size drops a trailing odd byte; each unit is the byte at i plus the
    // byte at i + 1 shifted up, so 41 00 gives u"A".
    for (std::size_t i = 2; i + 1 < resource.bytes.size(); i += 2)
      text += static_cast<char16_t>(resource.bytes[i] | (resource.bytes[i + 1] << 8));
    return text;
  }
  ADD_FAILURE() << "qozun carries no RCDATA 20";
  return {};
}

TEST(ShippedTranslationTable, IsUtf16WithMarkAndCrLfLines) {
  std::vector<std::uint8_t> raw;
  const std::u16string text = ShippedTableText(&raw);
  ASSERT_GE(raw.size(), 4u);
  EXPECT_EQ(raw[0], 0xFF);
  EXPECT_EQ(raw[1], 0xFE);
  // An even size means the decoding loop above loses no half unit at the end.
  EXPECT_EQ(raw.size() % 2, 0u);
  // Every LF must follow a CR, so each line ends in CR LF; checking at > 0 first keeps text[at -
  // 1] in range for an LF at offset 0.
  for (std::size_t at = text.find(u'\n'); at != std::u16string::npos; at = text.find(u'\n', at + 1))
    ASSERT_TRUE(at > 0 && text[at - 1] == u'\r') << "a line end without CR at " << at;
  EXPECT_FALSE(Contains(text, u"#")) << "the comment header stays out of the resource";
}

TEST(ShippedTranslationTable, HoldsTheTwelveLanguagesInOrder) {
  const LanguageLines lines = ReadLanguageLines(ShippedTableText());
  ASSERT_EQ(lines.problem, LanguageLinesProblem::kNone);
  struct Expected {
    std::u16string name;
    std::vector<std::uint32_t> primary, sub;
    std::u16string font;
    int sizeClass, charset, series;
  };
  // Series run from 1000 to 12000 in steps of 1000 in table order; only the two Chinese entries
  // list sub-language ids.
  const Expected expected[] = {
      {u"ENGLISH", {0x09}, {}, u"SEGOE UI", 0, 1, 1000},
      {u"CHINESE (SIMPLIFIED)", {0x04}, {0x02, 0x04}, u"宋体", 1, 134, 2000},
      {u"CHINESE (TRADITIONAL)", {0x04}, {0x01, 0x03, 0x05}, u"新細明體", 1, 136, 3000},
      {u"DUTCH", {0x13}, {}, u"SEGOE UI", 0, 1, 4000},
      {u"FRENCH", {0x0C}, {}, u"SEGOE UI", 0, 1, 5000},
      {u"GERMAN", {0x07}, {}, u"SEGOE UI", 0, 1, 6000},
      {u"ITALIAN", {0x10}, {}, u"SEGOE UI", 0, 1, 7000},
      {u"JAPANESE", {0x11}, {}, u"ＭＳ Ｐゴシック", 1, 128, 8000},
      {u"KOREAN", {0x12}, {}, u"굴림", 1, 129, 9000},
      {u"PORTUGUESE", {0x16}, {}, u"SEGOE UI", 0, 1, 10000},
      {u"RUSSIAN", {0x19}, {}, u"SEGOE UI", 1, 204, 11000},
      {u"SPANISH", {0x0A}, {}, u"SEGOE UI", 0, 1, 12000},
  };
  // The count is asserted first so the loop below never indexes past the parsed languages.
  ASSERT_EQ(lines.languages.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    const LanguageLine& line = lines.languages[i];
    SCOPED_TRACE(ToUtf8(expected[i].name));
    EXPECT_EQ(line.Name, expected[i].name);
    EXPECT_EQ(line.PrimaryLangIds, expected[i].primary);
    EXPECT_EQ(line.SubLangIds, expected[i].sub);
    EXPECT_EQ(line.FontName, expected[i].font);
    EXPECT_EQ(line.FontSizeClass, expected[i].sizeClass);
    EXPECT_EQ(line.Charset, expected[i].charset);
    EXPECT_EQ(line.Series, expected[i].series);
  }
}

// Every language has every text the program reads, the basic ones and the progress texts
// after them, once each, with the placeholders of the English text (in any order).
TEST(ShippedTranslationTable, EverySeriesHasEveryTextWithItsPlaceholders) {
  const std::u16string text = ShippedTableText();
  const LanguageLines lines = ReadLanguageLines(text);
  // English, series 1000, is the reference: every other series' keys must be English keys and
  // carry the same placeholders.
  const auto englishEntries = ReadSeriesEntries(text, 1000);
  ASSERT_TRUE(englishEntries.has_value());
  const std::map<std::int64_t, std::u16string> english(englishEntries->begin(),
                                                       englishEntries->end());
  std::set<std::int64_t> expectedKeys;
  // The expected keys are 1 through kDigitGroupSeparatorText with no gaps, so each series must
  // hold exactly that range.
  for (std::int64_t key = 1; key <= kDigitGroupSeparatorText; ++key) expectedKeys.insert(key);
  for (const LanguageLine& language : lines.languages) {
    SCOPED_TRACE(ToUtf8(language.Name));
    const auto entries = ReadSeriesEntries(text, language.Series);
    ASSERT_TRUE(entries.has_value());
    // A multiset keeps duplicates: the set comparison below catches missing or foreign keys, the
    // size comparison a key written twice.
    std::multiset<std::int64_t> keys;
    for (const auto& [key, entry] : *entries) {
      keys.insert(key);
      EXPECT_FALSE(entry.empty()) << "key " << key;
      const auto source = english.find(key);
      ASSERT_NE(source, english.end()) << "key " << key << " is not an English text";
      // Only the presence of "%1" and "%2" is compared, so a translation may reorder them or
      // repeat one.
      for (const char16_t* placeholder : {u"%1", u"%2"})
        EXPECT_EQ(Contains(entry, placeholder), Contains(source->second, placeholder))
            << "key " << key << " and " << ToUtf8(placeholder);
    }
    EXPECT_EQ(std::set<std::int64_t>(keys.begin(), keys.end()), expectedKeys);
    EXPECT_EQ(keys.size(), expectedKeys.size()) << "a key written twice";
  }
}

TEST(ShippedTranslationTable, EnglishTextsAreWordForWord) {
  const auto entries = ReadSeriesEntries(ShippedTableText(), 1000);
  ASSERT_TRUE(entries.has_value());
  // operator[] inserts an empty text for a missing key, so an absent English text fails its
  // comparison instead of throwing.
  std::map<std::int64_t, std::u16string> text(entries->begin(), entries->end());
  EXPECT_EQ(text[1], u"%1 Uninstall");
  EXPECT_EQ(text[2], u"Are you sure you want to remove %1 from your computer?");
  EXPECT_EQ(text[8], u"Notice");
  EXPECT_TRUE(StartsWith(text[9], u"When this program was installed, some of your system files"));
  EXPECT_TRUE(Contains(text[9], u"rely on the same files."));
  EXPECT_NE(text[9].back(), u' ') << "the trailing blank of text 9 is trimmed";
  EXPECT_EQ(text[14],
            u"Are you sure that you want to delete these files?  They cannot be restored once they "
            u"have been deleted.");
  EXPECT_EQ(text[19], u"Please wait...");
  EXPECT_EQ(text[25], u"Restart Now");
  EXPECT_EQ(text[26], u"Error");
  EXPECT_TRUE(StartsWith(text[27],
                         u"Warning: This program was originally installed by the following "
                         u"user: %1, but you are user: %2. "));
  EXPECT_TRUE(Contains(text[27], u"Do you want to continue with the uninstall anyway?"));
}

TEST(LanguageLines, AcceptSkipAndEndTheWalk) {
  // Lines before the first language line are skipped, the prefix matches in any case, and the walk
  // ends at the first empty line, so the line after it is never read. Lines with six fields, an
  // empty name or no primary ids are skipped, while fields past the seventh are ignored.
  const LanguageLines lines = ReadLanguageLines(
      u"skipped before the first line\r\n"
      u"addlanguage:  first ; 09 ;; F1 , F2 ; 2x ; 204; 100 ; extra ; more\r\n"
      u"ADDLANGUAGE: short; 07; ; x; 0; 1\r\n"     // six fields
      u"ADDLANGUAGE: ; 07; ; x; 0; 1; 300\r\n"     // no name
      u"ADDLANGUAGE: noids; ; ; x; 0; 1; 300\r\n"  // no primary ids
      u"ADDLANGUAGE:second;13,0c;1, 2;;;;400\r\n"
      u"\r\n"
      u"ADDLANGUAGE: after the walk; 10; ; x; 0; 1; 500\r\n");
  ASSERT_EQ(lines.problem, LanguageLinesProblem::kNone);
  ASSERT_EQ(lines.languages.size(), 2u);
  // ";;" leaves the sub ids empty, "2x" reads as 2 from its leading digits, and the font field
  // keeps its inner comma since only semicolons split fields.
  const LanguageLine& first = lines.languages[0];
  EXPECT_EQ(first.Name, u"first");
  EXPECT_EQ(first.PrimaryLangIds, (std::vector<std::uint32_t>{0x09}));
  EXPECT_TRUE(first.SubLangIds.empty());
  EXPECT_EQ(first.FontName, u"F1 , F2");
  EXPECT_EQ(first.FontSizeClass, 2);
  EXPECT_EQ(first.Charset, 204);
  EXPECT_EQ(first.Series, 100);
  // Ids read as hexadecimal: "13" gives 0x13 and "0c" gives 0x0C. Empty font, size class and
  // charset fields give "", 0 and 1.
  const LanguageLine& second = lines.languages[1];
  EXPECT_EQ(second.PrimaryLangIds, (std::vector<std::uint32_t>{0x13, 0x0C}));
  EXPECT_EQ(second.SubLangIds, (std::vector<std::uint32_t>{1, 2}));
  EXPECT_EQ(second.FontName, u"");
  EXPECT_EQ(second.FontSizeClass, 0);
  EXPECT_EQ(second.Charset, 1);
}

TEST(LanguageLines, ProblemsThatEndTheProgram) {
  // Empty text or only lines without primary ids give kNoLanguage; an empty series field gives
  // kSeriesMissing.
  EXPECT_EQ(ReadLanguageLines(u"").problem, LanguageLinesProblem::kNoLanguage);
  EXPECT_EQ(ReadLanguageLines(u"ADDLANGUAGE: a; ; ; x; 0; 1; 1\r\n").problem,
            LanguageLinesProblem::kNoLanguage);
  EXPECT_EQ(ReadLanguageLines(u"ADDLANGUAGE: a; 09; ; x; 0; 1; \r\n").problem,
            LanguageLinesProblem::kSeriesMissing);
  std::u16string many;
  // Fifty language lines are accepted; the fifty-first, appended below, turns the result into
  // kTooMany.
  for (int i = 0; i < 50; ++i) many += u"ADDLANGUAGE: l; 09; ; ; ; ; 1\r\n";
  EXPECT_EQ(ReadLanguageLines(many).problem, LanguageLinesProblem::kNone);
  EXPECT_EQ(ReadLanguageLines(many).languages.size(), 50u);
  many += u"ADDLANGUAGE: l; 09; ; ; ; ; 1\r\n";
  EXPECT_EQ(ReadLanguageLines(many).problem, LanguageLinesProblem::kTooMany);
}

TEST(SeriesEntries, MarkersKeysAndTexts) {
  // The block for series 10000 comes first and holds key 1, so reading series 1000 must not take
  // it although its marker starts with the same digits.
  const std::u16string text =
      u"[BEGINSERIES:10000]\r\n1=ten thousand\r\n[ENDSERIES:10000]\r\n"
      u"[BEGINSERIES:1000]\r\n"
      u"1=  padded text   \r\n"
      u" 2 =a=b = c\r\n"
      u"=no key\r\n"
      u"no equals sign\r\n"
      u"201=out of range but read\r\n"
      u"-1=negative\r\n"
      u"[ENDSERIES:1000]\r\n"
      u"3=after the end\r\n";
  const auto entries = ReadSeriesEntries(text, 1000);
  ASSERT_TRUE(entries.has_value());
  // Keys and texts are trimmed, the text starts after the first '=' so later '=' signs stay in it,
  // and lines with no key or no '=' are dropped. Keys outside the text range, negative ones
  // included, are still read; the line after the end marker is not.
  const std::vector<std::pair<std::int64_t, std::u16string>> expected = {
      {1, u"padded text"}, {2, u"a=b = c"}, {201, u"out of range but read"}, {-1, u"negative"}};
  EXPECT_EQ(*entries, expected);
  const auto tenThousand = ReadSeriesEntries(text, 10000);
  ASSERT_TRUE(tenThousand.has_value());
  EXPECT_EQ(tenThousand->size(), 1u);
  // A series with no begin marker, one with no end marker, and markers in another case all give no
  // value rather than an empty list.
  EXPECT_FALSE(ReadSeriesEntries(text, 2000).has_value());
  EXPECT_FALSE(ReadSeriesEntries(u"[BEGINSERIES:5]\r\n1=x\r\n", 5).has_value());
  EXPECT_FALSE(ReadSeriesEntries(u"[beginseries:5]\r\n1=x\r\n[ENDSERIES:5]", 5).has_value())
      << "markers are matched in exact case";
}

}  // namespace
}  // namespace qoz
