// A restart of the simulated machine: the shutdown ends every program, the operations pending
// at restart are carried out as at boot, and the RunOnce values run at the user's logon.
#include <gtest/gtest.h>

#include "base/Text.h"
#include "platform/sim/SimMachine.h"
#include "platform/sim/SimProcess.h"

namespace qoz::sim {
namespace {

// A delayed call only records the operation, so the source stays where it is until Restart.
constexpr std::uint32_t kLater = port::kMoveFileDelayUntilReboot;
constexpr std::uint32_t kLaterReplacing = kLater | port::kMoveFileReplaceExisting;

TEST(SimRestart, PendingOperationsAreCarriedOutInTheirOrderAsAtBoot) {
  SimMachine machine;
  SimFileSystem& disk = machine.Files();
  // Each file's content is its own name, so the texts checked after the restart show where each
  // file came from.
  for (const char16_t* name : {u"a", u"b", u"c", u"x", u"lib.new"})
    disk.PutText(u"C:\\App\\" + std::u16string(name), ToUtf8(name));
  disk.PutText(u"C:\\App\\lib.dll", "old");
  disk.MakeFolders(u"C:\\App\\Empty");
  disk.MakeFolders(u"C:\\App\\Full\\Sub");
  SimProcess& app = machine.CreateProcess(u"C:\\App\\app.exe", u"app.exe");
  app.modules.push_back(u"C:\\App\\lib.dll");
  port::FileSystem& files = app.port().files;
  // Listing lib.dll as a module of the running app puts it in use. It cannot be deleted now and
  // can only be replaced at boot.
  ASSERT_EQ(files.DeleteFileW(u"C:\\App\\lib.dll").error, winerr::kAccessDenied);  // in use

  const struct {
    const char16_t* source;
    const char16_t* target;
    std::uint32_t flags;
  } operations[] = {
      {u"C:\\App\\missing", u"", kLater},                           // skipped
      {u"C:\\App\\a", u"C:\\App\\b", kLater},                       // b exists: skipped
      {u"C:\\App\\c", u"C:\\App\\d", kLater},                       // renamed,
      {u"C:\\App\\d", u"C:\\App\\e", kLater},                       // then once more
      {u"C:\\App\\lib.new", u"C:\\App\\lib.dll", kLaterReplacing},  // replaces the held one
      {u"x", u"", kLater},               // relative to the working folder
      {u"C:\\App\\Empty", u"", kLater},  // an empty folder goes
      {u"C:\\App\\Full", u"", kLater},   // one that is not empty stays
  };
  // Every delayed call succeeds when queued, even when the source is missing or, like d, will only
  // exist later. The checks happen at boot, in queue order, and that order is what lets c go to d
  // and then d go to e.
  for (const auto& op : operations)
    ASSERT_TRUE(files.MoveFileExW(op.source, op.target, op.flags).ok()) << ToUtf8(op.source);
  // As PendingFileRenameOperations writes them: NT paths, "!" for a replacing rename.
  disk.pendingRenames.push_back({u"\\??\\C:\\App\\b", u"!\\??\\C:\\App\\a"});
  EXPECT_TRUE(disk.FileExists(u"C:\\App\\x"));

  // Restart first ends every program with kEndedByShutdown as the exit code. It then carries out
  // the pending list and empties it.
  machine.Restart();
  EXPECT_EQ(app.exitCode(), SimMachine::kEndedByShutdown);
  EXPECT_TRUE(disk.pendingRenames.empty());
  // Traced: the rename of a to b was skipped because b existed. The raw entry then moved b onto a,
  // replacing it, so a holds "b" and b is gone.
  EXPECT_EQ(disk.Text(u"C:\\App\\a"), "b");
  EXPECT_FALSE(disk.FileExists(u"C:\\App\\b"));
  EXPECT_FALSE(disk.FileExists(u"C:\\App\\c"));
  EXPECT_FALSE(disk.FileExists(u"C:\\App\\d"));
  // c went to d, then d went to e in the next entry. So e holds "c", and neither c nor d is left.
  EXPECT_EQ(disk.Text(u"C:\\App\\e"), "c");
  EXPECT_EQ(disk.Text(u"C:\\App\\lib.dll"), "lib.new");
  EXPECT_FALSE(disk.FileExists(u"C:\\App\\lib.new"));
  // The relative "x" was resolved against the working folder, C:\App, when it was queued.
  EXPECT_FALSE(disk.FileExists(u"C:\\App\\x"));
  EXPECT_FALSE(disk.FolderExists(u"C:\\App\\Empty"));
  // A folder that still has contents is left as it was, subfolder included.
  EXPECT_TRUE(disk.FolderExists(u"C:\\App\\Full\\Sub"));
}

TEST(SimRestart, RunOnceValuesRunAtLogonEachDeletedBeforeItRunsUnlessMarked) {
  SimMachine machine;
  const std::u16string runOnce = u"Microsoft\\Windows\\CurrentVersion\\RunOnce";
  const std::u16string machineKey = u"HKLM\\SOFTWARE\\" + runOnce;
  const std::u16string machine32Key = u"HKLM\\SOFTWARE\\Wow6432Node\\" + runOnce;
  const std::u16string userKey = u"HKU\\" + machine.consoleUserSid + u"\\Software\\" + runOnce;
  struct Ran {
    std::u16string commandLine;
    bool valueThere;  // the value was still there while the program ran
    std::u16string parent;
    bool elevated;
  };
  std::vector<Ran> ran;
  // Each scripted program records at start its command line, whether its own RunOnce value still
  // exists, its parent's image and whether it is elevated. Key and value are copied into the
  // callback. ran and machine are captured by reference and must outlive the restart.
  const auto program = [&](const std::u16string& key, const std::u16string& value) {
    SimProgram p;
    p.onStart = [&ran, &machine, key, value](SimProcess& process) {
      ran.push_back({process.commandLine, machine.RegistryTree().ValueText(key, value).has_value(),
                     machine.FindProcess(process.parentPid)->imagePath, process.elevated});
    };
    return p;
  };
  machine.ScriptProgram(u"C:\\Tools\\a.exe", program(machineKey, u"A"));
  machine.ScriptProgram(u"C:\\Tools\\b.exe", program(machine32Key, u"B"));
  machine.ScriptProgram(u"C:\\Program Files\\X\\c.exe", program(userKey, u"C"));
  machine.ScriptProgram(u"C:\\Tools\\d.exe", program(userKey, u"!D"));
  machine.RegistryTree().SetString(userKey, u"!D", u"C:\\Tools\\d.exe");
  machine.RegistryTree().SetString(userKey, u"C", u"C:\\Program Files\\X\\c.exe /after");
  // "Gone" names a program that does not exist, so nothing is recorded for it. Its value is still
  // removed, as the final loop checks.
  machine.RegistryTree().SetString(userKey, u"Gone", u"C:\\Nowhere\\missing.exe");
  machine.RegistryTree().SetString(machine32Key, u"B", u"C:\\Tools\\b.exe");
  // A is set last yet runs first: the plain machine key is taken before its Wow6432Node twin,
  // whatever the order of setting.
  machine.RegistryTree().SetString(machineKey, u"A", u"\"C:\\Tools\\a.exe\" /x");

  machine.Restart();
  const std::u16string runOnceExe = machine.windowsFolders.systemDirectory + u"\\runonce.exe";
  const std::u16string explorer = u"C:\\Windows\\explorer.exe";
  ASSERT_EQ(ran.size(), 4u);
  // The machine's values first, then the user's in the order the key lists them ("!D" first).
  const Ran expected[] = {{u"\"C:\\Tools\\a.exe\" /x", false, runOnceExe, true},
                          {u"C:\\Tools\\b.exe", false, runOnceExe, true},
                          {u"C:\\Tools\\d.exe", true, explorer, false},
                          {u"C:\\Program Files\\X\\c.exe /after", false, explorer, false}};
  for (std::size_t i = 0; i < ran.size(); ++i) {
    SCOPED_TRACE(ToUtf8(ran[i].commandLine));
    EXPECT_EQ(ran[i].commandLine, expected[i].commandLine);
    EXPECT_EQ(ran[i].valueThere, expected[i].valueThere);
    EXPECT_EQ(ran[i].parent, expected[i].parent);
    EXPECT_EQ(ran[i].elevated, expected[i].elevated);
  }
  // Every value is gone after logon. That includes "!D", which is deleted only after its program
  // has run.
  for (const std::u16string& key : {machineKey, machine32Key, userKey})
    EXPECT_TRUE(machine.RegistryTree().Find(key)->values.empty()) << ToUtf8(key);
}

TEST(SimRestart, BootActionsRunInOrderAfterTheShutdown) {
  SimMachine machine;
  machine.Files().PutText(u"C:\\App\\old.txt", "x");
  SimProcess& app = machine.CreateProcess(u"C:\\App\\app.exe", u"app.exe");
  ASSERT_TRUE(app.port().files.MoveFileExW(u"C:\\App\\old.txt", u"", kLater).ok());
  std::vector<std::string> seen;
  // Where a model of scheduled tasks puts its boot trigger: after the file operations.
  machine.bootActions.insert(machine.bootActions.begin() + 1,
                             {"tasks at boot", [&](SimMachine& m) {
                                // Inserted at position 1, this action runs after the shutdown and
                                // after the file operations, so it sees the file gone and the app
                                // ended.
                                seen.push_back(m.Files().FileExists(u"C:\\App\\old.txt")
                                                   ? "file still there"
                                                   : "file gone");
                                seen.push_back(app.running() ? "app running" : "app ended");
                              }});
  // Restart returns the machine itself, so calls can chain after it.
  EXPECT_EQ(&machine.Restart(), &machine);
  EXPECT_EQ(seen, (std::vector<std::string>{"file gone", "app ended"}));
}

}  // namespace
}  // namespace qoz::sim
