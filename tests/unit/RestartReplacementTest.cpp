// Work left for the next restart: deletions and replacements the system carries out at boot,
// the System-folder rewrite of a 32-bit program on 64-bit Windows, and the folders held by
// something else. Each is checked by restarting the simulated machine and comparing its
// snapshots.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "base/Text.h"
#include "core/SystemFolders.h"
#include "core/WindowsVersion.h"
#include "files/RestartReplacement.h"
#include "tests/support/Bed.h"

namespace qoz::testing {
namespace {

constexpr char16_t kFolder[] = u"C:\\Sample Program";
constexpr char16_t kLibrary[] = u"C:\\Sample Program\\Library Module.dll";
constexpr char16_t kLibraryShort[] = u"C:\\SAMPLE~1\\LIBRAR~1.DLL";
constexpr char16_t kUpdate[] = u"C:\\Sample Program\\Library Update.new";
constexpr char16_t kUpdateShort[] = u"C:\\SAMPLE~1\\LIBRAR~1.NEW";

// A qozun process on the release, with the Windows version and folders read as at start, and
// C:\Sample Program holding a library that a running program has loaded.
struct RestartBed : ProcessBed {
  explicit RestartBed(sim::WindowsRelease release = sim::WindowsRelease::k10, bool is64Bit = true)
      : ProcessBed(release, is64Bit) {
    IdentifyWindows(run.port.system, run.windows);
    FindSystemFolders(run);
    disk().PutText(kLibrary, "old");
    disk().PutText(kUpdate, "new");
    sim::SimProcess& user = machine.CreateProcess(u"C:\\Sample Program\\app.exe", u"app.exe");
    user.modules.push_back(kLibrary);
  }

  std::string ChangesSince(const sim::SimSnapshot& before) {
    return sim::DiffText(sim::Diff(before, machine.Snapshot()));
  }
  std::vector<std::u16string> PendingSources() {
    std::vector<std::u16string> sources;
    for (const auto& pending : disk().pendingRenames) sources.push_back(pending.source);
    return sources;
  }
};

TEST(ReplaceAtRestart, AHeldFileIsDeletedAtTheRestartAndNothingElseChanges) {
  RestartBed bed;
  ASSERT_FALSE(bed.process.port().files.DeleteFileW(kLibrary).ok());
  const sim::SimSnapshot before = bed.machine.Snapshot();

  ReplaceAtRestart(bed.run, kLibrary, u"");
  // Recorded by its 8.3 form, as a deletion.
  ASSERT_EQ(bed.disk().pendingRenames.size(), 1u);
  EXPECT_EQ(bed.disk().pendingRenames[0].source, kLibraryShort);
  EXPECT_EQ(bed.disk().pendingRenames[0].target, u"");
  EXPECT_TRUE(bed.disk().FileExists(kLibrary));

  bed.machine.Restart();
  EXPECT_EQ(bed.ChangesSince(before), "removed file C:\\Sample Program\\Library Module.dll\n");
}

TEST(ReplaceAtRestart, DeletionsAreCarriedOutInTheOrderScheduled) {
  struct Case {
    const char* name;
    std::vector<std::u16string> order;
    std::string changes;
  };
  const Case cases[] = {
      {"file, then its folder",
       {kLibrary, kFolder},
       "removed folder C:\\Sample Program\n"
       "removed file C:\\Sample Program\\Library Module.dll\n"},
      // The folder's turn comes while the file is still in it: the folder stays.
      {"folder, then its file",
       {kFolder, kLibrary},
       "removed file C:\\Sample Program\\Library Module.dll\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RestartBed bed;
    ASSERT_TRUE(bed.process.port().files.DeleteFileW(kUpdate).ok());
    const sim::SimSnapshot before = bed.machine.Snapshot();
    for (const std::u16string& path : c.order) ReplaceAtRestart(bed.run, path, u"");
    bed.machine.Restart();
    EXPECT_EQ(bed.ChangesSince(before), c.changes);
  }
}

// A path beyond MAX_PATH reaches the system in its long-path form.
TEST(ReplaceAtRestart, APathBeyondMaxPathIsScheduledToo) {
  RestartBed bed;
  std::u16string folder = kFolder;
  while (folder.size() < 280) folder += u"\\" + std::u16string(40, u'f');
  const std::u16string file = folder + u"\\deep.dll";
  bed.disk().PutText(file, "deep");
  const sim::SimSnapshot before = bed.machine.Snapshot();
  ReplaceAtRestart(bed.run, file, u"");
  bed.machine.Restart();
  EXPECT_EQ(bed.ChangesSince(before), "removed file " + ToUtf8(file) + "\n");
}

// The update replaces the held library at the restart on every NT release; the target goes by
// its long name, except on Windows 2000, which gets its 8.3 form.
TEST(ReplaceAtRestart, ReplacementTakesTheTargetsPlaceAtTheRestart) {
  struct Case {
    sim::WindowsRelease release;
    bool is64Bit;
    const char16_t* recordedTarget;
  };
  const Case cases[] = {
      {sim::WindowsRelease::k2000, false, kLibraryShort},
      {sim::WindowsRelease::kXp, false, kLibrary},
      {sim::WindowsRelease::k7, false, kLibrary},
      {sim::WindowsRelease::k10, true, kLibrary},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.release));
    RestartBed bed(c.release, c.is64Bit);
    const sim::SimSnapshot before = bed.machine.Snapshot();

    ReplaceAtRestart(bed.run, kUpdate, kLibrary);
    ASSERT_EQ(bed.disk().pendingRenames.size(), 1u);
    const sim::SimPendingRename& pending = bed.disk().pendingRenames[0];
    EXPECT_EQ(pending.source, kUpdateShort);
    EXPECT_EQ(pending.target, c.recordedTarget);
    EXPECT_TRUE(pending.replaceExisting);

    bed.machine.Restart();
    EXPECT_EQ(bed.disk().Text(kLibrary), "new");
    EXPECT_EQ(bed.ChangesSince(before),
              "changed file C:\\Sample Program\\Library Module.dll (content 3 bytes -> 3 bytes)\n"
              "removed file C:\\Sample Program\\Library Update.new\n");
  }
}

// A target in the System folder means the folder this 32-bit program sees. The system carries
// the record out unredirected, so on 64-bit Windows, while the redirection is on, the target
// is written with the SysWOW64 folder.
TEST(ReplaceAtRestart, SystemFolderTargetOfA32BitProgramOn64BitWindows) {
  struct Case {
    const char* name;
    bool is64Bit;
    bool redirectionOff;
    const char16_t* replaced;  // the file that gets the update
  };
  const Case cases[] = {
      {"64-bit, redirection on", true, false, u"C:\\Windows\\SysWOW64\\helper.dll"},
      {"64-bit, redirection off", true, true, u"C:\\Windows\\system32\\helper.dll"},
      {"32-bit", false, false, u"C:\\Windows\\system32\\helper.dll"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RestartBed bed(sim::WindowsRelease::k10, c.is64Bit);
    const std::u16string system32 = u"C:\\Windows\\system32\\helper.dll";
    const std::u16string sysWow64 = u"C:\\Windows\\SysWOW64\\helper.dll";
    bed.disk().PutText(system32, "old");
    if (c.is64Bit) bed.disk().PutText(sysWow64, "old");
    if (c.redirectionOff) {
      ASSERT_NE(DisableFileRedirection(bed.run.port.system, bed.run.redirection), 0);
    }

    // Written in another case than the folder Windows reports.
    ReplaceAtRestart(bed.run, kUpdate, u"C:\\WINDOWS\\SYSTEM32\\helper.dll");
    bed.machine.Restart();
    EXPECT_EQ(bed.disk().Text(c.replaced), "new");
    for (const std::u16string& other : {system32, sysWow64}) {
      if (other != c.replaced && bed.disk().FileExists(other)) {
        EXPECT_EQ(bed.disk().Text(other), "old") << ToUtf8(other);
      }
    }
  }
}

// A deletion works the same way: while the redirection is on, the System folder's file this
// program sees is the SysWOW64 one, and the 64-bit file of the same name must survive the
// restart.
TEST(ReplaceAtRestart, SystemFolderDeletionOfA32BitProgramDeletesTheFileItSaw) {
  for (const bool redirectionOff : {false, true}) {
    SCOPED_TRACE(redirectionOff ? "redirection off" : "redirection on");
    RestartBed bed;
    const std::u16string system32 = u"C:\\Windows\\system32\\helper.dll";
    const std::u16string sysWow64 = u"C:\\Windows\\SysWOW64\\helper.dll";
    bed.disk().PutText(system32, "64");
    bed.disk().PutText(sysWow64, "32");
    if (redirectionOff) {
      ASSERT_NE(DisableFileRedirection(bed.run.port.system, bed.run.redirection), 0);
    }
    ReplaceAtRestart(bed.run, system32, u"");
    bed.machine.Restart();
    EXPECT_EQ(bed.disk().FileExists(system32), !redirectionOff);
    EXPECT_EQ(bed.disk().FileExists(sysWow64), redirectionOff);
  }
}

TEST(ReplaceAtRestart, NothingIsScheduledOutsideWindowsNt) {
  for (const sim::WindowsRelease release :
       {sim::WindowsRelease::k95, sim::WindowsRelease::k98, sim::WindowsRelease::kMe}) {
    SCOPED_TRACE(static_cast<int>(release));
    RestartBed bed(release, false);
    const sim::SimSnapshot before = bed.machine.Snapshot();
    ReplaceAtRestart(bed.run, kUpdate, kLibrary);
    ReplaceAtRestart(bed.run, kLibrary, u"");
    EXPECT_TRUE(bed.disk().pendingRenames.empty());
    bed.machine.Restart();
    EXPECT_EQ(bed.ChangesSince(before), "");
  }
}

// A failing call is passed over: without an 8.3 form the source goes by its long name; a
// refused record leaves nothing behind, and the caller goes on.
TEST(ReplaceAtRestart, FailingCallsAreIgnored) {
  struct Case {
    sim::SimCall call;
    std::vector<std::u16string> recorded;
  };
  const Case cases[] = {
      {sim::SimCall::GetShortPathNameW, {kLibrary, kUpdateShort}},
      {sim::SimCall::MoveFileExW, {kUpdateShort}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(sim::SimCallName(c.call)));
    RestartBed bed;
    bed.machine.Faults().Fail(c.call, winerr::kAccessDenied);
    ReplaceAtRestart(bed.run, kLibrary, u"");
    ReplaceAtRestart(bed.run, kUpdate, u"");
    ASSERT_EQ(bed.machine.Faults().Injected().size(), 1u);
    EXPECT_EQ(bed.machine.Faults().Injected()[0].call, c.call);
    EXPECT_EQ(bed.PendingSources(), c.recorded);
  }
}

TEST(ScheduleLockedFolders, SchedulesTheListedFoldersStillThereAndEmptiesTheList) {
  struct Case {
    std::vector<std::u16string> listed;
    std::int16_t rebootBefore;
    std::vector<std::u16string> recorded;  // by their 8.3 forms
    std::int16_t rebootAfter;
  };
  const std::u16string data = u"C:\\Sample Program\\Data";
  const std::u16string logs = u"C:\\Sample Program\\Logs";
  const std::u16string gone = u"C:\\Sample Program\\Gone";
  const Case cases[] = {
      // A missing folder and a file are passed over.
      {{data, gone, kLibrary, logs}, 0, {u"C:\\SAMPLE~1\\Data", u"C:\\SAMPLE~1\\Logs"}, 1},
      {{data}, 1, {u"C:\\SAMPLE~1\\Data"}, 1},
      {{u"c:\\sample program\\LOGS"}, 2, {u"C:\\SAMPLE~1\\LOGS"}, 2},  // never lowered
      {{gone, kLibrary}, 0, {}, 0},  // nothing scheduled, no restart asked for
      {{}, 0, {}, 0},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(i);
    RestartBed bed;
    bed.disk().MakeFolders(data);
    bed.disk().MakeFolders(logs);
    bed.run.LockedFolderList = c.listed;
    bed.run.RebootState = c.rebootBefore;

    ScheduleLockedFolders(bed.run);
    EXPECT_EQ(bed.PendingSources(), c.recorded);
    EXPECT_EQ(bed.run.RebootState, c.rebootAfter);
    EXPECT_TRUE(bed.run.LockedFolderList.empty());
    bed.machine.Restart();
    for (const std::u16string& folder : c.listed)
      EXPECT_FALSE(bed.disk().FolderExists(folder)) << ToUtf8(folder);
  }
}

TEST(ScheduleUnlessLocked, AListedFolderIsLeftToTheLockedFoldersWhateverItsCase) {
  struct Case {
    const char16_t* path;
    bool scheduled;
  };
  const Case cases[] = {
      {u"C:\\Sample Program\\Data", false},
      {u"c:\\SAMPLE PROGRAM\\data", false},
      {u"C:\\Sample Program\\Data\\file.txt", true},
      {kFolder, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.path));
    RestartBed bed;
    bed.disk().PutText(u"C:\\Sample Program\\Data\\file.txt", "x");
    bed.run.LockedFolderList = {u"C:\\Sample Program\\Data"};

    ScheduleUnlessLocked(bed.run, c.path);
    EXPECT_EQ(bed.disk().pendingRenames.size(), c.scheduled ? 1u : 0u);
    EXPECT_EQ(bed.run.RebootState, c.scheduled ? 1 : 0);
    EXPECT_EQ(bed.run.LockedFolderList.size(), 1u);
  }
}

}  // namespace
}  // namespace qoz::testing
