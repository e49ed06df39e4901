// System files in use at the restore: the helper's folder, its list and its starters, and the
// whole way through a restart: Windows replaces the file, the logon runs the helper, which
// registers it, deletes its tasks and leaves its folders to the following restart.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/AfterRestart.h"
#include "base/Text.h"
#include "core/OwnProgram.h"
#include "core/RunContext.h"
#include "core/SystemFolders.h"
#include "core/WindowsVersion.h"
#include "steps/InUseSystemFiles.h"
#include "tests/support/Bed.h"
#include "tests/support/SimRun.h"

namespace qoz::testing {
namespace {

constexpr char16_t kUninstaller[] = u"C:\\Program Files\\Sample\\qozun.exe";
constexpr char16_t kTarget[] = u"C:\\Windows\\SysWOW64\\shared.ocx";
constexpr char16_t kCopy[] = u"C:\\Program Files\\Sample\\Backup\\shared.ocx";
constexpr char16_t kRoot[] = u"C:\\ProgramData\\QOZ Setup Installer Platform\\InUseProcessing";
// Where the 32-bit server's registration writes.
constexpr char16_t kRegistered[] = u"HKLM\\SOFTWARE\\Wow6432Node\\Sample\\Registered";

// The uninstaller's process on a machine where the console user runs it elevated.
struct InUseBed {
  explicit InUseBed(sim::WindowsRelease release = sim::WindowsRelease::k10, bool is64Bit = true)
      : machine(release, is64Bit) {
    machine.consoleUserSid = machine.defaultUserSid;
    PutQozun(machine, kUninstaller);
    machine.PutLibrary(kCopy);
    sim::SimExport registers;
    registers.run = [](sim::SimProcess& process) {
      port::Registry& registry = process.port().registry;
      const auto key = registry.RegCreateKeyExW(port::kHkeyLocalMachine,
                                                u"SOFTWARE\\Sample\\Registered", port::kKeyWrite);
      if (key.ok()) (void)registry.RegCloseKey(key.value);
    };
    machine.AddExport(kCopy, "DllRegisterServer", registers);
    process = &machine.CreateProcess(kUninstaller, u"qozun.exe");
    run = std::make_unique<RunContext>(process->port());
    IdentifyWindows(process->port().system, run->windows);
    GetOwnPathAndVersion(process->port().system, run->own);
    FindSystemFolders(*run);
    run->accounts.CurrentUserAccount = u"PC\\User";
  }
  std::u16string ListText(const std::u16string& folder) {
    return FromUtf8(machine.Files().Text(folder + u"\\QOZregisf.dat"));
  }
  sim::SimMachine machine;
  sim::SimProcess* process = nullptr;
  std::unique_ptr<RunContext> run;
};

TEST(InUseSystemFiles, TwoFilesShareOneFolderListAndPairOfTasks) {
  InUseBed bed;
  bed.machine.Files().MakeFolders(std::u16string(kRoot) + u"\\1");  // another run's, not done
  RecordInUseSystemFile(*bed.run, kCopy, kTarget, false);
  RecordInUseSystemFile(*bed.run, kCopy, u"C:\\Windows\\System32\\other.dll", true);

  const std::u16string folder = std::u16string(kRoot) + u"\\2";
  EXPECT_EQ(bed.run->InUseFolder, folder);
  EXPECT_EQ(bed.run->RebootState, 2);
  EXPECT_TRUE(bed.machine.Files().FileExists(folder + u"\\QOZExtraProc.exe"));
  EXPECT_NE(bed.ListText(folder).find(u"C:\\ProgramData\r\nqozun\r\n" + std::u16string(kTarget) +
                                      u"\r\nC:\\Windows\\System32\\other.dll<64BIT>\r\n"),
            std::u16string::npos);
  const sim::SimRegisteredTask* first =
      bed.machine.taskStore.FindTask(u"\\QOZ Setup Installer Helper for qozun-1");
  const sim::SimRegisteredTask* second =
      bed.machine.taskStore.FindTask(u"\\QOZ Setup Installer Helper for qozun-2");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->account.sid, sim::SimMachine::kSystemSid);
  EXPECT_EQ(sim::SimTaskDefinition::Text(first->definition.actions[0].properties, u"ARGUMENTS"),
            u"/WTS1 /PROCUN /PROCREG:" + folder);
  EXPECT_FALSE(bed.run->KeepOwnExecutable);
}

TEST(InUseSystemFiles, WindowsXpStartsTheHelperFromRunOnce) {
  InUseBed bed(sim::WindowsRelease::kXp, false);
  RecordInUseSystemFile(*bed.run, kCopy, kTarget, false);
  const std::u16string helper = bed.run->InUseFolder + u"\\QOZExtraProc.exe";
  EXPECT_EQ(bed.machine.RegistryTree().ValueText(
                u"HKU\\" + bed.machine.defaultUserSid +
                    u"\\Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce",
                u"qozunQOZRegMod"),
            helper + u" /PROCUN /PROCREG:" + bed.run->InUseFolder);
  EXPECT_EQ(bed.machine.taskStore.SubFolders(u"\\").size(), 0u);
  EXPECT_EQ(bed.machine.taskStore.FindFolder(u"\\")->tasks.size(), 0u);
}

// The restart replaces the file; the user's logon starts task 1, whose helper registers the
// file, deletes both tasks and the list, and schedules its folders for the next restart.
TEST(InUseSystemFiles, TheHelperFinishesTheWorkAfterTheRestart) {
  InUseBed bed;
  RecordInUseSystemFile(*bed.run, kCopy, kTarget, false);
  const std::u16string folder = bed.run->InUseFolder;
  bed.process->Terminate(0);

  bed.machine.Restart();
  EXPECT_TRUE(bed.machine.Files().FileExists(kTarget));
  EXPECT_TRUE(bed.machine.RegistryTree().KeyExists(kRegistered));
  EXPECT_EQ(bed.machine.taskStore.FindFolder(u"\\")->tasks.size(), 0u);
  EXPECT_FALSE(bed.machine.Files().FileExists(folder + u"\\QOZregisf.dat"));
  std::vector<std::uint32_t> helperExits;
  for (const auto& p : bed.machine.Processes())
    if (UpperCase(p->imagePath).ends_with(u"\\QOZEXTRAPROC.EXE") && p->exitCode())
      helperExits.push_back(*p->exitCode());
  EXPECT_EQ(helperExits, std::vector<std::uint32_t>{0});

  bed.machine.Restart();
  EXPECT_FALSE(bed.machine.Files().FolderExists(u"C:\\ProgramData\\QOZ Setup Installer Platform"));
}

// A list whose line asks for a folder's deletion removes that folder when it is empty.
TEST(InUseSystemFiles, AListLineCanDeleteAnEmptyFolder) {
  InUseBed bed;
  const std::u16string folder = std::u16string(kRoot) + u"\\7";
  bed.machine.Files().MakeFolders(u"C:\\Data\\Empty");
  bed.machine.Files().MakeFolders(folder);
  bed.machine.Files().PutText(folder + u"\\QOZregisf.dat",
                              "C:\\ProgramData\r\nqozun\r\nDELETE:C:\\Data\\Empty\r\n\r\n");
  bed.run->CommandArguments = u"/PROCUN /PROCREG:" + folder;
  const auto exit = bed.process->Run([&](Port&) { ProcessAfterRestart(*bed.run); });
  EXPECT_EQ(exit, 0u);
  EXPECT_FALSE(bed.machine.Files().FolderExists(u"C:\\Data\\Empty"));
  EXPECT_FALSE(bed.machine.RegistryTree().KeyExists(kRegistered));
}

}  // namespace
}  // namespace qoz::testing
