// System files in use at the restore: the helper's folder, its list and its starters, and the
// whole way through a restart: Windows replaces the file, the logon runs the helper, which
// registers it, deletes its tasks and leaves its folders to the following restart.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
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

constexpr char16_t kPlatform[] = u"C:\\ProgramData\\QOZ Setup Installer Platform";
constexpr char16_t kTrap[] = u"C:\\Users\\Guest\\Trap";
constexpr char16_t kTempRoot[] =
    u"C:\\Users\\User\\AppData\\Local\\Temp\\QOZ Setup Installer Platform\\InUseProcessing";

// What a folder the platform made for itself carries: Administrators' own, protected, with
// Administrators and SYSTEM full control and Users read and execute.
port::SecurityDescriptor AdministratorsOnly() {
  port::SecurityDescriptor descriptor;
  descriptor.owner = u"S-1-5-32-544";
  descriptor.group = u"S-1-5-18";
  descriptor.daclProtected = true;
  descriptor.dacl = std::vector<port::Ace>{{0, 3, 0x1F01FF, u"S-1-5-32-544"},
                                           {0, 3, 0x1F01FF, u"S-1-5-18"},
                                           {0, 3, 0x1200A9, u"S-1-5-32-545"}};
  return descriptor;
}

// A folder as the platform leaves it between runs.
void PutPlatformFolder(sim::SimMachine& machine, const std::u16string& path) {
  machine.Files().MakeFolders(path).security = AdministratorsOnly();
}

// The uninstaller's process on a machine where the console user runs it elevated.
struct InUseBed {
  explicit InUseBed(sim::WindowsRelease release = sim::WindowsRelease::k10, bool is64Bit = true)
      : machine(release, is64Bit) {
    machine.consoleUserSid = machine.defaultUserSid;
    PutQozun(machine, kUninstaller);
    PutServer(kCopy, u"Registered");
    process = &machine.CreateProcess(kUninstaller, u"qozun.exe");
    run = std::make_unique<RunContext>(process->port());
    IdentifyWindows(process->port().system, run->windows);
    GetOwnPathAndVersion(process->port().system, run->own);
    FindSystemFolders(*run);
    run->accounts.CurrentUserAccount = u"PC\\User";
  }
  // A 32-bit server whose registration makes the key SOFTWARE\Sample\<name>.
  void PutServer(const std::u16string& path, const std::u16string& name) {
    machine.PutLibrary(path);
    sim::SimExport registers;
    registers.run = [name](sim::SimProcess& p) {
      port::Registry& registry = p.port().registry;
      const auto key = registry.RegCreateKeyExW(port::kHkeyLocalMachine,
                                                u"SOFTWARE\\Sample\\" + name, 0, port::kKeyWrite);
      if (key.ok()) (void)registry.RegCloseKey(key.value);
    };
    machine.AddExport(path, "DllRegisterServer", registers);
  }
  // Runs the helper's work on the folder, as task 1 starts it; its exit code.
  std::optional<std::uint32_t> RunHelper(const std::u16string& folder) {
    run->CommandArguments = u"/WTS1 /PROCUN /PROCREG:" + folder;
    return process->Run([&](Port&) { ProcessAfterRestart(*run); });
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
  PutPlatformFolder(bed.machine, kPlatform);
  PutPlatformFolder(bed.machine, kRoot);
  PutPlatformFolder(bed.machine, std::u16string(kRoot) + u"\\1");  // another run's, not done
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

// The helper finds the list as it was or as it is after a file more, whole: when the disk is
// full as a file is recorded, the list stays as it was (none before the first file), and the
// file still waits for the restart.
TEST(InUseSystemFiles, TheListIsTheOldOrTheNewOneWhole) {
  const std::u16string other = u"C:\\Windows\\System32\\other.dll";
  const std::u16string first = u"C:\\ProgramData\r\nqozun\r\n" + std::u16string(kTarget) + u"\r\n";
  for (const bool fullAtFirst : {true, false}) {
    SCOPED_TRACE(fullAtFirst ? "full at the first file" : "full at the second file");
    InUseBed bed;
    if (fullAtFirst)
      bed.machine.Faults().Fail(sim::SimCall::WriteFile, 112, sim::SimFaults::kAlways);
    RecordInUseSystemFile(*bed.run, kCopy, kTarget, false);
    bed.machine.Faults().Fail(sim::SimCall::WriteFile, 112, sim::SimFaults::kAlways);
    RecordInUseSystemFile(*bed.run, kCopy, other, true);

    const std::u16string folder = std::u16string(kRoot) + u"\\1";
    EXPECT_EQ(bed.machine.Files().FileExists(folder + u"\\QOZregisf.dat"), !fullAtFirst);
    if (!fullAtFirst) {
      EXPECT_EQ(bed.ListText(folder), first);
    }
    EXPECT_FALSE(bed.machine.Files().FileExists(folder + u"\\QOZregisf.dat.tmp"));
    EXPECT_EQ(bed.run->RebootState, 2);
    EXPECT_EQ(bed.machine.Snapshot().pendingRenames.size(), 2u);
  }
}

TEST(InUseSystemFiles, WindowsXpStartsTheHelperFromRunOnce) {
  InUseBed bed(sim::WindowsRelease::kXp, false);
  RecordInUseSystemFile(*bed.run, kCopy, u"C:\\Windows\\system32\\shared.ocx", false);
  const std::u16string helper = bed.run->InUseFolder + u"\\QOZExtraProc.exe";
  EXPECT_EQ(bed.machine.RegistryTree().ValueText(
                u"HKU\\" + bed.machine.defaultUserSid +
                    u"\\Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce",
                u"qozunQOZRegMod"),
            u"\"" + helper + u"\" /PROCUN /PROCREG:" + bed.run->InUseFolder);
  EXPECT_EQ(bed.machine.taskStore.SubFolders(u"\\").size(), 0u);
  EXPECT_EQ(bed.machine.taskStore.FindFolder(u"\\")->tasks.size(), 0u);

  // The user's logon after the restart runs the value once: the file is registered.
  bed.process->Terminate(0);
  bed.machine.Restart();
  EXPECT_TRUE(bed.machine.RegistryTree().KeyExists(u"HKLM\\SOFTWARE\\Sample\\Registered"));
  EXPECT_FALSE(
      bed.machine.Files().FileExists(helper.substr(0, helper.rfind(u'\\')) + u"\\QOZregisf.dat"));
  EXPECT_EQ(bed.machine.RegistryTree().ValueText(
                u"HKU\\" + bed.machine.defaultUserSid +
                    u"\\Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce",
                u"qozunQOZRegMod"),
            std::nullopt);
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
  PutPlatformFolder(bed.machine, folder);
  bed.machine.Files().PutText(folder + u"\\QOZregisf.dat",
                              "C:\\ProgramData\r\nqozun\r\nDELETE:C:\\Data\\Empty\r\n\r\n");
  EXPECT_EQ(bed.RunHelper(folder), 0u);
  EXPECT_FALSE(bed.machine.Files().FolderExists(u"C:\\Data\\Empty"));
  EXPECT_FALSE(bed.machine.RegistryTree().KeyExists(kRegistered));
}

// Standard users may create folders under the common application data. A platform folder or
// in-use root that one of them made, that they may write to, or that is a link, is not used:
// the helper goes to the temporary folder, and nothing is put where they could change it.
TEST(InUseSystemFiles, TheHelperIsNeverPlacedWhereStandardUsersCanChangeIt) {
  using Arrange = void (*)(sim::SimMachine&, const std::u16string& guest);
  const struct {
    const char* name;
    Arrange arrange;
  } cases[] = {
      {"platform folder made by a standard user",
       [](sim::SimMachine& m, const std::u16string& guest) {
         port::SecurityDescriptor own = AdministratorsOnly();
         own.owner = guest;
         own.dacl->push_back({0, 3, 0x1F01FF, guest});
         m.Files().MakeFolders(kPlatform).security = own;
       }},
      {"in-use root made by a standard user",
       [](sim::SimMachine& m, const std::u16string& guest) {
         PutPlatformFolder(m, kPlatform);
         port::SecurityDescriptor own = AdministratorsOnly();
         own.owner = guest;
         m.Files().MakeFolders(kRoot).security = own;
       }},
      {"platform folder that inherits the users' write access",
       [](sim::SimMachine& m, const std::u16string&) { m.Files().MakeFolders(kRoot); }},
      {"in-use root that users may write to",
       [](sim::SimMachine& m, const std::u16string&) {
         PutPlatformFolder(m, kPlatform);
         port::SecurityDescriptor own = AdministratorsOnly();
         own.dacl->push_back({0, 3, 0x6, u"S-1-5-32-545"});
         m.Files().MakeFolders(kRoot).security = own;
       }},
      {"platform folder that is a junction",
       [](sim::SimMachine& m, const std::u16string&) {
         m.Files().MakeFolders(kTrap);
         m.Files().AddJunction(kPlatform, kTrap);
       }},
      {"in-use root that is a junction",
       [](sim::SimMachine& m, const std::u16string&) {
         PutPlatformFolder(m, kPlatform);
         m.Files().MakeFolders(kTrap);
         m.Files().AddJunction(kRoot, kTrap);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    InUseBed bed;
    const std::u16string guest = bed.machine.AddUser(u"Guest");
    c.arrange(bed.machine, guest);
    const sim::SimSnapshot before = bed.machine.Snapshot();
    RecordInUseSystemFile(*bed.run, kCopy, kTarget, false);

    const std::u16string folder = std::u16string(kTempRoot) + u"\\1";
    EXPECT_EQ(bed.run->InUseFolder, folder);
    EXPECT_TRUE(bed.machine.Files().FileExists(folder + u"\\QOZExtraProc.exe"));
    const sim::SimRegisteredTask* task =
        bed.machine.taskStore.FindTask(u"\\QOZ Setup Installer Helper for qozun-2");
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(sim::SimTaskDefinition::Text(task->definition.actions[0].properties, u"PATH"),
              folder + u"\\QOZExtraProc.exe");
    for (const sim::SimDifference& d : sim::Diff(before, bed.machine.Snapshot())) {
      const std::u16string path = UpperCase(d.path);
      EXPECT_FALSE(path.starts_with(u"C:\\PROGRAMDATA") || path.starts_with(u"C:\\USERS\\GUEST"))
          << d.Text();
    }
  }
}

// What the administrator running the uninstall owns and may write to is theirs to use (a
// Windows that does not keep the entries written, as Wine, reports every folder so).
TEST(InUseSystemFiles, TheRunningAdministratorsFoldersAreUsed) {
  InUseBed bed;
  port::SecurityDescriptor own = AdministratorsOnly();
  own.owner = bed.machine.defaultUserSid;
  own.dacl->push_back({0, 3, 0x1F01FF, bed.machine.defaultUserSid});
  bed.machine.Files().MakeFolders(kPlatform).security = own;
  bed.machine.Files().MakeFolders(kRoot).security = own;
  RecordInUseSystemFile(*bed.run, kCopy, kTarget, false);
  EXPECT_EQ(bed.run->InUseFolder, std::u16string(kRoot) + u"\\1");
}

// With no folder only administrators can change, the file is still replaced at the restart,
// but no helper is placed or started.
TEST(InUseSystemFiles, NoSafeFolderMeansNoHelper) {
  InUseBed bed;
  bed.machine.Files().MakeFolders(kRoot);
  const std::u16string guest = bed.machine.AddUser(u"Guest");
  port::SecurityDescriptor own = AdministratorsOnly();
  own.owner = guest;
  bed.machine.Files().MakeFolders(kTempRoot).security = own;
  RecordInUseSystemFile(*bed.run, kCopy, kTarget, false);
  RecordInUseSystemFile(*bed.run, kCopy, u"C:\\Windows\\System32\\other.dll", true);

  EXPECT_EQ(bed.run->InUseFolder, u"");
  EXPECT_EQ(bed.run->RebootState, 2);
  EXPECT_EQ(bed.run->PendingAtRebootList.size(), 2u);
  EXPECT_EQ(bed.machine.taskStore.FindFolder(u"\\")->tasks.size(), 0u);
  EXPECT_EQ(bed.machine.Files().Find(std::u16string(kTempRoot) + u"\\1"), nullptr);
  bed.process->Terminate(0);
  bed.machine.Restart();
  EXPECT_TRUE(bed.machine.Files().FileExists(kTarget));
}

// The helper runs elevated: after the restart it works through nothing that anyone but
// administrators could have changed, ends with 0 and leaves everything as it was.
TEST(InUseSystemFiles, TheHelperRefusesWhatStandardUsersCouldHaveChanged) {
  using Tamper = std::u16string (*)(sim::SimMachine&, const std::u16string& folder,
                                    const std::u16string& guest);
  const struct {
    const char* name;
    Tamper tamper;  // the folder the helper is then started on
  } cases[] = {
      {"list file users may write",
       [](sim::SimMachine& m, const std::u16string& folder, const std::u16string&) {
         port::SecurityDescriptor own = AdministratorsOnly();
         own.daclProtected = false;
         own.dacl = std::vector<port::Ace>{{0, 0, 0x1F01FF, u"S-1-5-32-545"}};
         m.Files().Find(folder + u"\\QOZregisf.dat")->security = own;
         return folder;
       }},
      {"list file owned by a standard user",
       [](sim::SimMachine& m, const std::u16string& folder, const std::u16string& guest) {
         port::SecurityDescriptor own = AdministratorsOnly();
         own.daclProtected = false;
         own.dacl = std::vector<port::Ace>{};
         own.owner = guest;
         m.Files().Find(folder + u"\\QOZregisf.dat")->security = own;
         return folder;
       }},
      {"folder users may write",
       [](sim::SimMachine& m, const std::u16string& folder, const std::u16string&) {
         m.Files().Find(folder)->security->dacl->push_back({0, 3, 0x2, u"S-1-5-32-545"});
         return folder;
       }},
      {"folder that is a junction to a standard user's folder",
       [](sim::SimMachine& m, const std::u16string& folder, const std::u16string&) {
         m.Files().PutText(u"C:\\Users\\Guest\\Trap\\QOZregisf.dat",
                           m.Files().Text(folder + u"\\QOZregisf.dat"));
         m.Files().AddJunction(std::u16string(kRoot) + u"\\9", u"C:\\Users\\Guest\\Trap");
         return std::u16string(kRoot) + u"\\9";
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    InUseBed bed;
    bed.PutServer(kTarget, u"Registered");
    const std::u16string guest = bed.machine.AddUser(u"Guest");
    RecordInUseSystemFile(*bed.run, kCopy, kTarget, false);
    const std::u16string folder = c.tamper(bed.machine, bed.run->InUseFolder, guest);
    const sim::SimSnapshot before = bed.machine.Snapshot();

    EXPECT_EQ(bed.RunHelper(folder), 0u);
    EXPECT_EQ(sim::DiffText(sim::Diff(before, bed.machine.Snapshot())), "");
    EXPECT_FALSE(bed.machine.RegistryTree().KeyExists(kRegistered));
    EXPECT_NE(bed.machine.taskStore.FindTask(u"\\QOZ Setup Installer Helper for qozun-1"), nullptr);
  }
}

// Only a listed file the helper can open is registered: a missing name or one that leads
// through a link to a file elsewhere starts no registration.
TEST(InUseSystemFiles, TheHelperRegistersOnlyFilesItCanOpen) {
  constexpr char16_t kRegsvr32[] = u"C:\\Windows\\System32\\regsvr32.exe";
  InUseBed bed;
  bed.machine.ScriptProgram(kRegsvr32, 0, 0);
  bed.machine.PutLibrary(u"C:\\Windows\\System32\\real.dll", true);
  bed.machine.PutLibrary(u"C:\\Users\\Guest\\evil.dll", true);
  bed.machine.Files().AddFileSymlink(u"C:\\Windows\\System32\\linked.dll",
                                     u"C:\\Users\\Guest\\evil.dll");
  const std::u16string folder = std::u16string(kRoot) + u"\\3";
  PutPlatformFolder(bed.machine, folder);
  bed.machine.Files().PutText(folder + u"\\QOZregisf.dat",
                              "C:\\ProgramData\r\nqozun\r\n"
                              "C:\\Windows\\System32\\missing.dll<64BIT>\r\n"
                              "C:\\Windows\\System32\\linked.dll<64BIT>\r\n"
                              "C:\\Windows\\System32\\real.dll<64BIT>\r\n");
  EXPECT_EQ(bed.RunHelper(folder), 0u);
  std::vector<std::u16string> registered;
  for (const auto& p : bed.machine.Processes())
    if (EqualsIgnoringCase(p->imagePath, kRegsvr32)) registered.push_back(p->commandLine);
  ASSERT_EQ(registered.size(), 1u);
  EXPECT_TRUE(Contains(registered[0], u"System32\\real.dll")) << ToUtf8(registered[0]);
}

}  // namespace
}  // namespace qoz::testing
