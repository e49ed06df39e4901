// The copying run end to end on the simulated machine: an ordinary start of the installed
// qozun.exe copies it into a new folder under the temporary folder and starts the copy with the
// definition's path and " /PP"; the copy runs qozun's Main in a process of its own.
#include <gtest/gtest.h>

#include "base/Text.h"
#include "tests/support/Bed.h"
#include "tests/support/SimRun.h"
#include "uninstall/TemporaryCopyFolder.h"

namespace qoz {
namespace {

using sim::SimDialogAction;
using sim::SimProcess;
using sim::WindowsRelease;
using testing::Bed;
using testing::DefinitionBuilder;

constexpr char16_t kProgram[] = u"C:\\Program Files\\Sample\\sample.exe";
constexpr char16_t kTemp[] = u"C:\\Users\\User\\AppData\\Local\\Temp";

struct CopyBed : Bed {
  explicit CopyBed(WindowsRelease release = WindowsRelease::k10, bool is64Bit = true)
      : Bed(release, is64Bit) {
    InstallFile(kProgram);
    machine.SeedRandom(7);
  }
  CopyBed& Define(std::initializer_list<const char16_t*> info = {}) {
    DefinitionBuilder definition;
    definition.Info(u"NAME:Sample").File(kProgram);
    for (const char16_t* line : info) definition.Info(line);
    Bed::Define(definition);
    return *this;
  }
  // The processes the last run started, in order.
  std::vector<SimProcess*> Copies() { return machine.StartedBy(LastRun().process().pid()); }
  // The folders under the temporary folder.
  std::vector<std::u16string> TempFolders() {
    std::vector<std::u16string> folders;
    for (const auto& [name, node] : machine.Files().Find(kTemp)->children)
      if (node->isFolder) folders.push_back(name);
    return folders;
  }
};

TEST(TemporaryCopy, StartedWithoutArgumentsTheCopyGetsTheDefinitionBeside) {
  CopyBed bed;
  bed.Define();
  bed.machine.User().ActOnDialog(SimDialogAction::Click(u"No"));
  const testing::Outcome outcome = bed.Run(u"");
  EXPECT_EQ(outcome.exitCode, 0u);

  const auto copies = bed.Copies();
  ASSERT_EQ(copies.size(), 1u);
  SimProcess& copy = *copies[0];
  const std::u16string folder = copy.imagePath.substr(0, copy.imagePath.rfind(u'\\'));
  EXPECT_TRUE(IsTemporaryCopyFolder(folder, kTemp)) << ToUtf8(copy.imagePath);
  EXPECT_EQ(copy.imagePath, folder + u"\\qozun.exe");
  const RunContext* working = testing::QozunRunOf(copy);
  ASSERT_NE(working, nullptr);
  // The definition beside, a blank, the (empty) arguments, then " /PP".
  EXPECT_EQ(working->CommandArguments, bed.DefinitionPath() + u"  /PP");
  EXPECT_EQ(copy.currentDirectory, kTemp);
  EXPECT_EQ(copy.exitCode(), 0u);
  // The copy asked the question; the first process showed nothing.
  ASSERT_EQ(outcome.shown.size(), 1u);
  EXPECT_EQ(outcome.shown[0].pid, copy.pid());
  EXPECT_EQ(outcome.shown[0].dialog.layout.name, u"UninstQuestion");
  // The installation is as it was; the copy and its folder go at the restart.
  bed.machine.Restart();
  EXPECT_TRUE(bed.machine.Files().FileExists(kProgram));
  EXPECT_TRUE(bed.machine.Files().FileExists(bed.UninstallerPath()));
  EXPECT_EQ(bed.machine.Files().Find(folder), nullptr);
}

// A start that cannot name a definition, or names one that cannot be read, copies nothing and
// starts nothing; the installed executable is not scheduled for deletion.
TEST(TemporaryCopy, NoCopyWithoutADefinition) {
  struct Case {
    const char* name;
    bool definitionBeside;
    std::u16string arguments;
    std::u16string title;
  };
  const Case cases[] = {
      {"no arguments, no definition beside", false, u"", u"QOZ Setup v1.0 Uninstall Module"},
      {"a path without the name, definition beside", true, u"C:\\Data\\other.txt", u"Notice"},
      {"an unreadable path", false, u"C:\\Nowhere\\qozun.dat", u"Notice"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CopyBed bed;
    if (c.definitionBeside) bed.Define();
    const testing::Outcome outcome = bed.Run(c.arguments);
    EXPECT_EQ(outcome.exitCode, 0u);
    EXPECT_TRUE(bed.Copies().empty());
    EXPECT_TRUE(bed.TempFolders().empty());
    ASSERT_EQ(outcome.shown.size(), 1u);
    EXPECT_EQ(outcome.shown[0].dialog.layout.caption, c.title);
    bed.machine.Restart();
    EXPECT_TRUE(bed.machine.Files().FileExists(bed.UninstallerPath()));
  }
}

// A copy that an earlier version left directly in the temporary folder is deleted. A folder of
// the name drawn that exists already (somebody made it in advance) is never used: another name
// is drawn. Without a folder of its own the run copies nothing and ends quietly.
TEST(TemporaryCopy, LeftOversAndFoldersThatExistAlready) {
  {
    CopyBed bed;
    bed.Define();
    const std::u16string leftOver = std::u16string(kTemp) + u"\\qozun.exe";
    bed.machine.Files().PutText(leftOver, "left over");
    bed.machine.Faults().Fail(sim::SimCall::CreateDirectoryW, winerr::kAlreadyExists, 1);
    bed.machine.User().ActOnDialog(SimDialogAction::Click(u"No"));
    EXPECT_EQ(bed.Run(u"").exitCode, 0u);
    EXPECT_FALSE(bed.machine.Files().FileExists(leftOver));
    ASSERT_EQ(bed.Copies().size(), 1u);
    EXPECT_EQ(bed.TempFolders().size(), 1u);
  }
  for (const auto call : {sim::SimCall::CreateDirectoryW, sim::SimCall::RtlGenRandom}) {
    SCOPED_TRACE(sim::SimCallName(call));
    CopyBed bed;
    bed.Define();
    bed.machine.Faults().Fail(call, winerr::kAccessDenied, sim::SimFaults::kAlways);
    const testing::Outcome outcome = bed.Run(u"");
    EXPECT_EQ(outcome.exitCode, 0u);
    EXPECT_TRUE(bed.Copies().empty());
    EXPECT_TRUE(outcome.shown.empty());
    EXPECT_TRUE(bed.TempFolders().empty());
  }
}

// A definition that asks for an administrator, started by one whose rights are not in effect:
// the copy goes through the elevation prompt and the first process waits for it. An automatic
// run waits in any case and ends with the copy's exit code.
TEST(TemporaryCopy, ElevationAndWaiting) {
  struct Case {
    const char* name;
    WindowsRelease release;
    bool adminRequired;
    bool elevated;  // the first process has the rights in effect
    std::u16string switches;
    int prompt;  // 0 no prompt expected, 1 accepted, -1 declined
    bool waits;
    std::uint32_t exitCode;
  };
  const Case cases[] = {
      {"filtered administrator, interactive: prompt, wait, 0", WindowsRelease::k10, true, false,
       u"", 1, true, 0},
      {"filtered administrator, silent: prompt, the copy's code", WindowsRelease::k10, true, false,
       u" /SILENT", 1, true, 0},
      {"prompt declined, silent: nothing removed, 2", WindowsRelease::k10, true, false, u" /SILENT",
       -1, true, 2},
      {"prompt declined, interactive: 0", WindowsRelease::k10, true, false, u"", -1, true, 0},
      {"elevated administrator, automatic: no prompt, waits", WindowsRelease::k10, true, true,
       u" /AUTO", 0, true, 0},
      {"no administrator asked, interactive: no prompt, no wait", WindowsRelease::k10, false, false,
       u"", 0, false, 0},
      {"Windows XP, interactive: no prompt", WindowsRelease::kXp, true, true, u"", 0, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CopyBed bed(c.release, c.release >= WindowsRelease::kVista);
    if (c.adminRequired)
      bed.Define({u"ADMINREQ:1"});
    else
      bed.Define();
    bed.machine.startElevated = c.elevated;
    if (c.prompt != 0) bed.machine.User().AnswerElevation(c.prompt > 0);
    const bool copyRuns = c.prompt >= 0;
    if (copyRuns && c.switches.empty())
      bed.machine.User().ActOnDialog(SimDialogAction::Click(u"No"));

    const testing::Outcome outcome = bed.Run(bed.DefinitionPath() + c.switches);
    EXPECT_EQ(outcome.exitCode, c.exitCode);
    EXPECT_TRUE(bed.machine.User().Unused().empty());
    EXPECT_EQ(bed.machine.User().ElevationPrompts().size(), c.prompt != 0 ? 1u : 0u);
    const auto copies = bed.Copies();
    ASSERT_EQ(copies.size(), copyRuns ? 1u : 0u);
    if (!copyRuns) continue;
    EXPECT_EQ(copies[0]->elevated, c.elevated || c.prompt > 0);
    EXPECT_EQ(copies[0]->exitCode(), 0u);
    // The copy spares the first process, which runs the installed qozun.exe (and may wait).
    const RunContext* working = testing::QozunRunOf(*copies[0]);
    ASSERT_NE(working, nullptr);
    EXPECT_EQ(working->processes.SparedProcessId, bed.LastRun().process().pid());
    EXPECT_EQ(bed.LastRun().process().running(), false);
    EXPECT_EQ(copies[0]->exitCode().has_value(), true) << (c.waits ? "waited for" : "");
  }
}

// The copy of an automatic run refuses (a 64-bit installation on 32-bit Windows): the first
// process, which a deployment tool waits for, ends with the copy's 2, not with 0.
TEST(TemporaryCopy, AnAutomaticRunReportsTheCopysExitCode) {
  CopyBed bed(WindowsRelease::k10, false);
  bed.Define({u"64BITMODE:1"});
  const testing::Outcome outcome = bed.Run(bed.DefinitionPath() + u" /VERYSILENT");
  EXPECT_EQ(outcome.exitCode, 2u);
  ASSERT_EQ(bed.Copies().size(), 1u);
  EXPECT_EQ(bed.Copies()[0]->exitCode(), 2u);
  // The copy ended at the refusal, and goes at the restart with its folder all the same.
  bed.machine.Restart();
  EXPECT_TRUE(bed.TempFolders().empty());
}

// The next run removes the copies earlier runs left: a folder of a copy's name that holds one
// program, not running. A copy still running stays, and so does a folder of that name that holds
// anything else.
TEST(TemporaryCopy, TheNextRunRemovesEarlierCopies) {
  CopyBed bed;
  bed.Define();
  const std::u16string temp = kTemp;
  const std::u16string left = temp + u"\\qozun-0123456789abcdef";
  const std::u16string running = temp + u"\\qozun-fedcba9876543210";
  const std::u16string other = temp + u"\\qozun-1111111111111111";
  bed.machine.Files().PutText(left + u"\\qozun.exe", "MZ an earlier copy");
  bed.machine.Files().PutText(running + u"\\qozun.exe", "MZ a copy at work");
  bed.machine.CreateProcess(running + u"\\qozun.exe", u"qozun.exe");
  bed.machine.Files().PutText(other + u"\\qozun.exe", "MZ");
  bed.machine.Files().PutText(other + u"\\notes.txt", "someone's notes");
  bed.machine.User().ActOnDialog(SimDialogAction::Click(u"No"));
  EXPECT_EQ(bed.Run(u"").exitCode, 0u);
  EXPECT_EQ(bed.machine.Files().Find(left), nullptr);
  EXPECT_TRUE(bed.machine.Files().FileExists(running + u"\\qozun.exe"));
  EXPECT_TRUE(bed.machine.Files().FileExists(other + u"\\qozun.exe"));
  EXPECT_TRUE(bed.machine.Files().FileExists(other + u"\\notes.txt"));
}

// Only a folder the copying run could have made, directly under the temporary folder, counts as
// the copy's own folder (it is deleted at the restart after the copy).
TEST(TemporaryCopy, OnlyItsOwnFolderCounts) {
  const std::u16string temp = kTemp;
  struct Case {
    std::u16string folder;
    bool counts;
  };
  const Case cases[] = {
      {temp + u"\\qozun-0123456789abcdef", true},
      {temp + u"\\QOZUN-0123456789ABCDEF", true},
      {u"c:\\users\\user\\appdata\\local\\temp\\qozun-0123456789abcdef", true},
      {temp, false},
      {temp + u"\\qozun-0123456789abcde", false},
      {temp + u"\\qozun-0123456789abcdefa", false},
      {temp + u"\\qozun-0123456789abcdeg", false},
      {temp + u"\\x\\qozun-0123456789abcdef", false},
      {u"C:\\Program Files\\qozun-0123456789abcdef", false},
      {temp + u"Other\\qozun-0123456789abcdef", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsTemporaryCopyFolder(c.folder, temp), c.counts) << ToUtf8(c.folder);
  EXPECT_FALSE(IsTemporaryCopyFolder(temp + u"\\qozun-0123456789abcdef", u""));

  sim::SimMachine machine;
  sim::SimProcess& process = machine.CreateProcess(u"C:\\x.exe", u"x");
  const auto name = DrawTemporaryCopyFolderName(process.port().system);
  ASSERT_TRUE(name.has_value());
  EXPECT_TRUE(IsTemporaryCopyFolder(temp + u"\\" + *name, temp));
  EXPECT_NE(DrawTemporaryCopyFolderName(process.port().system), name);
}

}  // namespace
}  // namespace qoz
