// The registry section's instruction lines: keywords, tags, view prefixes and the records they
// make, and the lines that make none.
#include <gtest/gtest.h>

#include "base/Text.h"
#include "tests/support/DefinitionBuilder.h"
#include "tests/support/ParseLines.h"

namespace qoz {
namespace {

using testing::DefinitionBuilder;
using testing::ParseLines;

// Tests how lines in the registry section become key-deletion, key-creation, value-deletion and
// value-setting records, and which lines make none. Every test passes its lines through
// WithRegistry. That function places them in the registry section of a built definition, so only
// the registry parsing changes from case to case. Assertions read the definition's four
// instruction lists and its refusal. Most cases are table-driven, and SCOPED_TRACE names the line
// under test so a failure points at its row.
testing::ParsedLines WithRegistry(const std::vector<std::u16string>& lines) {
  DefinitionBuilder builder;
  for (const auto& line : lines) builder.Registry(line);
  // The one files-section entry is required. Without a file entry the definition is refused as
  // kIncomplete, and none of the registry lists could then be checked.
  return ParseLines(builder.File(u"C:\\App\\app.exe").Lines());
}

TEST(RegistryLines, KeyInstructionsAndViewPrefixes) {
  struct Case {
    std::u16string line;
    std::u16string keyPath;
    std::int16_t view;
  };
  // The keyword and the view prefix match in any letter case, and surrounding spaces are trimmed.
  // A "[64BIT]" followed by "[32BIT]" strips both, and the later one sets the view to 32. In the
  // reverse order only the first prefix is stripped, so "[64BIT]" stays in the path. A prefix
  // after the root key remains path text, with view 0.
  const Case cases[] = {
      {u"DELETEKEY:HKEY_CURRENT_USER\\Software\\Sample", u"HKEY_CURRENT_USER\\Software\\Sample", 0},
      {u"  deletekey:  HKLM\\Software\\Sample  ", u"HKLM\\Software\\Sample", 0},
      {u"DELETEKEY:[64BIT] HKLM\\Software\\Sample", u"HKLM\\Software\\Sample", 64},
      {u"DELETEKEY:[32bit]HKLM\\Software\\Sample", u"HKLM\\Software\\Sample", 32},
      {u"DELETEKEY:[64BIT][32BIT]HKLM\\S", u"HKLM\\S", 32},
      {u"DELETEKEY:[64BIT] [32BIT] HKLM\\S", u"HKLM\\S", 32},
      {u"DELETEKEY:[32BIT][64BIT]HKLM\\S", u"[64BIT]HKLM\\S", 32},  // only in this order
      {u"DELETEKEY:HKLM\\[64BIT]", u"HKLM\\[64BIT]", 0},
      {u"note DELETEKEY:HKLM\\S", u"HKLM\\S", 0},  // the keyword is found anywhere
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.line));
    const auto parsed = WithRegistry({c.line});
    // ASSERT rather than EXPECT, so that index 0 is never read from an empty list.
    ASSERT_EQ(parsed.definition.DeleteKeyInstructions.size(), 1u);
    EXPECT_EQ(parsed.definition.DeleteKeyInstructions[0].KeyPath, c.keyPath);
    EXPECT_EQ(parsed.definition.DeleteKeyInstructions[0].RegistryView, c.view);
  }
  // CREATEKEY takes the same view prefix into its own list. The empty delete list shows that each
  // keyword fills only its own list.
  const auto created = WithRegistry({u"CREATEKEY:[64BIT]HKLM\\Software\\Kept"});
  ASSERT_EQ(created.definition.CreateKeyInstructions.size(), 1u);
  EXPECT_EQ(created.definition.CreateKeyInstructions[0].KeyPath, u"HKLM\\Software\\Kept");
  EXPECT_EQ(created.definition.CreateKeyInstructions[0].RegistryView, 64);
  EXPECT_TRUE(created.definition.DeleteKeyInstructions.empty());
}

TEST(RegistryLines, ValueDeletionNeedsTheValueTag) {
  // Only the first and last lines give records. The tag must come after the keyword, and "<value>"
  // matches in any case.
  const auto parsed = WithRegistry({
      u"DELETEVALUE:[32BIT] HKCU\\Software\\Sample <VALUE> Last Used ",
      u"DELETEVALUE:HKCU\\Software\\Sample",             // no <VALUE>: no record
      u"<VALUE>Name DELETEVALUE:HKCU\\Software\\Other",  // <VALUE> before the keyword
      u"DELETEVALUE:HKCU\\S<value>",
  });
  const auto& list = parsed.definition.DeleteValueInstructions;
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].KeyPath, u"HKCU\\Software\\Sample");
  // Both the key path before the tag and the value name after it are trimmed, so " Last Used "
  // becomes "Last Used".
  EXPECT_EQ(list[0].ValueName, u"Last Used");
  EXPECT_EQ(list[0].RegistryView, 32);
  EXPECT_EQ(list[1].KeyPath, u"HKCU\\S");
  // Nothing after the tag gives an empty name rather than no record.
  EXPECT_EQ(list[1].ValueName, u"");  // the default value
}

TEST(RegistryLines, ValueSettingFields) {
  struct Case {
    std::u16string line;
    ValueSetting record;
  };
  // With no "<IF>" tag the condition is kNoConditionMarker. An "<IF>" with nothing after it gives
  // an empty condition instead, as one row shows.
  const std::u16string none = kNoConditionMarker;
  // The type defaults to STRING and is trimmed and upper-cased, so " dword " becomes DWORD. The
  // line number is 0 with no "<USING>", 1 with "<USING>" but no "<LINENUM>", and otherwise the
  // number given, as in " 3" giving 3.
  const Case cases[] = {
      {u"SETKEYVALUE:HKCU\\S <VALUE> Size <TO> 42",
       {u"HKCU\\S", u"Size", u"42", u"STRING", none, u"", 0, 0}},
      {u"SETKEYVALUE:[64BIT]HKLM\\S<VALUE>Size<TO>42<TYPE> dword ",
       {u"HKLM\\S", u"Size", u"42", u"DWORD", none, u"", 0, 64}},
      {u"SETKEYVALUE:HKLM\\S<VALUE>Path<TO>C:\\App<TYPE>expand<IF>C:\\Old",
       {u"HKLM\\S", u"Path", u"C:\\App", u"EXPAND", u"C:\\Old", u"", 0, 0}},
      // "<IF>" before "<TYPE>": the data ends at "<TYPE>", the type stays STRING.
      {u"SETKEYVALUE:HKLM\\S<VALUE>V<TO>D<IF>Cond<TYPE>DWORD",
       {u"HKLM\\S", u"V", u"D<IF>Cond", u"STRING", u"Cond<TYPE>DWORD", u"", 0, 0}},
      {u"SETKEYVALUE:HKLM\\S<VALUE>V<TO>D<IF>",
       {u"HKLM\\S", u"V", u"D", u"STRING", u"", u"", 0, 0}},  // an empty condition
      {u"SETKEYVALUE:HKLM\\S<VALUE>V<TO>D<IF>old<USING> C:\\list.txt <LINENUM> 3",
       {u"HKLM\\S", u"V", u"D", u"STRING", u"old", u"C:\\list.txt", 3, 0}},
      {u"SETKEYVALUE:HKLM\\S<VALUE>V<TO>D<IF>old<USING>C:\\list.txt",
       {u"HKLM\\S", u"V", u"D", u"STRING", u"old", u"C:\\list.txt", 1, 0}},
      // Without "<IF>" the using part belongs to the data, yet still names the file.
      {u"SETKEYVALUE:HKLM\\S<VALUE>V<TO>D<USING>C:\\l.txt<LINENUM>2",
       {u"HKLM\\S", u"V", u"D<USING>C:\\l.txt<LINENUM>2", u"STRING", none, u"C:\\l.txt", 2, 0}},
      // Without "<IF>" the type ends at "<USING>".
      {u"SETKEYVALUE:HKLM\\S<VALUE>V<TO>7<TYPE> dword <USING>C:\\n.txt<LINENUM>2",
       {u"HKLM\\S", u"V", u"7", u"DWORD", none, u"C:\\n.txt", 2, 0}},
      {u"SETKEYVALUE:HKLM\\S<VALUE>V<TO>7<TYPE>DWORD<USING>C:\\n.txt",
       {u"HKLM\\S", u"V", u"7", u"DWORD", none, u"C:\\n.txt", 1, 0}},
      {u"setkeyvalue: HKLM\\Mixed Case <value> Name <to> Data Text ",
       {u"HKLM\\Mixed Case", u"Name", u"Data Text", u"STRING", none, u"", 0, 0}},
  };
  // Each field is compared on its own, so a failure names the field that differs.
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.line));
    const auto parsed = WithRegistry({c.line});
    ASSERT_EQ(parsed.definition.SetValueInstructions.size(), 1u);
    const ValueSetting& r = parsed.definition.SetValueInstructions[0];
    EXPECT_EQ(r.KeyPath, c.record.KeyPath);
    EXPECT_EQ(r.ValueName, c.record.ValueName);
    EXPECT_EQ(r.ValueData, c.record.ValueData);
    EXPECT_EQ(r.ValueType, c.record.ValueType);
    EXPECT_EQ(r.IfCondition, c.record.IfCondition);
    EXPECT_EQ(r.UsingText, c.record.UsingText);
    EXPECT_EQ(r.UsingLineNumber, c.record.UsingLineNumber);
    EXPECT_EQ(r.RegistryView, c.record.RegistryView);
  }
}

TEST(RegistryLines, MalformedValueSettingsMakeNoRecord) {
  // Only the last line gives a record. "<VALUE>" and "<TO>" must both follow the keyword, in that
  // order.
  const auto parsed = WithRegistry({
      u"SETKEYVALUE:HKLM\\S<VALUE>V",                 // no <TO>
      u"SETKEYVALUE:HKLM\\S<TO>D",                    // no <VALUE>
      u"<TO>D SETKEYVALUE:HKLM\\S<VALUE>V",           // <TO> before the keyword
      u"SETKEYVALUE:HKLM\\S<TO>D<VALUE>V",            // <TO> before <VALUE>
      u"<VALUE>V SETKEYVALUE:HKLM\\S<TO>D",           // <VALUE> before the keyword
      u"SETKEYVALUE:HKLM\\S<VALUE>V<TO>D<LINENUM>x",  // fine: no <USING>, so no number read
  });
  ASSERT_EQ(parsed.definition.SetValueInstructions.size(), 1u);
  // Malformed value lines are skipped quietly instead of refusing the whole definition.
  EXPECT_FALSE(parsed.refusal.has_value());
}

// An out-of-range number refuses the whole definition as kIncomplete. This differs from the
// malformed lines above, which are only dropped.
TEST(RegistryLines, AnOutOfRangeLineNumberRefuses) {
  EXPECT_EQ(WithRegistry({u"SETKEYVALUE:K<VALUE>V<TO>D<USING>F<LINENUM>70000"}).refusal,
            DefinitionRefusal::kIncomplete);
}

TEST(RegistryLines, OneLineCanHoldSeveralInstructionsAndListsKeepFileOrder) {
  const auto parsed = WithRegistry({
      u"DELETEKEY:HKLM\\A CREATEKEY:HKLM\\B",
      u"DELETEKEY:HKLM\\C",
  });
  const auto& deleted = parsed.definition.DeleteKeyInstructions;
  ASSERT_EQ(deleted.size(), 2u);
  // A key path runs to the end of the line, so the CREATEKEY text becomes part of the first path.
  // The same line is still searched for the CREATEKEY keyword, which yields a second record with
  // HKLM\B.
  EXPECT_EQ(deleted[0].KeyPath, u"HKLM\\A CREATEKEY:HKLM\\B");
  EXPECT_EQ(deleted[1].KeyPath, u"HKLM\\C");
  ASSERT_EQ(parsed.definition.CreateKeyInstructions.size(), 1u);
  EXPECT_EQ(parsed.definition.CreateKeyInstructions[0].KeyPath, u"HKLM\\B");
}

// For each of the four keywords, 600 lines are accepted and a 601st refuses the definition as
// kIncomplete.
TEST(RegistryLines, EachListHoldsSixHundredRecords) {
  for (const std::u16string line :
       {u"DELETEKEY:HKLM\\K", u"CREATEKEY:HKLM\\K", u"DELETEVALUE:HKLM\\K<VALUE>V",
        u"SETKEYVALUE:HKLM\\K<VALUE>V<TO>D"}) {
    SCOPED_TRACE(ToUtf8(line));
    std::vector<std::u16string> lines(600, line);
    const auto full = WithRegistry(lines);
    EXPECT_FALSE(full.refusal.has_value());
    lines.push_back(line);
    EXPECT_EQ(WithRegistry(lines).refusal, DefinitionRefusal::kIncomplete);
  }
  // The four lists count apart: 600 of each is fine.
  std::vector<std::u16string> mixed;
  // These are 1200 records in total, but only 600 per list, and they are accepted. The limit
  // therefore applies to each list, not to their sum.
  for (int i = 0; i < 600; ++i) {
    mixed.push_back(u"DELETEKEY:HKLM\\K");
    mixed.push_back(u"CREATEKEY:HKLM\\K");
  }
  const auto parsed = WithRegistry(mixed);
  EXPECT_FALSE(parsed.refusal.has_value());
  EXPECT_EQ(parsed.definition.DeleteKeyInstructions.size(), 600u);
}

}  // namespace
}  // namespace qoz
