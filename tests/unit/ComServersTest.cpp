// COM servers: the in-process call of a server's own entry on a worker thread with its time
// limit (registry changes made by the entry, a missing file, entry or image, a hang), regsvr32
// for 64-bit servers, and the 64-bit process that hands a 32-bit server to SysWOW64's regsvr32.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "base/Text.h"
#include "core/RunContext.h"
#include "platform/Processes.h"
#include "platform/sim/SimMachine.h"
#include "steps/ComServers.h"
#include "tests/support/Bed.h"

namespace qoz {
namespace {

constexpr char16_t kServer[] = u"C:\\Program Files (x86)\\My App\\server.dll";
constexpr char16_t kClassKey[] =
    u"SOFTWARE\\Classes\\CLSID\\{0D3A0A4E-1C3B-4F5E-9A51-2C6E0B7F1A11}";
constexpr char16_t kServerKey[] =
    u"SOFTWARE\\Classes\\CLSID\\{0D3A0A4E-1C3B-4F5E-9A51-2C6E0B7F1A11}\\InprocServer32";

// What a real server's entries do from inside the process that calls them: DllRegisterServer
// writes its class key with the server's path, DllUnregisterServer deletes it.
sim::SimExport Registers() {
  sim::SimExport entry;
  entry.run = [](sim::SimProcess& process) {
    port::Registry& registry = process.port().registry;
    const auto key =
        registry.RegCreateKeyExW(port::kHkeyLocalMachine, kServerKey, 0, port::kKeyWrite);
    if (!key.ok()) return;
    (void)registry.RegSetValueExW(key.value, u"", port::kRegSz, ToUtf16LeBytesZ(kServer));
    (void)registry.RegCloseKey(key.value);
  };
  return entry;
}
sim::SimExport Unregisters() {
  sim::SimExport entry;
  entry.run = [](sim::SimProcess& process) {
    port::Registry& registry = process.port().registry;
    (void)registry.RegDeleteKeyW(port::kHkeyLocalMachine, kServerKey);
    (void)registry.RegDeleteKeyW(port::kHkeyLocalMachine, kClassKey);
  };
  return entry;
}

std::string Changes(const sim::SimSnapshot& before, sim::SimMachine& machine) {
  return sim::DiffText(sim::Diff(before, machine.Snapshot()));
}

bool Loaded(const testing::ProcessBed& bed) {
  const auto& modules = bed.process.modules;
  return std::any_of(modules.begin(), modules.end(),
                     [](const std::u16string& m) { return EqualsIgnoringCase(m, kServer); });
}

TEST(ComServersTest, TheServersOwnEntriesRegisterAndUnregisterIt) {
  testing::ProcessBed bed;
  bed.machine.PutLibrary(kServer);
  bed.machine.AddExport(kServer, "DllRegisterServer", Registers());
  bed.machine.AddExport(kServer, "DllUnregisterServer", Unregisters());
  bed.machine.RegistryTree().MakeKey(u"HKLM\\SOFTWARE\\Classes\\Wow6432Node\\CLSID");
  const std::size_t handles = bed.process.HandleCount();
  const sim::SimSnapshot before = bed.machine.Snapshot();

  // Our process is a 32-bit one: the server's writes land in the 32-bit view.
  EXPECT_TRUE(RegisterServer(bed.run, kServer));
  EXPECT_EQ(Changes(before, bed.machine),
            "added key HKLM\\SOFTWARE\\Classes\\Wow6432Node\\CLSID\\"
            "{0D3A0A4E-1C3B-4F5E-9A51-2C6E0B7F1A11}\n"
            "added key HKLM\\SOFTWARE\\Classes\\Wow6432Node\\CLSID\\"
            "{0D3A0A4E-1C3B-4F5E-9A51-2C6E0B7F1A11}\\InprocServer32\n"
            "added value HKLM\\SOFTWARE\\Classes\\Wow6432Node\\CLSID\\"
            "{0D3A0A4E-1C3B-4F5E-9A51-2C6E0B7F1A11}\\InprocServer32: (default)\n");
  EXPECT_TRUE(UnregisterServer(bed.run, kServer));
  EXPECT_EQ(Changes(before, bed.machine), "");

  ASSERT_EQ(bed.process.threads.size(), 2u);
  EXPECT_EQ(bed.process.threads[0]->entry, "DllRegisterServer");
  EXPECT_EQ(bed.process.threads[1]->entry, "DllUnregisterServer");
  EXPECT_FALSE(bed.process.threads[1]->terminated);
  EXPECT_FALSE(Loaded(bed));  // freed again: the file can go
  EXPECT_EQ(bed.process.HandleCount(), handles);
  EXPECT_TRUE(bed.process.port().files.DeleteFileW(kServer).ok());
}

TEST(ComServersTest, AServerThatCannotBeCalledGivesFalseAndLeavesNothingLoaded) {
  struct Case {
    const char* what;
    void (*prepare)(sim::SimMachine&);
  };
  const Case cases[] = {
      {"missing file", [](sim::SimMachine&) {}},
      {"no DllUnregisterServer export",
       [](sim::SimMachine& m) { m.AddExport(kServer, "DllRegisterServer", Registers()); }},
      {"a file that is no image",
       [](sim::SimMachine& m) { m.Files().PutText(kServer, "not a library"); }},
      {"a 64-bit server in a 32-bit process",
       [](sim::SimMachine& m) {
         m.PutLibrary(kServer, true);
         m.AddExport(kServer, "DllUnregisterServer", Unregisters());
       }},
  };
  for (const Case& c : cases) {
    testing::ProcessBed bed;
    c.prepare(bed.machine);
    bed.machine.RegistryTree().MakeKey(u"HKLM\\SOFTWARE\\Classes\\Wow6432Node\\CLSID");
    const sim::SimSnapshot before = bed.machine.Snapshot();
    EXPECT_FALSE(UnregisterServer(bed.run, kServer)) << c.what;
    EXPECT_FALSE(Loaded(bed)) << c.what;
    EXPECT_TRUE(bed.process.threads.empty()) << c.what;
    EXPECT_EQ(Changes(before, bed.machine), "") << c.what;
  }
}

// The entry gets 10 seconds of the virtual clock. One that returns within them frees its
// library; one that runs on is ended, and its library stays loaded.
TEST(ComServersTest, AnEntryThatRunsPastTenSecondsIsEnded) {
  struct Case {
    std::uint64_t runMs;
    bool hangs;
    bool result;
    std::uint64_t waitedMs;
  };
  const Case cases[] = {{0, false, true, 0},
                        {9999, false, true, 9999},
                        {10000, false, true, 10000},
                        {10001, false, false, 10000},
                        {0, true, false, 10000}};
  for (const Case& c : cases) {
    testing::ProcessBed bed;
    bed.machine.PutLibrary(kServer);
    sim::SimExport entry = Unregisters();
    entry.runMs = c.runMs;
    entry.hangs = c.hangs;
    bed.machine.AddExport(kServer, "DllUnregisterServer", entry);
    const std::size_t handles = bed.process.HandleCount();
    const std::uint64_t start = bed.machine.TickCount();

    EXPECT_EQ(UnregisterServer(bed.run, kServer), c.result) << c.runMs;
    EXPECT_EQ(bed.machine.TickCount() - start, c.waitedMs) << c.runMs;
    ASSERT_EQ(bed.process.threads.size(), 1u);
    EXPECT_EQ(bed.process.threads[0]->terminated, !c.result) << c.runMs;
    EXPECT_EQ(Loaded(bed), !c.result) << c.runMs;
    EXPECT_EQ(bed.process.HandleCount(), handles) << c.runMs;  // the thread handle is closed
  }
}

// A 64-bit server goes to the System folder's regsvr32.exe, which the caller reaches with the
// redirection off.
TEST(ComServersTest, Regsvr32RunsHiddenWithTheQuotedPathAndItsExitCodeCounts) {
  constexpr char16_t kRegsvr32[] = u"C:\\Windows\\System32\\regsvr32.exe";
  constexpr char16_t kServer64[] = u"C:\\Program Files\\My App\\server 64.dll";
  struct Case {
    bool present;
    std::uint32_t exitCode;
    bool unregister;
    bool result;
    const char16_t* arguments;
  };
  const Case cases[] = {
      {true, 0, true, true, u"/u /s \"C:\\Program Files\\My App\\server 64.dll\""},
      {true, 0, false, true, u"/s \"C:\\Program Files\\My App\\server 64.dll\""},
      {true, 3, true, false, u"/u /s \"C:\\Program Files\\My App\\server 64.dll\""},
      {true, 5, false, false, u"/s \"C:\\Program Files\\My App\\server 64.dll\""},
      {false, 0, true, false, nullptr},
  };
  for (const Case& c : cases) {
    testing::ProcessBed bed;
    bed.process.redirectionOff = true;
    if (c.present) bed.machine.ScriptProgram(kRegsvr32, c.exitCode, 500);
    const bool result = c.unregister
                            ? UnregisterWithRegsvr32(bed.run, u"C:\\Windows\\System32", kServer64)
                            : RegisterWithRegsvr32(bed.run, u"C:\\Windows\\System32", kServer64);
    EXPECT_EQ(result, c.result) << c.exitCode;
    const auto started = bed.Started();
    if (!c.present) {
      EXPECT_TRUE(started.empty());
      continue;
    }
    ASSERT_EQ(started.size(), 1u);
    EXPECT_TRUE(EqualsIgnoringCase(started[0]->imagePath, kRegsvr32));
    EXPECT_TRUE(Contains(started[0]->commandLine, c.arguments)) << ToUtf8(started[0]->commandLine);
    EXPECT_EQ(started[0]->startupShowWindow, port::kSwHide);
    EXPECT_FALSE(started[0]->running());  // waited for
  }
}

// A 64-bit process loads no 32-bit library: a 32-bit server goes to the 32-bit regsvr32.exe.
TEST(ComServersTest, ASixtyFourBitProcessHandsAThirtyTwoBitServerToSysWow64Regsvr32) {
  constexpr char16_t kRegsvr32Wow[] = u"C:\\Windows\\SysWOW64\\regsvr32.exe";
  testing::ProcessBed bed;
  bed.process.is64BitImage = true;
  bed.run.folders.SysWow64Folder = u"C:\\Windows\\SysWOW64";
  bed.machine.PutLibrary(kServer);
  bed.machine.AddExport(kServer, "DllUnregisterServer", Unregisters());
  bed.machine.ScriptProgram(kRegsvr32Wow, 0, 100);

  EXPECT_TRUE(UnregisterServer(bed.run, kServer));
  EXPECT_TRUE(bed.process.threads.empty());
  ASSERT_EQ(bed.Started().size(), 1u);
  EXPECT_TRUE(EqualsIgnoringCase(bed.Started()[0]->imagePath, kRegsvr32Wow));
  EXPECT_TRUE(Contains(bed.Started()[0]->commandLine,
                       u"/u /s \"C:\\Program Files (x86)\\My App\\server.dll\""));

  bed.machine.ScriptProgram(kRegsvr32Wow, 1, 100);
  EXPECT_FALSE(RegisterServer(bed.run, kServer));
}

}  // namespace
}  // namespace qoz
