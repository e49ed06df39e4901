// Whole runs of qozun through its Main on a simulated machine with an installed program: the
// command line, the machine afterwards and what the user saw.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "base/Text.h"
#include "tests/support/Bed.h"

namespace qoz {
namespace {

using testing::Bed;
using testing::DefinitionBuilder;

constexpr char16_t kProgram[] = u"C:\\Program Files\\Sample\\sample.exe";

// No in the confirmation dialog: the installation is as it was. Only the temporary folder holds
// the working copy, which the restart takes away with its folder, and the definition file is
// hidden and read-only again.
TEST(Scenario, NoLeavesTheInstallationAsItWas) {
  Bed bed;
  bed.InstallFile(kProgram)
      .InstallKey(u"HKLM\\SOFTWARE\\Sample")
      .Define(DefinitionBuilder().Info(u"NAME:Sample").File(kProgram));
  bed.machine.User().ActOnDialog(sim::SimDialogAction::Click(u"No"));

  // As the list of installed programs starts it: the definition's path, no switches.
  const testing::Outcome run = bed.Run(bed.DefinitionPath());
  EXPECT_EQ(run.exitCode, 0u);
  EXPECT_TRUE(bed.machine.User().Unused().empty());
  EXPECT_EQ(bed.machine.FindMutex("QOZUNINSTALL"), nullptr);
  EXPECT_FALSE(bed.LastRun().process().running());
  EXPECT_EQ(bed.LastRun().process().HandleCount(), 0u);
  for (const sim::SimProcess* copy : bed.machine.StartedBy(bed.LastRun().process().pid())) {
    EXPECT_FALSE(copy->running());
    EXPECT_EQ(copy->HandleCount(), 0u);
  }

  bed.machine.Restart();
  const sim::SimSnapshot after = bed.machine.Snapshot();
  EXPECT_EQ(sim::DiffText(sim::Diff(run.before, after)),
            "changed file C:\\Program Files\\Sample\\qozun.dat (attributes 0x20 -> 0x3)\n");
}

constexpr char16_t kFolder[] = u"C:\\Program Files\\Sample";
constexpr char16_t kNotes[] = u"C:\\Program Files\\Sample\\Data\\notes.txt";
constexpr char16_t kShared[] = u"C:\\Program Files\\Common Files\\Sample\\shared.dll";
constexpr char16_t kSharedCounts[] =
    u"HKLM\\SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";
constexpr char16_t kEntry[] =
    u"HKLM\\SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Sample";

// A 32-bit program with a data file, a shared DLL that another program counts on as well, its
// uninstall entry and a key of its own, and the uninstaller beside it.
DefinitionBuilder InstallSample(Bed& bed) {
  bed.InstallFile(kProgram).InstallFile(kNotes).InstallKey(u"HKLM\\SOFTWARE\\Wow6432Node\\Sample");
  bed.InstallKey(kEntry);
  bed.machine.Files().PutText(kShared, "shared");
  bed.machine.RegistryTree().SetDword(kSharedCounts, kShared, 2);
  return DefinitionBuilder()
      .Info(u"NAME:Sample")
      .Info(u"VERSION:1.0")
      .Registry(u"DELETEKEY:HKEY_LOCAL_MACHINE\\SOFTWARE\\Sample")
      .Registry(
          u"DELETEKEY:HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\"
          u"Uninstall\\Sample")
      .File(kProgram)
      .File(kNotes)
      .File(kShared)
      .File(u"--SETUPCREATEDFOLDERSFLAG--")
      .File(u"C:\\Program Files\\Sample\\Data");
}

// What the uninstall of the sample leaves changed, once the machine has restarted: the
// program's files and keys are gone, and the shared DLL stays with one user less. (The
// uninstaller and the program folder are left to the remaining files.)
constexpr char kSampleRemoved[] =
    "removed folder C:\\Program Files\\Sample\\Data\n"
    "removed file C:\\Program Files\\Sample\\Data\\notes.txt\n"
    "removed file C:\\Program Files\\Sample\\qozun.dat\n"
    "removed file C:\\Program Files\\Sample\\sample.exe\n"
    "changed value HKLM\\SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs: "
    "C:\\Program Files\\Common Files\\Sample\\shared.dll (data 4 bytes -> 4 bytes)\n"
    "removed key "
    "HKLM\\SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Sample\n"
    "removed key HKLM\\SOFTWARE\\Wow6432Node\\Sample\n";

// Yes in the confirmation dialog: the installation goes and the completion dialog says so;
// its OK ends the run.
TEST(Scenario, YesRemovesTheInstallationAndTheCompletionDialogSaysSo) {
  Bed bed;
  bed.Define(InstallSample(bed));
  bed.machine.User().ActOnDialog(sim::SimDialogAction::Click(u"Yes"));
  // The uninstaller beside the program is not in the definition: it is a remaining file, kept.
  bed.machine.User().ActOnDialog(sim::SimDialogAction::Click(u"No"));
  bed.machine.User().ActOnDialog(sim::SimDialogAction::Click(u"OK"));

  const testing::Outcome run = bed.Run(bed.DefinitionPath());
  EXPECT_EQ(run.exitCode, 0u);
  EXPECT_TRUE(bed.machine.User().Unused().empty());
  const auto dialogs = bed.machine.User().Dialogs();
  ASSERT_EQ(dialogs.size(), 3u);
  EXPECT_EQ(dialogs[1].layout.name, u"UninstallRemainingFiles");
  EXPECT_EQ(dialogs[2].layout.name, u"UninstallComplete");
  bed.machine.Restart();
  EXPECT_EQ(sim::DiffText(sim::Diff(run.before, bed.machine.Snapshot())), kSampleRemoved);
  EXPECT_EQ(bed.machine.RegistryTree().ValueText(kSharedCounts, kShared), u"1");
}

// OK in the completion dialog opens the definition's closing web page, online, in the browser.
TEST(Scenario, OkOpensTheClosingWebPage) {
  constexpr char16_t kBrowser[] = u"C:\\Program Files\\Browser\\browser.exe";
  Bed bed;
  bed.Define(InstallSample(bed).Misc(u"OPENURLUNINSTALL:https://example.com/bye"));
  bed.machine.Files().PutExecutable(kBrowser, 1, 0);
  bed.machine.fileAssociations[u".HTML"] = kBrowser;
  bed.machine.network = {true, port::kInternetConnectionLan, std::nullopt};
  bed.machine.User().ActOnDialog(sim::SimDialogAction::Click(u"Yes"));
  bed.machine.User().ActOnDialog(sim::SimDialogAction::Click(u"No"));
  bed.machine.User().ActOnDialog(sim::SimDialogAction::Click(u"OK"));

  const testing::Outcome run = bed.Run(bed.DefinitionPath());
  EXPECT_EQ(run.exitCode, 0u);
  std::vector<std::u16string> browsers;
  for (const auto& process : bed.machine.Processes())
    if (EqualsIgnoringCase(process->imagePath, kBrowser)) browsers.push_back(process->commandLine);
  EXPECT_EQ(browsers, std::vector<std::u16string>{u"\"C:\\Program Files\\Browser\\browser.exe\" "
                                                  u"https://example.com/bye"});
}

// A silent uninstall does the same without showing anything.
TEST(Scenario, ASilentUninstallRemovesTheInstallationWithoutAWord) {
  Bed bed;
  bed.Define(InstallSample(bed));
  const testing::Outcome run = bed.Run(bed.DefinitionPath() + u" /SILENT");
  EXPECT_EQ(run.exitCode, 0u);
  EXPECT_TRUE(run.shown.empty());
  bed.machine.Restart();
  EXPECT_EQ(sim::DiffText(sim::Diff(run.before, bed.machine.Snapshot())), kSampleRemoved);
  EXPECT_EQ(bed.machine.RegistryTree().ValueText(kSharedCounts, kShared), u"1");
}

// An uninstall cut short after it lowered the shared DLL's count (here no file can be deleted,
// so the definition stays), then run again: the count is lowered once over both runs, and the
// DLL stays for the other program that counts on it. The second run finishes the job and takes
// the record of the lowered counts away with the definition.
TEST(Scenario, ARerunLowersNoSharedCountTwice) {
  Bed bed;
  bed.Define(InstallSample(bed));
  const std::u16string record = bed.DefinitionPath() + u".released";
  // Every deletion is refused, through a handle of its own or by name in a pinned folder.
  bed.machine.Faults().Fail(sim::SimCall::SetFileInformationByHandle, 5, sim::SimFaults::kAlways);
  bed.machine.Faults().Fail(sim::SimCall::DeleteFileW, 5, sim::SimFaults::kAlways);
  const testing::Outcome first = bed.Run(bed.DefinitionPath() + u" /SILENT");
  EXPECT_EQ(bed.machine.RegistryTree().ValueText(kSharedCounts, kShared), u"1");
  ASSERT_TRUE(bed.machine.Files().FileExists(bed.DefinitionPath()));
  EXPECT_TRUE(bed.machine.Files().FileExists(record));

  bed.machine.Faults().ClearAll();
  const testing::Outcome second = bed.Run(bed.DefinitionPath() + u" /SILENT");
  EXPECT_EQ(second.exitCode, 0u);
  EXPECT_EQ(bed.machine.RegistryTree().ValueText(kSharedCounts, kShared), u"1");
  EXPECT_TRUE(bed.machine.Files().FileExists(kShared));
  EXPECT_FALSE(bed.machine.Files().FileExists(record));
  bed.machine.Restart();
  EXPECT_EQ(sim::DiffText(sim::Diff(first.before, bed.machine.Snapshot())), kSampleRemoved);
}

// A preview (/DRYRUN) of the same uninstall with a program to run: the program is not started,
// nothing is shown, and the machine is as it was but for the preview's report, which names the
// program it would have started.
TEST(Scenario, APreviewChangesNothingAndStartsNothing) {
  constexpr char16_t kCleanup[] = u"C:\\Program Files\\Sample\\cleanup.exe";
  Bed bed;
  bed.machine.Files().PutExecutable(kCleanup, 1, 0);
  bed.Define(InstallSample(bed).RunProgram(std::u16string(u"\"") + kCleanup + u"\" /quiet"));
  const testing::Outcome run = bed.Run(bed.DefinitionPath() + u" /DRYRUN");
  EXPECT_EQ(run.exitCode, 0u);
  EXPECT_TRUE(run.shown.empty());
  constexpr char16_t kReport[] = u"C:\\Users\\User\\AppData\\Local\\Temp\\qozun-preview.txt";
  EXPECT_EQ(run.Changes(), "added file " + ToUtf8(kReport) + "\n");
  const std::string report = bed.machine.Files().Text(kReport);
  EXPECT_NE(report.find("programs to run | start program | C:\\Program Files\\Sample\\cleanup.exe "
                        "/quiet | done"),
            std::string::npos)
      << report;
  for (const auto& process : bed.machine.Processes())
    EXPECT_FALSE(EqualsIgnoringCase(process->imagePath, kCleanup));
}

// A file that a "KEEP:" line names, or a pattern of them covers, stays whatever entry names it.
TEST(Scenario, KeptFilesStay) {
  Bed bed;
  const std::u16string folder = kFolder;
  bed.InstallFile(folder + u"\\settings.cfg").InstallFile(folder + u"\\Data\\user.db");
  bed.Define(InstallSample(bed)
                 .File(u"KEEP:" + folder + u"\\settings.cfg")
                 .File(u"KEEP:" + folder + u"\\Data\\*.db")
                 .File(folder + u"\\settings.cfg")
                 .File(folder + u"\\Data\\*.*"));
  const testing::Outcome run = bed.Run(bed.DefinitionPath() + u" /SILENT");
  EXPECT_EQ(run.exitCode, 0u);
  EXPECT_TRUE(bed.machine.Files().FileExists(folder + u"\\settings.cfg"));
  EXPECT_TRUE(bed.machine.Files().FileExists(folder + u"\\Data\\user.db"));
  EXPECT_FALSE(bed.machine.Files().FileExists(kNotes));
}

// The remaining files are asked about in the uninstall of a program, never in a patch-related
// one, which leaves the program folder as it is.
TEST(Scenario, RemainingFilesAreAskedAboutOnlyOutsideAPatch) {
  constexpr char16_t kDocument[] = u"C:\\Program Files\\Sample\\My notes.txt";
  struct Case {
    const char* what;
    bool patchRelated;
    std::vector<std::u16string> clicks;
    std::vector<std::u16string> dialogs;
  };
  const Case cases[] = {
      {"a program, Yes twice",
       false,
       {u"Yes", u"Yes", u"Yes", u"OK"},
       {u"UninstQuestion", u"UninstallRemainingFiles", u"Notice2", u"UninstallComplete"}},
      {"a program that brought patches",
       true,
       {u"Yes", u"OK"},
       {u"UninstQuestion", u"UninstallComplete"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bed bed;
    DefinitionBuilder definition = InstallSample(bed);
    if (c.patchRelated) definition.Misc(u"PATCHESINCLUDED:Sample Fix 1");
    bed.Define(definition);
    bed.machine.Files().PutText(kDocument, "the user's");
    for (const std::u16string& click : c.clicks)
      bed.machine.User().ActOnDialog(sim::SimDialogAction::Click(click));

    const testing::Outcome run = bed.Run(bed.DefinitionPath());
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_TRUE(bed.machine.User().Unused().empty());
    std::vector<std::u16string> names;
    for (const sim::SimDialog& dialog : bed.machine.User().Dialogs())
      names.push_back(dialog.layout.name);
    EXPECT_EQ(names, c.dialogs);
    EXPECT_EQ(bed.machine.Files().FileExists(kDocument), c.patchRelated);
    // The uninstaller that started the run is in use until it ends: it and the program folder
    // go at the restart.
    bed.machine.Restart();
    EXPECT_EQ(bed.machine.Files().Find(kFolder) != nullptr, c.patchRelated) << run.Changes();
  }
}

// An automatic run restarts Windows only when its switch asks for the restart state the
// uninstall left: "/RB1" for a recommended or required restart, "/RB2" for a required one.
TEST(Scenario, TheAutomaticRestartFollowsTheSwitches) {
  struct Case {
    const char16_t* switches;
    const char16_t* diagnosis;  // forces the restart state
    bool restarts;
  };
  const Case cases[] = {
      {u"", u"REB1", false},          {u" /RB1", u"", false},     {u" /RB1", u"REB1", true},
      {u" /RB1", u"REB2", true},      {u" /RB2", u"REB1", false}, {u" /RB2", u"REB2", true},
      {u" /RB1 /RB2", u"REB1", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(std::u16string(c.switches) + u" " + c.diagnosis));
    Bed bed;
    DefinitionBuilder definition = InstallSample(bed);
    if (*c.diagnosis) definition.Misc(u"UNINSTDIAG:" + std::u16string(c.diagnosis));
    bed.Define(definition);
    const testing::Outcome run = bed.Run(bed.DefinitionPath() + u" /SILENT" + c.switches);
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_EQ(bed.machine.exitWindowsRequests.size(), c.restarts ? 1u : 0u);
  }
}

}  // namespace
}  // namespace qoz
