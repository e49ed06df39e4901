// The definition's programs run as the first step of the uninstall: in file order, waited for
// or not, another uninstaller of the platform through this uninstaller's temporary copy, and
// programs meant for the logged-on user started as that user.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Text.h"
#include "platform/sim/SimMachine.h"
#include "platform/sim/SimProcess.h"
#include "processes/RunDefinitionPrograms.h"
#include "processes/StartAsLoggedOnUser.h"
#include "tests/support/Bed.h"

namespace qoz {
namespace {

using sim::SimFileSystem;
using sim::SimProcess;
using sim::SimProgram;

constexpr char16_t kTemp[] = u"C:\\Users\\User\\AppData\\Local\\Temp";
// The working copy runs from a folder of its own under the temporary folder.
constexpr char16_t kCopyFolder[] = u"C:\\Users\\User\\AppData\\Local\\Temp\\qozun-0123456789abcdef";

struct ProgramsBed : testing::ProcessBed {
  ProgramsBed()
      : ProcessBed(sim::WindowsRelease::k10, true, std::u16string(kCopyFolder) + u"\\qozun.exe") {
    machine.Files().PutExecutable(process.imagePath, 1, 0);
    run.folders.TempFolder = kTemp;
    run.own.OwnFolder = kCopyFolder;
    run.own.OwnBaseName = u"qozun";
    machine.Files().PutExecutable(u"C:\\App\\tool.exe", 1, 0, SimFileSystem::kSubsystemWindowsGui);
    machine.Files().PutExecutable(u"C:\\App\\console.exe", 1, 0,
                                  SimFileSystem::kSubsystemWindowsCui);
  }

  void Item(const std::u16string& line, bool wait = true, bool asUser = false) {
    run.definition.RunProgramItems.push_back({line, wait, asUser});
  }
  void Script(const std::u16string& image, std::uint32_t exitCode, std::uint64_t runMs) {
    machine.ScriptProgram(image, exitCode, runMs);
  }
};

TEST(RunDefinitionPrograms, AnotherUninstallerRunsThroughTheOwnTemporaryCopy) {
  const std::u16string copy = u"\"" + std::u16string(kCopyFolder) + u"\\qozun.exe\"";
  const std::pair<const char16_t*, std::u16string> cases[] = {
      {u"C:\\Prog\\qozun.exe C:\\Prog\\qozun.dat /AUTO",
       copy + u" C:\\Prog\\qozun.dat /AUTO /PP /RUNFROMUN"},
      {u"c:\\prog\\QozUn.EXE", copy + u" /PP /RUNFROMUN"},
      // The quote after the program's name is dropped by the splitter.
      {u"\"C:\\Program Files\\Prog\\qozun.exe\" \"C:\\Program Files\\Prog\\qozun.dat\"",
       copy + u" \"C:\\Program Files\\Prog\\qozun.dat\" /PP /RUNFROMUN"},
      // Without ".exe": the arguments the splitter finds follow the copy.
      {u"\"C:\\Prog\\qozun\" C:\\Prog\\qozun.dat /SILENT",
       copy + u" C:\\Prog\\qozun.dat /SILENT /PP /RUNFROMUN"},
  };
  for (const auto& [line, expected] : cases) {
    SCOPED_TRACE(ToUtf8(line));
    ProgramsBed bed;
    bed.Item(line);
    RunDefinitionPrograms(bed.run);
    const auto started = bed.Started();
    ASSERT_EQ(started.size(), 1u);
    EXPECT_TRUE(EqualsIgnoringCase(started[0]->imagePath, bed.process.imagePath));
    EXPECT_EQ(ToUtf8(started[0]->commandLine), ToUtf8(expected));
  }
}

TEST(RunDefinitionPrograms, OnlyAnUninstallerProgramRunsThroughTheCopy) {
  // "qozun" in an argument does not make the program an uninstaller.
  ProgramsBed bed;
  bed.machine.Files().PutExecutable(u"C:\\Tools\\clean.exe", 1, 0);
  bed.Item(u"C:\\Tools\\clean.exe /log C:\\App\\qozun.log");
  RunDefinitionPrograms(bed.run);
  ASSERT_EQ(bed.Started().size(), 1u);
  EXPECT_EQ(bed.Started()[0]->imagePath, u"C:\\Tools\\clean.exe");
  EXPECT_TRUE(Contains(bed.Started()[0]->commandLine, u"/log C:\\App\\qozun.log"));

  // The copy starts from its folder under a temporary folder with blanks and dots in its path.
  ProgramsBed other;
  const std::u16string temp = u"C:\\Users\\J. Doe\\AppData\\Local\\Temp\\qozun-0a";
  other.run.own.OwnFolder = temp;
  other.machine.Files().PutExecutable(temp + u"\\qozun.exe", 1, 0);
  other.Item(u"C:\\Prog\\qozun.exe C:\\Prog\\qozun.dat /AUTO");
  RunDefinitionPrograms(other.run);
  ASSERT_EQ(other.Started().size(), 1u);
  EXPECT_EQ(other.Started()[0]->imagePath, temp + u"\\qozun.exe");
  EXPECT_TRUE(
      Contains(other.Started()[0]->commandLine, u" C:\\Prog\\qozun.dat /AUTO /PP /RUNFROMUN"));
}

TEST(RunDefinitionPrograms, ItemsRunInOrderWaitedForUnlessNoWait) {
  ProgramsBed bed;
  bed.machine.Files().PutExecutable(u"C:\\App\\second.exe", 1, 0);
  bed.Script(u"C:\\App\\tool.exe", 0, 60'000);
  bed.Script(u"C:\\App\\second.exe", 3010, 2'000);
  bed.Item(u"C:\\App\\tool.exe /background", false);
  bed.Item(u"C:\\App\\missing.exe");  // cannot be started: passed over
  bed.Item(u"C:\\App\\second.exe");
  RunDefinitionPrograms(bed.run);

  const auto started = bed.Started();
  ASSERT_EQ(started.size(), 2u);
  EXPECT_TRUE(Contains(started[0]->commandLine, u"tool.exe\" /background"));
  EXPECT_TRUE(started[0]->running());   // left running
  EXPECT_FALSE(started[1]->running());  // waited for
  EXPECT_TRUE(bed.run.launcher.ProgramStartedNoWait);
  EXPECT_EQ(bed.run.launcher.LastExitCode, 3010u);
  EXPECT_EQ(bed.run.RebootState, 1);

  // The flag describes the last run of the step only.
  bed.run.definition.RunProgramItems = {{u"C:\\App\\second.exe", true, false}};
  RunDefinitionPrograms(bed.run);
  EXPECT_FALSE(bed.run.launcher.ProgramStartedNoWait);
  bed.run.definition.RunProgramItems.clear();
  bed.run.launcher.ProgramStartedNoWait = true;
  RunDefinitionPrograms(bed.run);
  EXPECT_FALSE(bed.run.launcher.ProgramStartedNoWait);
}

// A standard user at the console, and the uninstaller elevated under the administrator "User"
// with the user's token in hand.
struct UserBed : ProgramsBed {
  std::u16string alice = machine.AddUser(u"Alice", false);
  UserBed() {
    machine.Files().MakeFolders(u"C:\\Users\\Alice");
    run.loggedOnUser.LoggedOnUserToken = machine.GiveUserToken(process, alice);
    run.loggedOnUser.ActForLoggedOnUser = true;
  }
};

TEST(RunDefinitionPrograms, LoggedOnUserItemsRunAsThatUser) {
  struct Case {
    const char16_t* line;
    std::optional<int> show;
  };
  const Case cases[] = {
      {u"C:\\App\\console.exe /user", port::kSwHide},  // a console program runs hidden
      {u"C:\\App\\tool.exe /user", std::nullopt},      // a windowed one as it likes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.line));
    UserBed bed;
    bed.Script(u"C:\\App\\console.exe", 3010, 3000);
    bed.Script(u"C:\\App\\tool.exe", 3010, 3000);
    bed.Item(c.line, true, true);
    bed.run.launcher.LastExitCode = 12;
    RunDefinitionPrograms(bed.run);
    const auto started = bed.Started();
    ASSERT_EQ(started.size(), 1u);
    const SimProcess& program = *started[0];
    EXPECT_EQ(program.userSid, bed.alice);
    EXPECT_EQ(program.environment.at(u"USERNAME").second, u"Alice");
    EXPECT_EQ(program.environment.at(u"TEMP").second, u"C:\\Users\\Alice\\AppData\\Local\\Temp");
    EXPECT_EQ(ToUtf8(program.commandLine), ToUtf8(c.line));
    EXPECT_EQ(program.currentDirectory, u"C:\\App");
    EXPECT_EQ(program.startupShowWindow, c.show);
    // Waited for, but its exit code touches neither LastExitCode nor the restart.
    EXPECT_FALSE(program.running());
    EXPECT_EQ(bed.run.launcher.LastExitCode, 12u);
    EXPECT_EQ(bed.run.RebootState, 0);
    EXPECT_EQ(bed.process.HandleCount(), 1u);  // only the user's token
  }
}

TEST(RunDefinitionPrograms, LoggedOnUserItemsRunAsTheUninstallerWhenNotActingForTheUser) {
  UserBed bed;
  bed.run.loggedOnUser.ActForLoggedOnUser = false;
  bed.Item(u"C:\\App\\tool.exe", true, true);
  RunDefinitionPrograms(bed.run);
  const auto started = bed.Started();
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0]->userSid, bed.process.userSid);
  EXPECT_EQ(ToUtf8(started[0]->commandLine), ToUtf8(u"\"C:\\App\\tool.exe\""));
}

TEST(StartAsLoggedOnUser, AProgramPathWithBlanksIsQuotedSoNoOtherProgramRuns) {
  UserBed bed;
  const std::u16string versioned = u"C:\\Program Files\\App v1.2 (x64)\\tool.exe";
  bed.machine.Files().PutExecutable(u"C:\\Program Files\\App\\tool.exe", 1, 0);
  bed.machine.Files().PutExecutable(versioned, 1, 0);
  bed.machine.Files().PutExecutable(u"C:\\Tools\\cleanup.exe", 1, 0);
  bed.machine.Files().PutExecutable(u"C:\\Program.exe", 1, 0);
  struct Case {
    std::u16string line;
    std::u16string expected;
    std::u16string image;
  };
  const Case cases[] = {
      {u"C:\\Program Files\\App\\tool.exe /user \"a b\"",
       u"\"C:\\Program Files\\App\\tool.exe\" /user \"a b\"", u"C:\\Program Files\\App\\tool.exe"},
      {u"\"C:\\Program Files\\App\\tool.exe\" /user", u"\"C:\\Program Files\\App\\tool.exe\" /user",
       u"C:\\Program Files\\App\\tool.exe"},
      {u"C:\\App\\tool.exe /user", u"C:\\App\\tool.exe /user", u"C:\\App\\tool.exe"},
      // A dot in a folder name misleads the splitter; the disk tells where the program ends.
      {versioned + u" /s", u"\"" + versioned + u"\" /s", versioned},
      // A name without ".exe" is left to Windows' own search.
      {u"C:\\Tools\\cleanup /s", u"C:\\Tools\\cleanup /s", u"C:\\Tools\\cleanup.exe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.line));
    const std::size_t before = bed.Started().size();
    ASSERT_TRUE(StartAsLoggedOnUser(bed.run, c.line, u"", false, true));
    const auto started = bed.Started();
    ASSERT_EQ(started.size(), before + 1);
    EXPECT_TRUE(EqualsIgnoringCase(started.back()->imagePath, c.image));
    EXPECT_EQ(ToUtf8(started.back()->commandLine), ToUtf8(c.expected));
  }
}

TEST(StartAsLoggedOnUser, NoWaitFailuresAndAGivenFolder) {
  UserBed bed;
  bed.Script(u"C:\\App\\tool.exe", 0, 10'000);
  bed.machine.Files().MakeFolders(u"C:\\Work");
  EXPECT_TRUE(StartAsLoggedOnUser(bed.run, u"C:\\App\\tool.exe", u"C:\\Work", false, false));
  ASSERT_EQ(bed.Started().size(), 1u);
  EXPECT_TRUE(bed.Started()[0]->running());
  EXPECT_EQ(bed.Started()[0]->currentDirectory, u"C:\\Work");
  EXPECT_EQ(bed.process.pumpRounds, 0u);

  EXPECT_FALSE(StartAsLoggedOnUser(bed.run, u"C:\\App\\missing.exe", u"", false, true));
  bed.machine.Faults().Fail(sim::SimCall::CreateProcessWithTokenW, winerr::kAccessDenied);
  EXPECT_FALSE(StartAsLoggedOnUser(bed.run, u"C:\\App\\tool.exe", u"", false, true));
  bed.run.loggedOnUser.LoggedOnUserToken = 0;
  EXPECT_FALSE(StartAsLoggedOnUser(bed.run, u"C:\\App\\tool.exe", u"", false, true));
  EXPECT_EQ(bed.Started().size(), 1u);
}

}  // namespace
}  // namespace qoz
