// A setup package marked "*MS-SFX-SILENT*": unpacked into a fresh folder of the temporary
// folder, its setup run silently with the generated config.xml, the folder deleted afterwards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Text.h"
#include "platform/sim/SimMachine.h"
#include "platform/sim/SimProcess.h"
#include "processes/RunProgram.h"
#include "tests/support/Bed.h"

namespace qoz {
namespace {

using sim::SimProcess;
using sim::SimProgram;

constexpr char16_t kTemp[] = u"C:\\Users\\User\\AppData\\Local\\Temp";
constexpr char16_t kPackage[] = u"C:\\Downloads\\pkg.exe";

constexpr char kExpectedConfig[] =
    "<Configuration Product=\"*\">\r\n"
    "<Display Level=\"none\" CompletionNotice=\"no\" SuppressModal=\"yes\" AcceptEula=\"yes\" "
    "/>\r\n"
    "<Setting Id=\"SETUP_REBOOT\" Value=\"NEVER\" />\r\n"
    "</Configuration>\r\n";

struct PackageBed : testing::ProcessBed {
  bool unpackSetup = true;  // the package leaves a setup.exe
  // What the setup saw while it ran.
  std::vector<std::u16string> setupLines;
  std::u16string setupFolder;
  std::string configSeen;

  PackageBed()
      : ProcessBed(sim::WindowsRelease::k10, true, std::u16string(kTemp) + u"\\qozun.exe") {
    machine.Files().PutExecutable(kPackage, 1, 0);
    SimProgram package;
    package.onStart = [this](SimProcess& process) {
      // /extract:"<folder>" makes the folder and unpacks setup.exe into it.
      const std::u16string& line = process.commandLine;
      const std::size_t from = line.find(u"/extract:\"") + 10;
      const std::u16string folder = line.substr(from, line.find(u'"', from) - from);
      machine.Files().MakeFolders(folder);
      machine.Files().PutText(folder + u"\\setup.xml", "<x/>");
      if (unpackSetup) {
        machine.Files().PutExecutable(folder + u"\\setup.exe", 1, 0);
        SimProgram setup;
        setup.exitCode = 3010;
        setup.runMs = 4000;
        setup.onStart = [this, folder](SimProcess& started) {
          setupLines.push_back(started.commandLine);
          setupFolder = started.currentDirectory;
          configSeen = machine.Files().Text(folder + u"\\config.xml");
        };
        machine.ScriptProgram(folder + u"\\setup.exe", setup);
      }
    };
    package.runMs = 2000;
    machine.ScriptProgram(kPackage, package);
  }

  std::u16string temp = kTemp;
  std::u16string Folder(int n) { return temp + u"\\QOZTFT1-" + FromUtf8(std::to_string(n)); }
  // The uninstaller's temporary folder becomes `folder`.
  void UseTemp(const std::u16string& folder) {
    temp = folder;
    machine.Files().MakeFolders(folder);
    process.environment[u"TEMP"] = {u"TEMP", folder};
    process.environment[u"TMP"] = {u"TMP", folder};
  }
};

TEST(SilentPackage, UnpacksIntoTheNextFreeFolderRunsSetupAndDeletesTheFolder) {
  PackageBed bed;
  bed.machine.Files().MakeFolders(bed.Folder(1));
  bed.machine.Files().MakeFolders(bed.Folder(2));
  ASSERT_TRUE(RunProgram(bed.run, std::u16string(kPackage) + u" *ms-sfx-silent*", u"", u"", true,
                         kWindowStateAutomatic, false, kLaunchShellExecuteEx, 0));

  const auto started = bed.Started();
  ASSERT_EQ(started.size(), 2u);
  // The package is unpacked hidden, by CreateProcessW.
  EXPECT_EQ(
      ToUtf8(started[0]->commandLine),
      ToUtf8(u"\"" + std::u16string(kPackage) + u"\" /extract:\"" + bed.Folder(3) + u"\" /quiet"));
  EXPECT_EQ(started[0]->startupShowWindow, port::kSwHide);
  // Its setup runs from the folder with the configuration, which is ANSI without a mark.
  ASSERT_EQ(bed.setupLines.size(), 1u);
  EXPECT_EQ(ToUtf8(bed.setupLines[0]),
            ToUtf8(u"\"" + bed.Folder(3) + u"\\setup.exe\" /config config.xml"));
  EXPECT_EQ(bed.setupFolder, bed.Folder(3));
  EXPECT_EQ(bed.configSeen, kExpectedConfig);
  // The setup was waited for: its exit code counts, and 3010 asks for a restart.
  EXPECT_EQ(bed.run.launcher.LastExitCode, 3010u);
  EXPECT_EQ(bed.run.RebootState, 1);
  EXPECT_FALSE(bed.machine.Files().FolderExists(bed.Folder(3)));
  EXPECT_TRUE(bed.machine.Files().FolderExists(bed.Folder(1)));
  EXPECT_TRUE(bed.machine.Files().FolderExists(bed.Folder(2)));
  EXPECT_EQ(bed.process.HandleCount(), 0u);
}

TEST(SilentPackage, MarkerInTheParametersTakesTheWholeCommandLineAsThePackage) {
  PackageBed bed;
  ASSERT_TRUE(RunProgram(bed.run, kPackage, u"/x *MS-SFX-SILENT*", u"", true, port::kSwHide, false,
                         kLaunchCreateProcess, 0));
  ASSERT_EQ(bed.setupLines.size(), 1u);
  EXPECT_EQ(
      ToUtf8(bed.Started()[0]->commandLine),
      ToUtf8(u"\"" + std::u16string(kPackage) + u"\" /extract:\"" + bed.Folder(1) + u"\" /quiet"));
  EXPECT_FALSE(bed.machine.Files().FolderExists(bed.Folder(1)));
}

TEST(SilentPackage, FailuresDeleteTheFolderAndStartNoSetup) {
  struct Case {
    const char* what;
    bool packageThere;
    bool unpackSetup;
    bool configWritable;
  };
  const Case cases[] = {
      {"package missing", false, true, true},
      {"no setup.exe unpacked", true, false, true},
      {"config.xml cannot be written", true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PackageBed bed;
    bed.unpackSetup = c.unpackSetup;
    if (!c.packageThere) {
      ASSERT_TRUE(bed.process.port().files.DeleteFileW(kPackage).ok());
    }
    // The file's creation is refused (its first open is the deletion of an earlier
    // config.xml, which is not there).
    if (!c.configWritable)
      bed.machine.Faults().Fail(sim::SimCall::CreateFileW, winerr::kAccessDenied, 2);
    bed.run.launcher.LastExitCode = 5;
    EXPECT_FALSE(RunProgram(bed.run, std::u16string(kPackage) + u" *MS-SFX-SILENT*", u"", u"", true,
                            kWindowStateAutomatic, false, kLaunchShellExecuteEx, 0));
    bed.machine.Faults().Clear(sim::SimCall::CreateFileW);
    EXPECT_TRUE(bed.setupLines.empty());
    EXPECT_FALSE(bed.machine.Files().FolderExists(bed.Folder(1)));
    EXPECT_EQ(bed.run.RebootState, 0);
  }
}

TEST(SilentPackage, WithoutWaitTheMarkerIsPassedOnUnchanged) {
  PackageBed bed;
  ASSERT_TRUE(RunProgram(bed.run, std::u16string(kPackage) + u" *MS-SFX-SILENT*", u"", u"", false,
                         kWindowStateAutomatic, false, kLaunchShellExecuteEx, 0));
  const auto started = bed.Started();
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(ToUtf8(started[0]->commandLine),
            ToUtf8(u"\"" + std::u16string(kPackage) + u"\" *MS-SFX-SILENT*"));
  EXPECT_FALSE(bed.machine.Files().FolderExists(bed.Folder(1)));
}

TEST(SilentPackage, AFolderThatExistsIsNeverUsedNorDeleted) {
  // The first folder is a junction to another place, the second one was planted by someone
  // else: the package goes into a third folder, made for it, and only that one goes.
  PackageBed bed;
  bed.machine.Files().PutText(u"C:\\Victim\\keep.txt", "victim");
  bed.machine.Files().AddJunction(bed.Folder(1), u"C:\\Victim");
  bed.machine.Files().PutText(bed.Folder(2) + u"\\planted.txt", "planted");
  const sim::SimSnapshot before = bed.machine.Snapshot();
  ASSERT_TRUE(RunProgram(bed.run, std::u16string(kPackage) + u" *MS-SFX-SILENT*", u"", u"", true,
                         kWindowStateAutomatic, false, kLaunchShellExecuteEx, 0));
  ASSERT_EQ(bed.setupLines.size(), 1u);
  EXPECT_EQ(bed.setupFolder, bed.Folder(3));
  EXPECT_EQ(sim::DiffText(sim::Diff(before, bed.machine.Snapshot())), "");

  // With every number taken, nothing is unpacked and nothing is deleted.
  PackageBed full;
  for (int n = 1; n <= 3000; ++n) full.machine.Files().MakeFolders(full.Folder(n));
  full.machine.Files().PutText(full.Folder(3000) + u"\\planted.txt", "planted");
  const sim::SimSnapshot taken = full.machine.Snapshot();
  EXPECT_FALSE(RunProgram(full.run, std::u16string(kPackage) + u" *MS-SFX-SILENT*", u"", u"", true,
                          kWindowStateAutomatic, false, kLaunchShellExecuteEx, 0));
  EXPECT_TRUE(full.Started().empty());
  EXPECT_EQ(sim::DiffText(sim::Diff(taken, full.machine.Snapshot())), "");
}

TEST(SilentPackage, SetupStartsFromATemporaryFolderWithBlanksAndDots) {
  PackageBed bed;
  bed.UseTemp(u"C:\\Users\\J. Doe\\AppData\\Local\\Temp");
  ASSERT_TRUE(RunProgram(bed.run, std::u16string(kPackage) + u" *MS-SFX-SILENT*", u"", u"", true,
                         kWindowStateAutomatic, false, kLaunchShellExecuteEx, 0));
  ASSERT_EQ(bed.setupLines.size(), 1u);
  EXPECT_TRUE(Contains(bed.setupLines[0], bed.Folder(1) + u"\\setup.exe"));
  EXPECT_EQ(bed.setupFolder, bed.Folder(1));
}

}  // namespace
}  // namespace qoz
