// The simulated file system's Windows rules that Wine cannot show or that the conformance
// suite does not reach: programs holding their files, locked ranges, junctions, shares,
// MAX_PATH, working folders, System-folder redirection, 8.3 names and search patterns.
#include <gtest/gtest.h>

#include "base/Text.h"
#include "tests/support/FileBed.h"

namespace qoz::testing {
namespace {

using namespace port;
namespace fe = port::fileerr;

TEST(SimFileSystem, RunningProgramsAndLoadedModulesHoldTheirFiles) {
  FileBed bed;
  bed.disk().PutExecutable(u"C:\\App\\app.exe", 1, 0);
  bed.disk().PutFile(u"C:\\App\\helper.dll");
  sim::SimProcess& app = bed.machine.CreateProcess(u"C:\\App\\app.exe", u"app.exe");
  // The module is listed in upper case, yet it still holds helper.dll, so module paths match
  // without regard to case.
  app.modules.push_back(u"C:\\App\\HELPER.DLL");
  FileSystem& files = bed.process.port().files;
  // Both the image of a running process and a loaded module refuse deletion with access denied.
  EXPECT_EQ(files.DeleteFileW(u"C:\\App\\app.exe").error, winerr::kAccessDenied);
  EXPECT_EQ(files.DeleteFileW(u"C:\\App\\helper.dll").error, winerr::kAccessDenied);
  // Even with share mode 7, which shares read, write and delete, opening the running image for
  // writing is a sharing violation.
  EXPECT_EQ(files.CreateFileW(u"C:\\App\\app.exe", kGenericWrite, 7, kOpenExisting, 0).error,
            fe::kSharingViolation);
  // Copying over the running image is refused in the same way.
  EXPECT_EQ(files.CopyFileW(u"C:\\App\\helper.dll", u"C:\\App\\app.exe", false).error,
            fe::kSharingViolation);
  // Reading and renaming on the same volume work, as on Windows.
  const auto read =
      files.CreateFileW(u"C:\\App\\app.exe", kGenericRead, kFileShareRead, kOpenExisting, 0);
  ASSERT_TRUE(read.ok());
  EXPECT_TRUE(bed.process.port().system.CloseHandle(read.value).ok());
  EXPECT_TRUE(files.MoveFileExW(u"C:\\App\\helper.dll", u"C:\\App\\old.dll", 0).ok());
  app.modules.clear();
  // Both files can be deleted only once the module list is empty and the process has ended.
  app.Terminate(0);
  EXPECT_TRUE(files.DeleteFileW(u"C:\\App\\app.exe").ok());
  EXPECT_TRUE(files.DeleteFileW(u"C:\\App\\old.dll").ok());
}

TEST(SimFileSystem, LockedRangesAndDeletionWhileOpen) {
  FileBed bed;
  bed.disk().PutText(u"C:\\Data\\log.txt", "0123456789");
  // This locks bytes 4 and 5: the offset is 4 and the length is 2.
  bed.disk().LockRange(u"C:\\Data\\log.txt", 4, 2);
  FileSystem& files = bed.process.port().files;
  const auto file = files.CreateFileW(u"C:\\Data\\log.txt", kGenericRead,
                                      kFileShareRead | kFileShareDelete, kOpenExisting, 0);
  ASSERT_TRUE(file.ok());
  std::uint8_t buffer[10];
  // The first read takes bytes 0 to 3 and stops just short of the lock.
  EXPECT_EQ(files.ReadFile(file.value, buffer, 4).value, 4u);
  // The second read starts at offset 4, inside the locked range, so it fails.
  EXPECT_EQ(files.ReadFile(file.value, buffer, 4).error, fe::kLockViolation);
  // Shared for deletion: the name stays until the last handle goes.
  EXPECT_TRUE(files.DeleteFileW(u"C:\\Data\\log.txt").ok());
  EXPECT_TRUE(bed.Exists(u"C:\\Data\\log.txt"));
  // A file whose deletion is pending cannot be opened again, whatever share mode is asked for.
  EXPECT_EQ(files.CreateFileW(u"C:\\Data\\log.txt", kGenericRead, 7, kOpenExisting, 0).error,
            winerr::kAccessDenied);
  // The pending name still counts as content, so the folder is not empty.
  EXPECT_EQ(files.RemoveDirectoryW(u"C:\\Data").error, fe::kDirNotEmpty);
  EXPECT_TRUE(bed.process.port().system.CloseHandle(file.value).ok());
  // Closing the last handle completes the deletion.
  EXPECT_FALSE(bed.Exists(u"C:\\Data\\log.txt"));
  EXPECT_TRUE(files.RemoveDirectoryW(u"C:\\Data").ok());
  // Another program's handle, set up in one line.
  bed.disk().PutText(u"C:\\Data\\busy.txt", "b");
  // Occupy stands for a handle held by another program. Share mode 0 shuts everyone else out until
  // the returned owner is reset.
  auto held = bed.disk().Occupy(u"C:\\Data\\busy.txt", kGenericRead | kGenericWrite, 0);
  EXPECT_EQ(files.DeleteFileW(u"C:\\Data\\busy.txt").error, fe::kSharingViolation);
  held.reset();
  EXPECT_TRUE(files.DeleteFileW(u"C:\\Data\\busy.txt").ok());
}

TEST(SimFileSystem, JunctionsAreFollowedInsidePathsAndRemovedAsLinks) {
  FileBed bed;
  // The setup helpers throw on a drive the machine does not have, while the API returns an error
  // code for it, as the next test shows.
  EXPECT_THROW(bed.disk().PutText(u"Q:\\x.txt", "x"), std::invalid_argument);
  bed.disk().AddDrive(u'D');
  bed.disk().PutText(u"D:\\Elsewhere\\precious.txt", "p");
  bed.disk().AddJunction(u"C:\\App\\Link", u"D:\\Elsewhere");
  FileSystem& files = bed.process.port().files;
  const auto attributes = files.GetFileAttributesW(u"C:\\App\\Link");
  // A junction reports itself as a directory that is also a reparse point.
  EXPECT_EQ(attributes.value, kFileAttributeDirectory | kFileAttributeReparsePoint);
  // A path through the junction resolves onto D:.
  EXPECT_TRUE(files.GetFileAttributesW(u"C:\\App\\Link\\precious.txt").ok());
  const auto found = files.FindFirstFileW(u"C:\\App\\*");
  ASSERT_TRUE(found.ok());
  auto entry = found.value.data;
  while (entry.fileName != u"Link") entry = files.FindNextFileW(found.value.handle).value;
  // The find data's reserved0 carries the reparse tag, here the mount-point tag of a junction.
  EXPECT_EQ(entry.reserved0, sim::kReparseTagMountPoint);
  (void)files.FindClose(found.value.handle);
  // Removing the junction leaves its target alone, though the target is not empty.
  EXPECT_TRUE(files.RemoveDirectoryW(u"C:\\App\\Link").ok());
  EXPECT_EQ(bed.disk().Text(u"D:\\Elsewhere\\precious.txt"), "p");
  // Moving a folder to another volume is refused; a file is copied when allowed.
  bed.disk().PutText(u"C:\\App\\a.txt", "a");
  // With flags 0, neither the folder nor the file may cross volumes; only the file moves once
  // copying is allowed.
  EXPECT_EQ(files.MoveFileExW(u"C:\\App", u"D:\\App", 0).error, fe::kNotSameDevice);
  EXPECT_EQ(files.MoveFileExW(u"C:\\App\\a.txt", u"D:\\a.txt", 0).error, fe::kNotSameDevice);
  EXPECT_TRUE(files.MoveFileExW(u"C:\\App\\a.txt", u"D:\\a.txt", kMoveFileCopyAllowed).ok());
  EXPECT_EQ(bed.disk().Text(u"D:\\a.txt"), "a");
}

TEST(SimFileSystem, PathFormsSharesAndMaxPath) {
  FileBed bed;
  bed.disk().AddShare(u"\\\\server\\share");
  FileSystem& files = bed.process.port().files;
  ASSERT_TRUE(files.CreateDirectoryW(u"\\\\server\\share\\Dir").ok());
  // The \\?\UNC form names the same share, and server, share and folder names match without regard
  // to case.
  EXPECT_TRUE(files.GetFileAttributesW(u"\\\\?\\UNC\\SERVER\\share\\dir").ok());
  // A known server with an unknown share gives kBadNetName, while an unknown server gives
  // kBadNetPath.
  EXPECT_EQ(files.GetFileAttributesW(u"\\\\server\\other\\x").error, fe::kBadNetName);
  EXPECT_EQ(files.GetFileAttributesW(u"\\\\nobody\\share\\x").error, fe::kBadNetPath);
  // Through the API, an undefined drive is an error code rather than the exception the setup
  // helpers throw.
  EXPECT_EQ(files.GetFileAttributesW(u"Q:\\x").error, winerr::kPathNotFound);

  // Relative paths, "..", "/" and trailing dots without the prefix; taken literally with it.
  bed.disk().MakeFolders(u"C:\\Tools");
  // Relative names resolve against the process's working folder, which in FileBed is C:\Tools, as
  // the next check shows.
  EXPECT_TRUE(files.CreateDirectoryW(u"Sub").ok());
  EXPECT_TRUE(bed.disk().FolderExists(u"C:\\Tools\\Sub"));
  // Forward slashes, the .. step and the trailing dot are all normalised.
  EXPECT_TRUE(files.GetFileAttributesW(u"C:/Tools/Sub/../Sub.").ok());
  EXPECT_EQ(files.GetFileAttributesW(u"\\\\?\\C:\\Tools\\Sub\\..\\Sub").error,
            winerr::kInvalidName);
  EXPECT_EQ(files.GetFileAttributesW(u"C:\\Tools\\a|b").error, winerr::kInvalidName);

  // MAX_PATH: 259 characters at most without the prefix, 247 for a new folder.
  const std::u16string folder = u"C:\\" + std::u16string(236, u'f');  // 239 characters
  EXPECT_TRUE(files.CreateDirectoryW(folder).ok());
  // 239 + 1 + 8 = 248, one more than the 247 a new folder may have. With 7 characters the total is
  // exactly 247.
  EXPECT_EQ(files.CreateDirectoryW(folder + u"\\12345678").error, fe::kFilenameExcedRange);
  EXPECT_TRUE(files.CreateDirectoryW(folder + u"\\1234567").ok());
  // 259 - 239 - 1 = 19 characters, so the full name reaches the limit of 259 exactly.
  const std::u16string name = folder + u"\\" + std::u16string(259 - folder.size() - 1, u'n');
  ASSERT_EQ(name.size(), 259u);
  const auto created = files.CreateFileW(name, kGenericWrite, 0, kCreateNew, 0);
  ASSERT_TRUE(created.ok());
  (void)bed.process.port().system.CloseHandle(created.value);
  // At 260 characters without the prefix, the path counts as not found.
  EXPECT_EQ(files.GetFileAttributesW(name + u"x").error, winerr::kPathNotFound);
  // With the prefix the length limit no longer applies, so the lookup reaches the folder and finds
  // no such file.
  EXPECT_EQ(files.GetFileAttributesW(u"\\\\?\\" + name + u"x").error, winerr::kFileNotFound);
  EXPECT_EQ(files.DeleteFileW(u"\\\\?\\" + name).error, winerr::kSuccess);
}

TEST(SimFileSystem, WorkingFoldersCannotBeRemoved) {
  FileBed bed;
  bed.disk().MakeFolders(u"C:\\Tools");
  // C:\Tools is the bed process's working folder, so removing it is a sharing violation until the
  // working folder moves elsewhere.
  EXPECT_EQ(bed.process.port().files.RemoveDirectoryW(u"C:\\Tools").error, fe::kSharingViolation);
  bed.disk().MakeFolders(u"C:\\Other");
  ASSERT_TRUE(bed.process.port().system.SetCurrentDirectoryW(u"C:\\Other").ok());
  EXPECT_TRUE(bed.process.port().files.RemoveDirectoryW(u"C:\\Tools").ok());
}

TEST(SimFileSystem, SystemFolderRedirectionOfA32BitProcess) {
  FileBed bed;
  // The bed's process is 32-bit, so its requests for System32 are sent to SysWOW64.
  bed.disk().PutText(u"C:\\Windows\\SysWOW64\\drv.dll", "32");
  bed.disk().PutText(u"C:\\Windows\\System32\\drv.dll", "64");
  bed.disk().PutText(u"C:\\Windows\\System32\\drivers\\etc\\hosts", "h");
  FileSystem& files = bed.process.port().files;
  auto size = [&](const std::u16string& path) {
    return files.GetFileAttributesExW(path).value.fileSizeLow;
  };
  EXPECT_EQ(size(u"C:\\Windows\\System32\\drv.dll"), 2u);
  // Even a lower-case prefixed path is redirected, so this delete removes the SysWOW64 file and
  // leaves the System32 one alone.
  EXPECT_TRUE(files.DeleteFileW(u"\\\\?\\c:\\windows\\system32\\drv.dll").ok());
  EXPECT_TRUE(bed.Exists(u"C:\\Windows\\System32\\drv.dll"));
  EXPECT_FALSE(bed.Exists(u"C:\\Windows\\SysWOW64\\drv.dll"));
  // Through Sysnative the process reaches the real System32, where the file still exists.
  EXPECT_TRUE(files.GetFileAttributesW(u"C:\\Windows\\Sysnative\\drv.dll").ok());
  // drivers\etc exists only under System32 and is still found, so that subfolder is not
  // redirected.
  EXPECT_TRUE(files.GetFileAttributesW(u"C:\\Windows\\System32\\drivers\\etc\\hosts").ok());
  // Switched off, System32 is itself.
  ASSERT_TRUE(bed.process.port().system.Wow64DisableWow64FsRedirection().ok());
  EXPECT_TRUE(files.DeleteFileW(u"C:\\Windows\\System32\\drv.dll").ok());
  EXPECT_FALSE(bed.Exists(u"C:\\Windows\\System32\\drv.dll"));
}

TEST(SimFileSystem, SearchPatternsAsWindowsMatchesThem) {
  struct Case {
    const char16_t* pattern;
    const char16_t* name;
    bool matches;
  };
  const Case cases[] = {
      {u"*.txt", u"a.TXT", true},
      {u"*.txt", u"a.txt.bak", false},
      {u"*.txt", u"a.b.txt", true},
      {u"*.", u"readme", true},
      {u"*.", u"read.me", false},
      {u"*.*", u"readme", true},
      {u"*", u".profile", true},
      {u"log*.*", u"log1.log", true},
      {u"log*.*", u"alog.txt", false},
      {u"?.txt", u"a.txt", true},
      {u"?.txt", u"ab.txt", false},
      {u"a?.txt", u"a.txt", true},  // "?" before "." may be empty
      {u"a??", u"a", true},
      {u"a*b", u"axxb", true},
      {u"a*b", u"axxc", false},
      {u"*.t*", u"x.tmp", true},
      {u"name", u"NAME", true},
      {u"*a*a*a*a*a*b", u"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false},
  };
  // NameMatches is static, so these patterns are checked without any disk.
  for (const auto& c : cases)
    EXPECT_EQ(sim::SimFileSystem::NameMatches(c.pattern, c.name), c.matches)
        << ToUtf8(c.pattern) << " / " << ToUtf8(c.name);
}

TEST(SimFileSystem, ShortNamesAreUniqueAndOpenTheirFiles) {
  FileBed bed;
  bed.disk().PutText(u"C:\\App\\Program Settings.config", "1");
  bed.disk().PutText(u"C:\\App\\Program Setup.config", "2");
  bed.disk().PutText(u"C:\\App\\readme.txt", "3");
  const sim::SimNode* first = bed.disk().Find(u"C:\\App\\Program Settings.config");
  const sim::SimNode* second = bed.disk().Find(u"C:\\App\\Program Setup.config");
  // Two long names that share the stem PROGRA and the extension CON are numbered in the order they
  // were created.
  EXPECT_EQ(first->shortName, u"PROGRA~1.CON");
  EXPECT_EQ(second->shortName, u"PROGRA~2.CON");
  // readme.txt already fits the 8.3 form, so it gets no short name.
  EXPECT_EQ(bed.disk().Find(u"C:\\App\\readme.txt")->shortName, u"");
  // The short name opens the same file.
  EXPECT_EQ(bed.disk().Text(u"C:\\App\\PROGRA~2.CON"), "2");
  FileSystem& files = bed.process.port().files;
  // *.con matches through the short name's extension, since the long names end in .config.
  const auto found = files.FindFirstFileW(u"C:\\App\\*.con");
  ASSERT_TRUE(found.ok());
  EXPECT_EQ(found.value.data.fileName, u"Program Settings.config");
  EXPECT_EQ(found.value.data.alternateFileName, u"PROGRA~1.CON");
  (void)files.FindClose(found.value.handle);
  // Many names of one stem still get distinct short names.
  std::set<std::u16string> names;
  for (int i = 0; i < 30; ++i) {
    const std::u16string name =
        u"C:\\Many\\Long File Name " + FromUtf8(std::to_string(i)) + u".txt";
    // PutText returns the new node, and its shortName goes into the set.
    names.insert(bed.disk().PutText(name, "x").shortName);
  }
  EXPECT_EQ(names.size(), 30u);
}

// GetShortPathNameW: each name with an 8.3 name gives way to it, everything else stays as
// written; the lookup sees what the process sees (working folder, redirection).
TEST(SimFileSystem, ShortPathNames) {
  FileBed bed;
  bed.disk().PutText(u"C:\\Long Folder\\Sub\\Data File.txt", "d");
  bed.disk().PutText(u"C:\\Long Folder\\short.txt", "s");
  bed.disk().PutText(u"C:\\Windows\\SysWOW64\\Long Helper.dll", "32");
  // Files put after this line get no short name, so Later File.txt keeps its long name in the
  // answer.
  bed.disk().generateShortNames = false;  // a volume that stopped making them
  bed.disk().PutText(u"C:\\Long Folder\\Later File.txt", "l");
  bed.process.currentDirectory = u"C:\\Long Folder";
  struct Case {
    const char16_t* path;
    const char16_t* shortPath;  // empty: fails
    std::uint32_t error;
  };
  // Only the names that have a short name change; separators and the spelling of every other part
  // stay as given. The System32 case finds its file through redirection yet keeps System32 in the
  // answer. A wildcard gives kInvalidName.
  const Case cases[] = {
      {u"C:\\Long Folder\\Sub\\Data File.txt", u"C:\\LONGFO~1\\Sub\\DATAFI~1.TXT", 0},
      {u"c:/long folder/sub/data file.txt", u"c:/LONGFO~1/sub/DATAFI~1.TXT", 0},
      {u"C:\\LONGFO~1\\short.txt", u"C:\\LONGFO~1\\short.txt", 0},
      {u"\\\\?\\C:\\Long Folder\\short.txt", u"\\\\?\\C:\\LONGFO~1\\short.txt", 0},
      {u"\\\\localhost\\C$\\Long Folder\\", u"\\\\localhost\\C$\\LONGFO~1\\", 0},
      {u"Sub\\..\\short.txt", u"Sub\\..\\short.txt", 0},
      {u"Sub\\Data File.txt", u"Sub\\DATAFI~1.TXT", 0},
      {u"C:\\Long Folder\\Later File.txt", u"C:\\LONGFO~1\\Later File.txt", 0},
      {u"C:\\Windows\\System32\\Long Helper.dll", u"C:\\Windows\\System32\\LONGHE~1.DLL", 0},
      {u"C:\\Long Folder\\none.txt", u"", winerr::kFileNotFound},
      {u"C:\\No Folder\\short.txt", u"", winerr::kPathNotFound},
      {u"C:\\Long Folder\\*.txt", u"", winerr::kInvalidName},
  };
  FileSystem& files = bed.process.port().files;
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.path));
    const auto answer = files.GetShortPathNameW(c.path);
    EXPECT_EQ(answer.value, c.shortPath);
    EXPECT_EQ(answer.error, c.error);
  }
  // A fault armed on this call takes the place of its result.
  bed.machine.Faults().Fail(sim::SimCall::GetShortPathNameW, winerr::kAccessDenied);
  EXPECT_EQ(files.GetShortPathNameW(u"C:\\Long Folder").error, winerr::kAccessDenied);
}

// Replacing a file named by its 8.3 name leaves the replacement under the long name.
TEST(SimFileSystem, ReplacingAFileByItsShortNameKeepsTheLongName) {
  FileBed bed;
  bed.disk().PutText(u"C:\\App\\Library Module.dll", "old");
  bed.disk().PutText(u"C:\\App\\update.new", "new");
  FileSystem& files = bed.process.port().files;
  // The target is named by the short name of an existing file, so the replacement takes that
  // file's place.
  ASSERT_TRUE(
      files.MoveFileExW(u"C:\\App\\update.new", u"C:\\App\\LIBRAR~1.DLL", kMoveFileReplaceExisting)
          .ok());
  const sim::SimNode* replaced = bed.disk().Find(u"C:\\App\\LIBRAR~1.DLL");
  ASSERT_NE(replaced, nullptr);
  // The node keeps the long name and now holds the new content.
  EXPECT_EQ(replaced->name, u"Library Module.dll");
  EXPECT_EQ(bed.disk().Text(u"C:\\App\\Library Module.dll"), "new");
  EXPECT_FALSE(bed.Exists(u"C:\\App\\update.new"));
}

// The record of a move at the restart keeps the names the 32-bit process gave: the 64-bit
// system carries it out unredirected.
TEST(SimFileSystem, RecordsForTheRestartAreNotRedirected) {
  FileBed bed;
  bed.disk().PutText(u"C:\\Windows\\System32\\late.dll", "64");
  bed.disk().PutText(u"C:\\Windows\\SysWOW64\\late.dll", "32");
  FileSystem& files = bed.process.port().files;
  // An empty target records a delete at restart.
  ASSERT_TRUE(
      files.MoveFileExW(u"C:\\Windows\\System32\\late.dll", u"", kMoveFileDelayUntilReboot).ok());
  ASSERT_EQ(bed.disk().pendingRenames.size(), 1u);
  EXPECT_EQ(bed.disk().pendingRenames[0].source, u"C:\\Windows\\System32\\late.dll");
  bed.machine.Restart();
  EXPECT_FALSE(bed.Exists(u"C:\\Windows\\System32\\late.dll"));
  EXPECT_EQ(bed.disk().Text(u"C:\\Windows\\SysWOW64\\late.dll"), "32");
}

TEST(SimFileSystem, FaultsAndScheduledOperations) {
  FileBed bed;
  bed.disk().PutText(u"C:\\App\\a.txt", "a");
  FileSystem& files = bed.process.port().files;
  // The failure armed here is given to the next DeleteFileW.
  bed.machine.Faults().Fail(sim::SimCall::DeleteFileW, fe::kLockViolation);
  EXPECT_EQ(files.DeleteFileW(u"C:\\App\\a.txt").error, fe::kLockViolation);
  // MoveFileExW is a different call, so the fault does not touch it, and the file stays until the
  // restart.
  EXPECT_TRUE(files.MoveFileExW(u"C:\\App\\a.txt", u"", kMoveFileDelayUntilReboot).ok());
  ASSERT_EQ(bed.disk().pendingRenames.size(), 1u);
  EXPECT_EQ(bed.disk().pendingRenames[0].target, u"");
  EXPECT_TRUE(bed.Exists(u"C:\\App\\a.txt"));
  // The fault has already fired once, so this second delete goes through.
  EXPECT_TRUE(files.DeleteFileW(u"C:\\App\\a.txt").ok());
}

}  // namespace
}  // namespace qoz::testing
