// The program information and miscellaneous keys: where a key is found, its value kinds and
// defaults, the special keys, and the records and blocks of the miscellaneous section.
#include <gtest/gtest.h>

#include "base/Text.h"
#include "tests/support/DefinitionBuilder.h"
#include "tests/support/ParseLines.h"

namespace qoz {
namespace {

using testing::DefinitionBuilder;
using testing::ParseLines;

// Path of the single file entry each helper adds after its key lines, so the built definition has
// a file to remove besides the keys under test.
constexpr char16_t kFile[] = u"C:\\Program Files\\Sample\\sample.exe";

// The definition of a file whose program information holds `lines`.
UninstallDefinition WithInfo(std::initializer_list<std::u16string> lines) {
  DefinitionBuilder builder;
  for (const auto& line : lines) builder.Info(line);
  const auto parsed = ParseLines(builder.File(kFile).Lines());
  // EXPECT_FALSE does not stop the test, so a refusal is reported and the calling test's field
  // checks still run on the returned definition.
  EXPECT_FALSE(parsed.refusal.has_value());
  return parsed.definition;
}

// The default random source always draws 0.0. An OPENURLUNINSTALL page with a <RANDOM>N tag is
// therefore kept here unless a test passes its own source.
UninstallDefinition WithMisc(
    std::initializer_list<std::u16string> lines, RandomFraction random = [] { return 0.0; }) {
  DefinitionBuilder builder;
  for (const auto& line : lines) builder.Misc(line);
  const auto parsed = ParseLines(builder.File(kFile).Lines(), random);
  EXPECT_FALSE(parsed.refusal.has_value());
  return parsed.definition;
}

// Unlike WithMisc, this expects nothing about a refusal and hands it back. Tests that want a
// refusal use it.
std::optional<DefinitionRefusal> RefusalWithMisc(std::initializer_list<std::u16string> lines) {
  DefinitionBuilder builder;
  for (const auto& line : lines) builder.Misc(line);
  return ParseLines(builder.File(kFile).Lines()).refusal;
}

// Most fields start empty, false or zero. ProgramType, RemoveProgramFolder, DisplayVersionMode and
// ProcessCloseMode are the ones that start with a value of their own.
TEST(ProgramInfoKeys, DefaultsWhenNoKeyIsGiven) {
  const UninstallDefinition d = WithInfo({});
  EXPECT_EQ(d.ProgramName, u"");
  EXPECT_EQ(d.ProgramVersionText, u"");
  EXPECT_EQ(d.ProgramType, u"Application");
  EXPECT_FALSE(d.OldRemovedSameFolder);
  EXPECT_TRUE(d.RemoveProgramFolder);
  EXPECT_FALSE(d.AdminRequired);
  EXPECT_FALSE(d.AdminRequiredElevated);
  EXPECT_EQ(d.UsedInstallMode, 0);
  EXPECT_EQ(d.Bitness64Mode, 0);
  EXPECT_EQ(d.DisplayVersionMode, 1);
  EXPECT_EQ(d.ProcessCloseMode, 1);
}

// Keys match in any case, since "Name:" fills ProgramName.
TEST(ProgramInfoKeys, EveryKeyFillsItsField) {
  const UninstallDefinition d = WithInfo({
      u"  Name:Sample Editor  ",
      u"OLDREMOVEDSAMEFOLDER:1",
      u"REMPROGFOLDER:0",
      u"ADMINREQ:-1",
      u"ADMREQTHREAD: 2 yes",
      u"USEDINSTALLMODE:1",
      u"64BITMODE:2",
      u"LOGGEDON_USER_ACCOUNT:PC\\Anna",
      u"INSTALLED_UNDER_USER:PC\\Admin",
      u"INSTALLEDPATH:C:\\Program Files\\Sample",
  });
  EXPECT_EQ(d.ProgramName, u"Sample Editor");  // the line is trimmed, the case kept
  EXPECT_TRUE(d.OldRemovedSameFolder);
  EXPECT_FALSE(d.RemoveProgramFolder);
  // "-1" counts as set, because any leading number other than zero sets a flag.
  EXPECT_TRUE(d.AdminRequired);
  // Only the leading "2" is read; the trailing " yes" is ignored.
  EXPECT_TRUE(d.AdminRequiredElevated);
  EXPECT_EQ(d.UsedInstallMode, 1);
  EXPECT_EQ(d.Bitness64Mode, 2);
  EXPECT_EQ(d.LoggedOnUserAccount, u"PC\\Anna");
  EXPECT_EQ(d.InstalledUnderUser, u"PC\\Admin");
  EXPECT_EQ(d.InstalledPath, u"C:\\Program Files\\Sample");
}

// The line is trimmed, but the text after the colon is not. VERSION also gains one leading blank,
// so "VERSION:2.1" gives " 2.1". TYPE gives "Patch" only for exactly PATCH in any case; a blank
// before it or a longer word leaves "Application".
TEST(ProgramInfoKeys, SpecialValuesOfNameVersionAndType) {
  struct Case {
    std::u16string line;
    std::u16string name, version, type;
  };
  const Case cases[] = {
      {u"NAME: Sample", u" Sample", u"", u"Application"},  // a blank after the key stays
      {u"VERSION:2.1", u"", u" 2.1", u"Application"},
      {u"VERSION: 2.1", u"", u"  2.1", u"Application"},
      {u"VERSION:", u"", u"", u"Application"},
      {u"TYPE:PATCH", u"", u"", u"Patch"},
      {u"type:pAtCh", u"", u"", u"Patch"},
      {u"TYPE: PATCH", u"", u"", u"Application"},
      {u"TYPE:PATCHES", u"", u"", u"Application"},
      // A key is found anywhere in the line: this line holds both NAME: and TYPE:.
      {u"NAME:X TYPE:Patch", u"X TYPE:Patch", u"", u"Patch"},
  };
  for (const Case& c : cases) {
    // Labels any failure with the case's line, converted to UTF-8 for the test output.
    SCOPED_TRACE(ToUtf8(c.line));
    const UninstallDefinition d = WithInfo({c.line});
    EXPECT_EQ(d.ProgramName, c.name);
    EXPECT_EQ(d.ProgramVersionText, c.version);
    EXPECT_EQ(d.ProgramType, c.type);
  }
}

// "0.5" is true, so the number is not cut to a whole number first. Leading blanks are skipped and
// trailing text is ignored (" 3x"). Text with no leading number ("True") or an empty value counts
// as zero.
TEST(ProgramInfoKeys, FlagsAreTheLeadingNumberNotBeingZero) {
  struct Case {
    std::u16string value;
    bool flag;
  };
  const Case cases[] = {{u"1", true},     {u"-1", true},  {u"0", false},  {u"", false},
                        {u"True", false}, {u"0.5", true}, {u" 3x", true}, {u"00", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.value));
    EXPECT_EQ(WithInfo({u"ADMINREQ:" + c.value}).AdminRequired, c.flag);
  }
}

// Keys do not accumulate: each new line replaces the field's value.
TEST(ProgramInfoKeys, ALaterLineOverwritesAndAnOutOfRangeNumberRefuses) {
  EXPECT_EQ(WithInfo({u"NAME:First", u"NAME:Second"}).ProgramName, u"Second");
  DefinitionBuilder builder;
  // The builder is used directly here, because WithInfo expects no refusal. A value of 40000 is
  // beyond the range the key accepts, so the whole parse is refused as incomplete.
  builder.Info(u"USEDINSTALLMODE:40000").File(kFile);
  EXPECT_EQ(ParseLines(builder.Lines()).refusal, DefinitionRefusal::kIncomplete);
}

// The values are kept as written, with no case change: LANGUAGEFORCE stays "AUTO" and UNINSTDIAG
// keeps its lower case.
TEST(MiscellaneousKeys, EveryKeyFillsItsField) {
  const UninstallDefinition d = WithMisc({
      u"LANGUAGE:400",
      u"LANGUAGENAME:Deutsch",
      u"LANGUAGEFORCE:AUTO",
      u"PATCHESINCLUDED:Patch A,Patch B",
      u"AUTOKEEPEXTRAFILES:1",
      u"UNINSTDIAG:lang fontxp",
      u"OVFOLDERNUM:3",
      u"SFBFOLDERNUM:4",
      u"ADDEDAUTORUNUNINSTALLTO:C:\\Main\\qozun.dat",
      u"UNINSTALLSHELLREFRESH:1",
      u"DISPLAYVERSION:0",
      u"PROCESSCLOSEMODE:2",
      u"NOVIRTUALSTOREPROCESS:1",
      u"OPENURLUNINSTALL:https://example.com/bye",
  });
  EXPECT_EQ(d.LanguageNumber, 400);
  EXPECT_EQ(d.LanguageName, u"Deutsch");  // a given name is not replaced by the number's
  EXPECT_EQ(d.LanguageForce, u"AUTO");
  EXPECT_EQ(d.PatchesIncluded, u"Patch A,Patch B");
  EXPECT_EQ(d.AutoKeepExtraFiles, 1);
  EXPECT_EQ(d.UninstallDiagFlags, u"lang fontxp");
  EXPECT_EQ(d.OverwriteBackupFolderNumber, 3);
  EXPECT_EQ(d.SystemBackupFolderNumber, 4);
  EXPECT_EQ(d.AddedAutorunUninstallTo, u"C:\\Main\\qozun.dat");
  EXPECT_EQ(d.ShellRefreshMode, 1);
  EXPECT_EQ(d.DisplayVersionMode, 0);
  EXPECT_EQ(d.ProcessCloseMode, 2);
  EXPECT_TRUE(d.NoVirtualStoreProcess);
  EXPECT_EQ(d.OpenUrlOnUninstall, u"https://example.com/bye");
}

// The line is trimmed and matched in any case before the LANGUAGE: prefix is tested. Numbers with
// a known name also fill LanguageName, for example 700 gives PORTUGUESE. Numbers without one, such
// as 150 or -100, leave it empty.
TEST(MiscellaneousKeys, LanguageKeyMustBeginTheLine) {
  struct Case {
    std::u16string line;
    std::int16_t number;
    std::u16string name;
  };
  const Case cases[] = {
      {u"LANGUAGE:700", 700, u"PORTUGUESE"}, {u"  language:1200", 1200, u"RUSSIAN"},
      {u"X LANGUAGE:700", 0, u""},           // not at the start: ignored
      {u"LANGUAGENAME:Dutch", 0, u"Dutch"},  // not taken for LANGUAGE:
      {u"LANGUAGE:150", 150, u""},           // no name for other numbers
      {u"LANGUAGE:-100", -100, u""},         {u"LANGUAGE:1000", 1000, u"CHINESE (TRADITIONAL)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.line));
    const UninstallDefinition d = WithMisc({c.line});
    EXPECT_EQ(d.LanguageNumber, c.number);
    EXPECT_EQ(d.LanguageName, c.name);
  }
  // Called directly, the lookup gives an empty name for 1300, just as the parse does for 150.
  EXPECT_EQ(LanguageNameOfNumber(100), u"ENGLISH");
  EXPECT_EQ(LanguageNameOfNumber(1100), u"CHINESE (SIMPLIFIED)");
  EXPECT_EQ(LanguageNameOfNumber(1300), u"");
}

// A <RANDOM>N tag, in any case, is cut from the page. The page is kept only when the draw is below
// 1/N: a draw of 0.24 against 4 keeps it, while 0.25 empties it. With N of 0 or no N there is no
// draw and the page stays. With N of 1e300, only a draw of 0.0 is below 1e-300.
TEST(MiscellaneousKeys, OpenUrlWithRandomKeepsThePageOnceInN) {
  struct Case {
    std::u16string line;
    double fraction;  // the draw
    std::u16string page;
    int draws;
  };
  const Case cases[] = {
      {u"OPENURLUNINSTALL:http://a.example/<RANDOM>1", 0.99, u"http://a.example/", 1},
      {u"OPENURLUNINSTALL:http://a.example/<RANDOM>0", 0.99, u"http://a.example/", 0},
      {u"OPENURLUNINSTALL:http://a.example/<RANDOM>", 0.99, u"http://a.example/", 0},
      {u"OPENURLUNINSTALL:http://a.example/ <random>4", 0.24, u"http://a.example/ ", 1},
      {u"OPENURLUNINSTALL:http://a.example/<RANDOM>4", 0.25, u"", 1},
      {u"OPENURLUNINSTALL:http://a.example/<RANDOM>1e300", 0.0, u"http://a.example/", 1},
      {u"OPENURLUNINSTALL:http://a.example/<RANDOM>1e300", 1e-200, u"", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.line));
    // Counts calls to the random source, showing that a tag with N of 0 or no N never draws.
    int draws = 0;
    const UninstallDefinition d = WithMisc({c.line}, [&] {
      ++draws;
      return c.fraction;
    });
    EXPECT_EQ(d.OpenUrlOnUninstall, c.page);
    EXPECT_EQ(draws, c.draws);
  }
}

// The account and the right name are trimmed. RightsAdd is true only when the text after <TYPE>
// holds ADD and no REM, and a <RIGHT> part follows.
TEST(MiscellaneousKeys, RightsChangesNeedTheTypeTag) {
  const UninstallDefinition d = WithMisc({
      u"MODIFYRIGHTS: PC\\Anna <TYPE> add <RIGHT> SeServiceLogonRight ",
      u"MODIFYRIGHTS:Users<TYPE>Remove<RIGHT>SeBatchLogonRight",
      u"MODIFYRIGHTS:Guests<TYPE>ADD then REMOVE<RIGHT>SeDenyLogonRight",
      u"MODIFYRIGHTS:Everyone<TYPE>ADD",
      u"MODIFYRIGHTS:Nobody <RIGHT>SeX",  // no <TYPE>: no record
  });
  // Four records come from five lines, because the line without <TYPE> is dropped.
  ASSERT_EQ(d.RightsChanges.size(), 4u);
  EXPECT_EQ(d.RightsChanges[0].RightsAccount, u"PC\\Anna");
  EXPECT_TRUE(d.RightsChanges[0].RightsAdd);
  EXPECT_EQ(d.RightsChanges[0].RightName, u"SeServiceLogonRight");
  EXPECT_FALSE(d.RightsChanges[1].RightsAdd);
  EXPECT_EQ(d.RightsChanges[1].RightName, u"SeBatchLogonRight");
  EXPECT_FALSE(d.RightsChanges[2].RightsAdd);  // "REM" wins over "ADD"
  EXPECT_EQ(d.RightsChanges[3].RightsAccount, u"Everyone");
  EXPECT_FALSE(d.RightsChanges[3].RightsAdd);  // without <RIGHT> nothing is added
  EXPECT_EQ(d.RightsChanges[3].RightName, u"");
}

// The text after the colon is kept with its leading blank. An <imp> marker sets AclImportant and
// cuts the arguments just before it, so " rest" is lost.
TEST(MiscellaneousKeys, AclLinesAndTheImportantFlag) {
  const UninstallDefinition plain = WithMisc({u"ACLCUSTOMLINE: -on C:\\Data -ot file"});
  ASSERT_EQ(plain.AclCommandLines.size(), 1u);
  EXPECT_EQ(plain.AclCommandLines[0].AclArguments, u" -on C:\\Data -ot file");
  EXPECT_FALSE(plain.AclCommandLines[0].AclImportant);
  EXPECT_FALSE(plain.HasImportantAclLine);

  const UninstallDefinition important =
      WithMisc({u"ACLCUSTOMLINE:-on C:\\Data <imp> rest", u"ACLCUSTOMLINE:-on C:\\Other"});
  ASSERT_EQ(important.AclCommandLines.size(), 2u);
  EXPECT_EQ(important.AclCommandLines[0].AclArguments, u"-on C:\\Data ");
  EXPECT_TRUE(important.AclCommandLines[0].AclImportant);
  EXPECT_FALSE(important.AclCommandLines[1].AclImportant);
  // The definition-wide flag is set once any ACL line is important, even if later lines are not.
  EXPECT_TRUE(important.HasImportantAclLine);
}

// TaskItemKind is the text after the opening key. Each inner line is trimmed and added with CRLF
// in front, so the text starts with CRLF. Both "</TASKSCHEDULERITEM>" and "/TASKSCHEDULERITEM"
// close a block. A block with no inner lines gives empty text.
TEST(TaskBlocks, ABlockCollectsItsTrimmedLinesAndResumesAfterItsEnd) {
  const UninstallDefinition d = WithMisc({
      u"TASKSCHEDULERITEM:DELETE",
      u"  NAME:Sample Updater  ",
      u"APPLIESTO:NONADMIN",
      u"PROCESSCLOSEMODE:5",  // inside a block: not a key
      u"</TASKSCHEDULERITEM>",
      u"TASKSCHEDULERITEM:",
      u"/TASKSCHEDULERITEM",
      u"PROCESSCLOSEMODE:3",
  });
  ASSERT_EQ(d.TaskItems.size(), 2u);
  EXPECT_EQ(d.TaskItems[0].TaskItemKind, u"DELETE");
  EXPECT_EQ(d.TaskItems[0].TaskItemText,
            u"\r\nNAME:Sample Updater\r\nAPPLIESTO:NONADMIN\r\nPROCESSCLOSEMODE:5");
  // APPLIESTO is also read from the block into its own field, besides staying in the text.
  EXPECT_EQ(d.TaskItems[0].TaskAppliesTo, kTaskForNonAdministrators);
  EXPECT_EQ(d.TaskItems[1].TaskItemKind, u"");
  EXPECT_EQ(d.TaskItems[1].TaskItemText, u"");
  // The PROCESSCLOSEMODE line after the second block is read as a normal key again.
  EXPECT_EQ(d.ProcessCloseMode, 3);
}

// No refusal comes from the block running past the end marker. The end marker becomes block text,
// so PROCESSCLOSEMODE:7 lies outside every section and ProcessCloseMode keeps its default of 1.
TEST(TaskBlocks, AClosingLineBeyondTheSectionEndsTheSection) {
  // The block runs over the section's end marker; what follows the closing line is outside.
  const auto parsed = ParseLines({
      u"<PROGRAMINFO>",
      u"NAME:Sample",
      u"</PROGRAMINFO>",
      u"<MISCELLANEOUS>",
      u"TASKSCHEDULERITEM:RUN",
      u"</MISCELLANEOUS>",
      u"</TASKSCHEDULERITEM>",
      u"PROCESSCLOSEMODE:7",
      u"<UNINSTALLFILES>",
      u"C:\\a.txt",
      u"</UNINSTALLFILES>",
  });
  ASSERT_FALSE(parsed.refusal.has_value());
  ASSERT_EQ(parsed.definition.TaskItems.size(), 1u);
  EXPECT_EQ(parsed.definition.TaskItems[0].TaskItemText, u"\r\n</MISCELLANEOUS>");
  EXPECT_EQ(parsed.definition.ProcessCloseMode, 1);
}

TEST(TaskBlocks, ABlockWithoutClosingLineRefuses) {
  // The block reaches the end of the section lines without a closing line, and the definition is
  // refused as incomplete.
  EXPECT_EQ(RefusalWithMisc({u"TASKSCHEDULERITEM:RUN", u"NAME:x"}), DefinitionRefusal::kIncomplete);
}

// The two functions differ on some values. "ONLY ADMIN" gives 1 and 0, and "ADMIN2" gives 2 and 1.
// Empty or unknown text gives 0 from a start of 0.
TEST(TaskBlocks, AppliesToAndNonAdminWhereRules) {
  struct Case {
    std::u16string value;
    std::int16_t appliesTo;
    std::int16_t nonAdminWhere;
  };
  const Case cases[] = {
      {u"ALL", 0, 0},       {u"ADMIN", 1, 1},      {u"ADMINS ONLY", 1, 1}, {u"NONADMIN", 2, 2},
      {u"NON-ADMIN", 2, 2}, {u"2", 2, 2},          {u"1", 1, 1},           {u"0", 0, 0},
      {u"ALL 1", 1, 1},     {u"NONADMIN 1", 1, 1}, {u"ONLY ADMIN", 1, 0},  {u"ADMIN2", 2, 1},
      {u"", 0, 0},          {u"ANYBODY", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.value));
    // Both values start at 0 in every case, so a value that leaves them unchanged reads as 0.
    std::int16_t appliesTo = 0;
    std::int16_t nonAdminWhere = 0;
    ApplyTaskAppliesTo(c.value, appliesTo);
    ApplyTaskNonAdminWhere(c.value, nonAdminWhere);
    EXPECT_EQ(appliesTo, c.appliesTo);
    EXPECT_EQ(nonAdminWhere, c.nonAdminWhere);
  }
  // In a block the values are upper-cased first.
  const UninstallDefinition d = WithMisc(
      {u"TASKSCHEDULERITEM:X", u"AppliesTo:non-admin", u"NaDoWhere:admin", u"/TASKSCHEDULERITEM"});
  ASSERT_EQ(d.TaskItems.size(), 1u);
  EXPECT_EQ(d.TaskItems[0].TaskAppliesTo, 2);
  EXPECT_EQ(d.TaskItems[0].TaskNonAdminWhere, 1);
}

}  // namespace
}  // namespace qoz
