// The definition file's structure: which lines are definition lines and which belong to the
// files section, how sections are found, the programs and folders sections, the limits of the
// lists and the refusals with their messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "base/Text.h"
#include "core/RunContext.h"
#include "definition/DefinitionFileLines.h"
#include "platform/sim/SimMachine.h"
#include "platform/sim/SimProcess.h"
#include "tests/support/DefinitionBuilder.h"
#include "tests/support/ParseLines.h"
#include "uninstall/DefinitionReader.h"

namespace qoz {
namespace {

using testing::DefinitionBuilder;
using testing::ParseLines;

// Tests the definition reader: which lines are definition lines and which are file entries, how
// sections are found by their markers, the programs and folders lists, the list limits, the
// refusal kinds and their messages. Most tests pass lines, written out or built with
// DefinitionBuilder, to ParseLines and inspect the parsed definition, the reading record and the
// refusal. The DefinitionStages fixture instead feeds lines to AddDefinitionFileLine and then
// calls FindDefinitionSections, ParseDefinition and FreeDefinitionLines, in that order, inside a
// simulated process, so that exit codes and the RunContext can be seen.
constexpr char16_t kFile[] = u"C:\\App\\app.exe";

TEST(DefinitionLines, FilesSectionLinesBecomeEntriesAndKeepLines) {
  const auto parsed = ParseLines({
      u"<PROGRAMINFO>",
      u"NAME:Sample",
      u"</PROGRAMINFO>",
      u"  <uninstallfiles>  ",
      u"  C:\\App\\app.exe  ",
      u"",
      u"   ",
      u"KEEP: C:\\App\\settings.ini ",
      u"keep:C:\\App\\lower.txt",
      u" KEEP:C:\\App\\indented.txt",
      u"C:\\App\\Data\\",
      u"</UNINSTALLFILES>",
      u"after",
  });
  ASSERT_FALSE(parsed.refusal.has_value());
  const UninstallDefinition& d = parsed.definition;
  // Entries are trimmed and blank lines are dropped. "keep:" in lower case, or "KEEP:" after
  // leading spaces, is not a keep line and becomes a file entry. The indented one is still stored
  // trimmed. A path ending in a backslash gets "*.*" appended.
  EXPECT_EQ(d.FileEntries,
            (std::vector<std::u16string>{u"C:\\App\\app.exe", u"keep:C:\\App\\lower.txt",
                                         u"KEEP:C:\\App\\indented.txt", u"C:\\App\\Data\\*.*"}));
  // A keep line loses its "KEEP:" prefix and its surrounding spaces.
  EXPECT_EQ(d.KeepEntries, std::vector<std::u16string>{u"C:\\App\\settings.ini"});
  // The opening marker and the closing marker are definition lines, kept as read.
  EXPECT_EQ(parsed.reading.DefinitionLines,
            (std::vector<std::u16string>{u"<PROGRAMINFO>", u"NAME:Sample", u"</PROGRAMINFO>",
                                         u"  <uninstallfiles>  ", u"</UNINSTALLFILES>", u"after"}));
}

TEST(DefinitionLines, SeveralFilesSectionsAndMarkersOnOneLine) {
  // A files section may open several times. A line holding both markers opens nothing. The last
  // section, which has no end marker, runs to the end of the file.
  const auto parsed = ParseLines({
      u"<UNINSTALLFILES>",
      u"C:\\a.txt",
      u"</UNINSTALLFILES>",
      u"<PROGRAMINFO>",
      u"<UNINSTALLFILES></UNINSTALLFILES>",  // opened and closed again: a definition line
      u"NAME:Sample",
      u"</PROGRAMINFO>",
      u"<UNINSTALLFILES>",
      u"C:\\b.txt",
  });
  ASSERT_FALSE(parsed.refusal.has_value());
  EXPECT_EQ(parsed.definition.FileEntries,
            (std::vector<std::u16string>{u"C:\\a.txt", u"C:\\b.txt"}));
  EXPECT_EQ(parsed.definition.ProgramName, u"Sample");
}

// A files section with only keep lines, and a file with no lines at all, both refuse as
// kIncomplete.
TEST(DefinitionLines, AFilesSectionOfKeepLinesOnlyIsIncomplete) {
  DefinitionBuilder builder;
  builder.Info(u"NAME:Sample").File(u"KEEP:C:\\App\\a.txt");
  EXPECT_EQ(ParseLines(builder.Lines()).refusal, DefinitionRefusal::kIncomplete);
  DefinitionBuilder none;
  EXPECT_EQ(ParseLines(none.Lines()).refusal, DefinitionRefusal::kIncomplete);
}

// Overrunning either limit refuses as kUnreadable, not as kIncomplete the way the per-list limits
// do. Four definition lines plus kMaxDefinitionLines - 4 comments reach the limit exactly.
TEST(DefinitionLines, TooManyDefinitionLinesOrFileEntriesMakeTheFileUnreadable) {
  DefinitionBuilder builder;
  builder.File(kFile);
  std::vector<std::u16string> lines = builder.Lines();  // 4 definition lines and an entry
  lines.insert(lines.begin(), kMaxDefinitionLines - 4, u"comment");
  EXPECT_FALSE(ParseLines(lines).refusal.has_value());
  lines.insert(lines.begin(), u"one more");
  EXPECT_EQ(ParseLines(lines).refusal, DefinitionRefusal::kUnreadable);

  std::vector<std::u16string> files = {u"<PROGRAMINFO>", u"</PROGRAMINFO>", u"<UNINSTALLFILES>"};
  // Here the files section has no end marker, so every later line is an entry.
  files.insert(files.end(), kMaxFileEntries, kFile);
  files.push_back(u"KEEP:C:\\kept.txt");  // keep lines have no limit
  EXPECT_FALSE(ParseLines(files).refusal.has_value());
  files.push_back(kFile);
  EXPECT_EQ(ParseLines(files).refusal, DefinitionRefusal::kUnreadable);
}

TEST(DefinitionSections, TheLastMarkerLineCounts) {
  const auto parsed = ParseLines({
      u"<PROGRAMINFO>",
      u"NAME:Ignored",
      u" x <programinfo> y ",
      u"NAME:Sample",
      u"</PROGRAMINFO>",
      u"<REGISTRY>",
      u"DELETEKEY:HKLM\\Outside",
      u"</REGISTRY>",
      u"</REGISTRY>",  // the later end marker counts
      u"<UNINSTALLFILES>",
      kFile,
  });
  ASSERT_FALSE(parsed.refusal.has_value());
  EXPECT_EQ(parsed.reading.Sections.ProgramInfo.Start, 3u);
  EXPECT_EQ(parsed.reading.Sections.ProgramInfo.End, 5u);
  EXPECT_EQ(parsed.definition.ProgramName, u"Sample");
  EXPECT_EQ(parsed.definition.DeleteKeyInstructions.size(), 1u);
  EXPECT_EQ(parsed.reading.Sections.Registry.End, 9u);
}

// These sections are all found, so no kSectionsMissing refusal results, but each of them holds no
// lines. The registry end comes before its start, the run-programs start has no end, and both
// program-info markers share one line.
TEST(DefinitionSections, SectionsWithoutLines) {
  const auto parsed = ParseLines({
      u"</REGISTRY>",
      u"DELETEKEY:HKLM\\BeforeTheStart",
      u"<REGISTRY>",
      u"<RUNPROGRAMS>",
      u"C:\\App\\cleanup.exe",  // no end marker: no lines
      u"<PROGRAMINFO></PROGRAMINFO>",
      u"<UNINSTALLFILES>",
      kFile,
  });
  ASSERT_FALSE(parsed.refusal.has_value());
  EXPECT_TRUE(parsed.definition.DeleteKeyInstructions.empty());
  EXPECT_TRUE(parsed.definition.RunProgramItems.empty());
}

TEST(DefinitionSections, MissingProgramInformationMarkers) {
  // Leaving out either program-info marker refuses the file as kSectionsMissing.
  for (const auto& marker : {u"<PROGRAMINFO>", u"</PROGRAMINFO>"}) {
    SCOPED_TRACE(ToUtf8(marker));
    EXPECT_EQ(ParseLines({marker, u"NAME:x", u"<UNINSTALLFILES>", kFile}).refusal,
              DefinitionRefusal::kSectionsMissing);
  }
  // Found by substring, in any letter case.
  EXPECT_FALSE(ParseLines({u"x<ProgramInfo>", u"--</programinfo>--", u"<UNINSTALLFILES>", kFile})
                   .refusal.has_value());
}

// Program lines are trimmed and blank ones are skipped. "<NOWAIT>" and "<NARUNASNA>" match in any
// case and set the flags. The command line ends at the first tag, so
// "both.exe<NOWAIT>x<NARUNASNA>" gives "C:\App\both.exe". WaitForExit is true unless "<NOWAIT>" is
// present. Empty folder lines are skipped.
TEST(ProgramsAndFolders, ProgramLinesTakeTheirTags) {
  DefinitionBuilder builder;
  builder.RunProgram(u"  \"C:\\App\\cleanup.exe\" /quiet  ")
      .RunProgram(u"   ")
      .RunProgram(u"C:\\App\\notify.exe <nowait>")
      .RunProgram(u"C:\\App\\user.exe <NARUNASNA> <NOWAIT>")
      .RunProgram(u"C:\\App\\both.exe<NOWAIT>x<NARUNASNA>")
      .ProgramFolder(u"  C:\\App\\Data  ")
      .ProgramFolder(u"")
      .ProgramFolder(u"C:\\App")
      .File(kFile);
  const auto parsed = ParseLines(builder.Lines());
  ASSERT_FALSE(parsed.refusal.has_value());
  const auto& programs = parsed.definition.RunProgramItems;
  ASSERT_EQ(programs.size(), 4u);
  EXPECT_EQ(programs[0].CommandLine, u"\"C:\\App\\cleanup.exe\" /quiet");
  EXPECT_TRUE(programs[0].WaitForExit);
  EXPECT_FALSE(programs[0].RunAsLoggedOnUser);
  EXPECT_EQ(programs[1].CommandLine, u"C:\\App\\notify.exe");
  EXPECT_FALSE(programs[1].WaitForExit);
  EXPECT_EQ(programs[2].CommandLine, u"C:\\App\\user.exe");
  EXPECT_TRUE(programs[2].RunAsLoggedOnUser);
  EXPECT_FALSE(programs[2].WaitForExit);
  EXPECT_EQ(programs[3].CommandLine, u"C:\\App\\both.exe");
  EXPECT_EQ(parsed.definition.ProgramFoldersToRemove,
            (std::vector<std::u16string>{u"C:\\App\\Data", u"C:\\App"}));
}

TEST(DefinitionLimits, OneRecordTooManyRefuses) {
  struct Case {
    const char* list;
    std::size_t limit;
    std::function<void(DefinitionBuilder&)> add;
  };
  // Each case adds records until exactly the limit and expects acceptance, then adds one more and
  // expects kIncomplete. A task item counts as one opening "TASKSCHEDULERITEM:RUN" line together
  // with its closing line.
  const Case cases[] = {
      {"programs", kMaxRunProgramItems, [](auto& b) { b.RunProgram(u"C:\\x.exe"); }},
      {"folders", kMaxProgramFolders, [](auto& b) { b.ProgramFolder(u"C:\\x"); }},
      {"rights", kMaxRightsChanges, [](auto& b) { b.Misc(u"MODIFYRIGHTS:a<TYPE>ADD<RIGHT>r"); }},
      {"acl", kMaxAclCommandLines, [](auto& b) { b.Misc(u"ACLCUSTOMLINE:-on x"); }},
      {"tasks", kMaxTaskItems,
       [](auto& b) { b.Misc(u"TASKSCHEDULERITEM:RUN").Misc(u"/TASKSCHEDULERITEM"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    DefinitionBuilder builder;
    builder.File(kFile);
    for (std::size_t i = 0; i < c.limit; ++i) c.add(builder);
    EXPECT_FALSE(ParseLines(builder.Lines()).refusal.has_value());
    c.add(builder);
    EXPECT_EQ(ParseLines(builder.Lines()).refusal, DefinitionRefusal::kIncomplete);
  }
}

TEST(DefinitionRefusal, MessagesAndWhenTheyAreShown) {
  // For kUnreadable the message is the text passed in, unchanged. The other two refusals have
  // fixed texts.
  EXPECT_EQ(DefinitionRefusalMessage(DefinitionRefusal::kUnreadable, u"Text 11"), u"Text 11");
  EXPECT_EQ(DefinitionRefusalMessage(DefinitionRefusal::kSectionsMissing, u"Text 11"),
            u"Uninstall Error: The Uninstall definition file for your program is missing the "
            u"<PROGRAMINFO> and/or <UNINSTALLFILES> sections.  Uninstall aborted.");
  EXPECT_EQ(DefinitionRefusalMessage(DefinitionRefusal::kIncomplete, u"Text 11"),
            u"Uninstall Error: The Uninstall definition file for the program is missing some of "
            u"the information needed to uninstall it.  Uninstall aborted.");
  // kUnreadable is shown only when the second argument is false, and the other refusals are shown
  // either way.
  EXPECT_TRUE(IsDefinitionRefusalShown(DefinitionRefusal::kUnreadable, false));
  EXPECT_FALSE(IsDefinitionRefusalShown(DefinitionRefusal::kUnreadable, true));
  EXPECT_TRUE(IsDefinitionRefusalShown(DefinitionRefusal::kSectionsMissing, true));
  EXPECT_TRUE(IsDefinitionRefusalShown(DefinitionRefusal::kIncomplete, true));
}

// The reader's stages 2 to 4 in a process on the simulated machine.
class DefinitionStages : public ::testing::Test {
 protected:
  // Runs the stages over `lines` in a fresh process; the process's exit code, or nullopt when
  // the stages returned.
  std::optional<std::uint32_t> Run(const std::vector<std::u16string>& lines) {
    // Each Run makes a new process and a new RunContext, so nothing carries over from an earlier
    // Run in the same test. RebootState starts at 2 so that a reset to 0 can be seen.
    process_ = &machine_.CreateProcess(u"C:\\Temp\\qozun.exe", u"qozun.exe");
    run_ = std::make_unique<RunContext>(process_->port());
    run_->RebootState = 2;
    return process_->Run([&](Port&) {
      // Inside the lambda, a failed ASSERT returns only from the lambda, which stops the stages
      // from running on partly added lines.
      for (const auto& line : lines)
        ASSERT_TRUE(AddDefinitionFileLine(run_->definitionReading, run_->definition, line));
      FindDefinitionSections(*run_);
      ParseDefinition(*run_);
      FreeDefinitionLines(*run_);
    });
  }

  sim::SimMachine machine_;
  sim::SimProcess* process_ = nullptr;
  std::unique_ptr<RunContext> run_;
};

// When the definition is accepted, the stages return with no exit code. RebootState goes back to
// 0, the definition lines are freed and no caption is set.
TEST_F(DefinitionStages, AnAcceptedDefinitionResetsTheRebootStateAndReleasesTheLines) {
  DefinitionBuilder builder;
  builder.Info(u"NAME:Sample").Misc(u"UNINSTDIAG:fontxp lang").File(kFile);
  EXPECT_EQ(Run(builder.Lines()), std::nullopt);
  EXPECT_EQ(run_->definition.ProgramName, u"Sample");
  EXPECT_EQ(run_->definition.UninstallDiagFlags, u"fontxp lang");
  EXPECT_EQ(run_->RebootState, 0);
  EXPECT_TRUE(run_->definitionReading.DefinitionLines.empty());
  EXPECT_TRUE(run_->question.TheCaptionLine.empty());
}

TEST_F(DefinitionStages, RefusalsEndTheRunWithExitCodeZero) {
  // A refusal ends the process with exit code 0 and puts the matching message into TheCaptionLine.
  EXPECT_EQ(Run({u"<UNINSTALLFILES>", kFile}), 0u);
  EXPECT_EQ(run_->question.TheCaptionLine, kSectionsMissingMessage);
  EXPECT_FALSE(process_->running());

  DefinitionBuilder incomplete;
  incomplete.Info(u"NAME:Sample");
  EXPECT_EQ(Run(incomplete.Lines()), 0u);
  EXPECT_EQ(run_->question.TheCaptionLine, kIncompleteDefinitionMessage);
}

TEST_F(DefinitionStages, TheClosingPageIsDrawnFromTheMachinesRandomNumbers) {
  // With a chance of 1 in 2, a fixed seed keeps the page in some runs and not in others, and
  // the same seed decides the same way again.
  DefinitionBuilder builder;
  builder.Misc(u"OPENURLUNINSTALL:https://example.com/<RANDOM>2").File(kFile);
  std::vector<bool> kept;
  // Sixteen seeds are run once to record whether the URL was kept. A 1 in 2 draw makes at least
  // one kept and one dropped result likely, and the checks below require both.
  for (std::uint64_t seed = 1; seed <= 16; ++seed) {
    machine_.SeedRandom(seed);
    ASSERT_EQ(Run(builder.Lines()), std::nullopt);
    kept.push_back(!run_->definition.OpenUrlOnUninstall.empty());
  }
  EXPECT_NE(std::count(kept.begin(), kept.end(), true), 0);
  EXPECT_NE(std::count(kept.begin(), kept.end(), false), 0);
  // Replaying the same seeds must give the same decision for each one, which shows the draw comes
  // from the machine's seeded random numbers.
  for (std::uint64_t seed = 1; seed <= 16; ++seed) {
    machine_.SeedRandom(seed);
    ASSERT_EQ(Run(builder.Lines()), std::nullopt);
    EXPECT_EQ(!run_->definition.OpenUrlOnUninstall.empty(), kept[seed - 1]);
  }
  // Without random numbers the page stays.
  machine_.Faults().Fail(sim::SimCall::RtlGenRandom, winerr::kProcNotFound,
                         sim::SimFaults::kAlways);
  ASSERT_EQ(Run(builder.Lines()), std::nullopt);
  EXPECT_EQ(run_->definition.OpenUrlOnUninstall, u"https://example.com/");
}

}  // namespace
}  // namespace qoz
