// The deletion guard: path containment, the protected folders of the machine, the program
// folder that is itself protected, and the adversarial table of roots every pattern, tree and
// listing walk is run against, each checked on the machine's snapshot.
#include <gtest/gtest.h>

#include <functional>

#include "base/Text.h"
#include "files/DeletionGuard.h"
#include "files/FileOperations.h"
#include "files/FolderListing.h"
#include "tests/support/FileBed.h"

namespace qoz::testing {
namespace {

TEST(DeletionGuard, ContainmentStopsAtTheBackslash) {
  struct Case {
    const char16_t* path;
    const char16_t* folder;
    bool inside;
  };
  const Case cases[] = {
      {u"C:\\App", u"C:\\App", true},
      {u"C:\\App\\x.dll", u"C:\\App", true},
      {u"c:\\app\\SUB\\x.dll", u"C:\\App\\", true},
      {u"\\\\?\\C:\\App\\x.dll", u"C:\\App\\\\", true},
      {u"C:\\App\\", u"\\\\?\\c:\\APP", true},
      {u"\\\\?\\UNC\\server\\share\\App\\a", u"\\\\server\\share\\App", true},
      {u"C:\\Apple\\x.dll", u"C:\\App", false},
      {u"C:\\Apple", u"C:\\App", false},
      {u"C:\\Ap", u"C:\\App", false},
      {u"C:\\App", u"C:\\App\\x.dll", false},
      {u"D:\\App\\x.dll", u"C:\\App", false},
      {u"C:\\App\\x.dll", u"", false},
      {u"C:\\App\\x.dll", u"C:\\", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsInsideFolder(c.path, c.folder), c.inside)
        << ToUtf8(c.path) << " in " << ToUtf8(c.folder);
}

TEST(DeletionGuard, ProtectedFoldersOfEveryProfile) {
  FileBed bed;
  bed.disk().MakeFolders(u"C:\\Users\\Bob\\Desktop");
  bed.disk().MakeFolders(u"C:\\Users\\Bob\\Documents\\Games");
  struct Case {
    const char16_t* folder;
    bool isProtected;
  };
  const Case cases[] = {
      {u"C:\\", true},
      {u"C:", true},
      {u"\\\\server\\share", true},
      {u"C:\\Windows", true},
      {u"C:\\Windows\\System32", true},
      {u"C:\\Windows\\SysWOW64", true},
      {u"C:\\Program Files", true},
      {u"C:\\Program Files (x86)\\", true},
      {u"C:\\ProgramData", true},
      {u"C:\\Users", true},
      {u"C:\\Users\\User", true},
      {u"C:\\Users\\User\\Documents", true},
      {u"C:\\Users\\User\\AppData", true},
      {u"C:\\Users\\User\\AppData\\Roaming", true},
      {u"C:\\Users\\User\\AppData\\Local\\Temp", true},
      {u"C:\\Users\\User\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs", true},
      {u"C:\\Users\\Bob", true},
      {u"\\\\?\\C:\\USERS\\BOB\\DESKTOP\\", true},
      {u"C:\\Users\\Bob\\Downloads", true},
      {u"C:\\Program Files\\App", false},
      {u"C:\\Program Files (x86)\\App", false},
      {u"C:\\ProgramData\\Vendor\\App", false},
      {u"C:\\Users\\Bob\\Documents\\Games", false},
      {u"C:\\Users\\User\\AppData\\Local\\Temp\\setup1", false},
      {u"C:\\Windowsy", false},
      {u"C:\\App", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsProtectedFolder(bed.run, c.folder), c.isProtected) << ToUtf8(c.folder);
}

// A program folder that is itself protected refuses every pattern and tree deletion, while a
// file named on its own still goes.
TEST(DeletionGuard, ProtectedProgramFolderRefusesBulkDeletion) {
  for (const char16_t* programFolder : {u"C:\\", u"C:", u"C:\\Users\\User\\Documents"}) {
    SCOPED_TRACE(ToUtf8(programFolder));
    FileBed bed;
    RunContext& run = bed.run;
    bed.disk().PutText(u"C:\\App\\a.txt", "a");
    bed.disk().PutText(u"C:\\App\\b.txt", "b");
    bed.disk().PutText(u"C:\\App\\Sub\\c.txt", "c");
    run.question.ActualCurDir = programFolder;
    const sim::SimSnapshot before = bed.machine.Snapshot();
    EXPECT_FALSE(Kill(run, u"C:\\App\\*.txt"));
    EXPECT_FALSE(DeleteFolderTree(run, u"C:\\App\\Sub"));
    EXPECT_EQ(sim::DiffText(sim::Diff(before, bed.machine.Snapshot())), "");
    EXPECT_EQ(run.files.RefusedDeletions,
              (std::vector<std::u16string>{u"C:\\App\\*.txt", u"C:\\App\\Sub"}));
    EXPECT_TRUE(Kill(run, u"C:\\App\\a.txt"));
    EXPECT_EQ(sim::DiffText(sim::Diff(before, bed.machine.Snapshot())),
              "removed file C:\\App\\a.txt\n");
  }
}

}  // namespace
}  // namespace qoz::testing
