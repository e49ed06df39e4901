// The file layer's file and folder operations on the simulated machine: long paths, the
// existence tests, deleting with the keep list, folders, listings, tree deletion, copy and
// move, and the numbered errors they raise.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "base/Text.h"
#include "core/Privileges.h"
#include "files/FileOperations.h"
#include "files/FolderListing.h"
#include "files/LongPaths.h"
#include "tests/support/FileBed.h"
#include "ui/MessageBox.h"

namespace qoz::testing {
namespace {

using namespace port;

// Runs f and returns the FileError it throws; when nothing is thrown it records a test failure and
// returns a FileError of number 0, so the caller's checks still run.
template <class F>
FileError Raised(F&& f) {
  try {
    f();
  } catch (const FileError& e) {
    return e;
  }
  ADD_FAILURE() << "no file error raised";
  return FileError(0);
}

// A path of at least `length` characters under `base`, in folders of 50 characters.
std::u16string LongPath(const std::u16string& base, std::size_t length,
                        const std::u16string& leaf) {
  std::u16string path = base;
  while (path.size() + leaf.size() + 1 < length) path += u"\\" + std::u16string(50, u'd');
  return path + u"\\" + leaf;
}

// With the mode on, a path gets "\\?\" once it reaches the threshold or when kAlwaysLongPath asks;
// a UNC path becomes "\\?\UNC\" and what follows its two leading backslashes, and a path already
// prefixed stays as it is. With the mode off, no prefix is added and one already there is taken
// off.
TEST(LongPaths, PrefixByThresholdAndMode) {
  FileLayerSettings on;
  on.LongPathMode = true;
  FileLayerSettings off;
  const std::u16string shortPath = u"C:\\Dir\\file.txt";
  const std::u16string longPath = u"C:\\" + std::u16string(260, u'x');
  const std::u16string unc = u"\\\\server\\share\\" + std::u16string(260, u'x');
  EXPECT_EQ(LongPathForm(on, shortPath, kLongPathThreshold), shortPath);
  EXPECT_EQ(LongPathForm(on, shortPath, kAlwaysLongPath), u"\\\\?\\" + shortPath);
  EXPECT_EQ(LongPathForm(on, longPath, kLongPathThreshold), u"\\\\?\\" + longPath);
  EXPECT_EQ(LongPathForm(on, unc, kLongPathThreshold), u"\\\\?\\UNC\\" + unc.substr(2));
  EXPECT_EQ(LongPathForm(on, u"\\\\?\\" + longPath, kLongPathThreshold), u"\\\\?\\" + longPath);
  // "C:\" and 244 characters make 247, one below the folder threshold, so it stays plain; one more
  // character makes 248 and takes the prefix.
  const std::u16string folder247 = u"C:\\" + std::u16string(244, u'f');
  EXPECT_EQ(LongPathForm(on, folder247, kLongFolderThreshold), folder247);
  EXPECT_EQ(LongPathForm(on, folder247 + u"g", kLongFolderThreshold),
            u"\\\\?\\" + folder247 + u"g");
  EXPECT_EQ(LongPathForm(off, longPath, kLongPathThreshold), longPath);
  EXPECT_EQ(LongPathForm(off, u"\\\\?\\" + longPath, kAlwaysLongPath), longPath);
  EXPECT_EQ(WithoutLongPathPrefix(u"\\\\?\\UNC\\server\\share\\a"), u"\\\\server\\share\\a");
}

TEST(FileOperations, AttributesAndExistence) {
  FileBed bed;
  bed.disk().PutText(u"C:\\Dir\\plain.txt", "12345");
  // PutText returns the new file's entry, so its attributes are set in place.
  bed.disk().PutText(u"C:\\Dir\\hidden.txt", "h").attributes = sim::kAttributeHidden;
  bed.disk().PutText(u"C:\\Dir\\ro.txt", "r").attributes = sim::kAttributeReadOnly;
  RunContext& run = bed.run;

  EXPECT_EQ(GetAttr(run, u"C:\\Dir\\ro.txt"), kFileAttributeReadOnly);
  ASSERT_TRUE(SetAttributes(run, u"C:\\Dir\\ro.txt", 0));
  EXPECT_EQ(GetAttr(run, u"C:\\Dir\\ro.txt"), 0u);  // FILE_ATTRIBUTE_NORMAL alone is 0
  EXPECT_EQ(GetAttr(run, u"C:\\Dir"), kFileAttributeDirectory);
  // A missing path raises not found from GetAttr, while SetAttributes only returns false.
  EXPECT_EQ(Raised([&] { GetAttr(run, u"C:\\Dir\\none.txt"); }).Number, kFileErrorNotFound);
  EXPECT_FALSE(SetAttributes(run, u"C:\\Dir\\none.txt", 0));
  // An attribute query failing with system code 183 is raised as the already-exists number; a code
  // without a number of its own is raised as kFileErrorOther, with the function in Source and the
  // system code in Description.
  bed.machine.Faults().Fail(sim::SimCall::GetFileAttributesW, 183);
  EXPECT_EQ(Raised([&] { GetAttr(run, u"C:\\Dir"); }).Number, kFileErrorAlreadyExists);
  bed.machine.Faults().Fail(sim::SimCall::GetFileAttributesW, 1117);
  const FileError other = Raised([&] { GetAttr(run, u"C:\\Dir"); });
  EXPECT_EQ(other.Number, kFileErrorOther);
  EXPECT_EQ(other.Source, u"GetAttr function");
  EXPECT_EQ(other.Description, u"GetAttr error 1117");

  // The process's handle count before the existence checks, compared after them.
  const std::size_t handles = bed.process.HandleCount();
  struct Case {
    const char16_t* path;
    bool file, folder, strict;
    int kind;
  };
  // Each row gives FileExists, FolderExists, FolderExistsStrict and PathKind, which is 1 for a
  // file or a pattern match, 2 for a folder and 0 for nothing; a folder counts as a file for
  // FileExists, a trailing backslash changes nothing, and a pattern is found by FileExists but
  // never by the folder tests.
  const Case cases[] = {
      {u"C:\\Dir\\plain.txt", true, false, false, 1},
      {u"C:\\Dir\\hidden.txt", true, false, false, 1},  // found through its attributes
      {u"C:\\Dir", true, true, true, 2},
      {u"C:\\Dir\\", true, true, true, 2},
      {u"C:\\Dir\\*.txt", true, false, false, 1},  // wildcards act as wildcards
      {u"C:\\Dir\\*.none", false, false, false, 0},
      {u"C:\\Dir\\none.txt", false, false, false, 0},
      {u"C:\\None\\x", false, false, false, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FileExists(run, c.path), c.file) << ToUtf8(c.path);
    EXPECT_EQ(FolderExists(run, c.path), c.folder) << ToUtf8(c.path);
    EXPECT_EQ(FolderExistsStrict(run, c.path), c.strict) << ToUtf8(c.path);
    EXPECT_EQ(PathKind(run, c.path), c.kind) << ToUtf8(c.path);
  }
  // No search handle stays open, so the folder can go at once.
  EXPECT_EQ(bed.process.HandleCount(), handles);
  // When the system refuses to say, the path counts as existing.
  bed.machine.Faults().Fail(sim::SimCall::GetFileAttributesW, fileerr::kSharingViolation, 2);
  EXPECT_TRUE(FileExists(run, u"C:\\Dir\\none.txt"));
  EXPECT_TRUE(FolderExists(run, u"C:\\Dir\\none"));
  bed.machine.Faults().Fail(sim::SimCall::GetFileAttributesW, fileerr::kSharingViolation);
  EXPECT_FALSE(FolderExistsStrict(run, u"C:\\Dir"));

  // FileLength gives the size in bytes, -1 for a missing file, and works on a path past 300
  // characters.
  EXPECT_EQ(FileLength(run, u"C:\\Dir\\plain.txt"), 5);
  EXPECT_EQ(FileLength(run, u"C:\\Dir\\none.txt"), -1);
  const std::u16string far = LongPath(u"C:\\Dir", 300, u"far.txt");
  bed.disk().PutText(far, "far");
  EXPECT_EQ(FileLength(run, far), 3);
  EXPECT_EQ(PathKind(run, far), 1);
}

TEST(FileOperations, KillOneFile) {
  FileBed bed;
  RunContext& run = bed.run;
  bed.disk().PutText(u"C:\\Dir\\a.txt", "a");
  bed.disk().PutText(u"C:\\Dir\\kept.txt", "k");
  bed.disk().PutText(u"C:\\Dir\\ro.txt", "r").attributes = sim::kAttributeReadOnly;
  // The keep list is matched without regard to case: "c:\dir\KEPT.TXT" protects "C:\Dir\kept.txt".
  run.files.KeepEntries.Add(u"c:\\dir\\KEPT.TXT");

  EXPECT_TRUE(Kill(run, u"C:\\Dir\\a.txt"));
  EXPECT_FALSE(bed.Exists(u"C:\\Dir\\a.txt"));
  EXPECT_FALSE(Kill(run, u"C:\\Dir\\kept.txt"));  // the keep list names it: no error
  EXPECT_TRUE(bed.Exists(u"C:\\Dir\\kept.txt"));
  // Kill by name takes files only: a folder, or a file already deleted, raises not found; a
  // read-only file named on its own raises permission denied, though a pattern deletion removes
  // read-only files, as the next test shows.
  EXPECT_EQ(Raised([&] { Kill(run, u"C:\\Dir"); }).Number, kFileErrorNotFound);
  EXPECT_EQ(Raised([&] { Kill(run, u"C:\\Dir\\a.txt"); }).Number, kFileErrorNotFound);
  EXPECT_EQ(Raised([&] { Kill(run, u"C:\\Dir\\ro.txt"); }).Number, kFileErrorPermissionDenied);
  // A fault at the handle-based deletion with a code of no number of its own is raised as
  // kFileErrorOther, credited to Kill and described as UniRemoveFile's error.
  bed.machine.Faults().Fail(sim::SimCall::SetFileInformationByHandle, 1117);
  const FileError other = Raised([&] { Kill(run, u"C:\\Dir\\ro.txt"); });
  EXPECT_EQ(other.Number, kFileErrorOther);
  EXPECT_EQ(other.Source, u"Kill (overloaded) function");
  EXPECT_EQ(other.Description, u"UniRemoveFile error 1117");
  // A file in use by a running program: permission denied.
  bed.disk().PutExecutable(u"C:\\App\\app.exe", 1, 0);
  bed.machine.CreateProcess(u"C:\\App\\app.exe", u"app.exe");
  EXPECT_EQ(Raised([&] { Kill(run, u"C:\\App\\app.exe"); }).Number, kFileErrorPermissionDenied);
  EXPECT_FALSE(UniRemoveFile(run, u"C:\\App\\app.exe"));
  EXPECT_EQ(run.files.LastSystemError, winerr::kAccessDenied);

  // Long paths go through their "\\?\" and "\\?\UNC\" forms.
  const std::u16string far = LongPath(u"C:\\Dir", 280, u"far.txt");
  bed.disk().PutText(far, "f");
  EXPECT_TRUE(Kill(run, far));
  EXPECT_FALSE(bed.Exists(far));
  // The share must exist on the simulated disk before a UNC path under it can be written.
  bed.disk().AddShare(u"\\\\server\\share");
  const std::u16string remote = LongPath(u"\\\\server\\share", 280, u"far.txt");
  bed.disk().PutText(remote, "f");
  EXPECT_TRUE(Kill(run, remote));
  EXPECT_FALSE(bed.Exists(remote));
  // Without the long-path mode the same paths fail, as they would on Windows.
  bed.disk().PutText(far, "f");
  run.files.LongPathMode = false;
  EXPECT_EQ(Raised([&] { Kill(run, far); }).Number, kFileErrorNotFound);
  EXPECT_TRUE(bed.Exists(far));
}

TEST(FileOperations, KillPatternHonoursTheKeepList) {
  FileBed bed;
  RunContext& run = bed.run;
  // Builds a folder with a read-only log, a folder and a file symlink whose names also end in
  // ".log", the symlink pointing outside, and names that start with or merely contain "log"; it is
  // called again later to put back what the first deletions took.
  auto setUp = [&] {
    for (const char16_t* name :
         {u"a.log", u"B.LOG", u"keep.log", u"keep2.log", u"x.txt", u"log1.dat", u"alog2.dat"})
      bed.disk().PutText(std::u16string(u"C:\\Dir\\") + name, "x");
    bed.disk().Find(u"C:\\Dir\\a.log")->attributes = sim::kAttributeReadOnly;
    bed.disk().MakeFolders(u"C:\\Dir\\folder.log");
    bed.disk().AddFileSymlink(u"C:\\Dir\\link.log", u"C:\\Outside\\target.log");
    bed.disk().PutText(u"C:\\Outside\\target.log", "t");
  };
  setUp();
  EXPECT_TRUE(Kill(run, u"C:\\Dir\\*.log"));
  EXPECT_FALSE(bed.Exists(u"C:\\Dir\\a.log"));  // read-only goes too
  EXPECT_FALSE(bed.Exists(u"C:\\Dir\\B.LOG"));
  EXPECT_TRUE(bed.Exists(u"C:\\Dir\\x.txt"));
  EXPECT_TRUE(bed.Exists(u"C:\\Dir\\folder.log"));  // folders are not files
  EXPECT_TRUE(bed.Exists(u"C:\\Dir\\link.log"));    // reparse points are skipped
  EXPECT_TRUE(bed.Exists(u"C:\\Outside\\target.log"));
  // The pattern deletion pumps messages at least once while it works.
  EXPECT_GE(bed.process.pumpRounds, 1u);

  // A prefix: the name must start with it.
  EXPECT_TRUE(Kill(run, u"C:\\Dir\\log*.*"));
  EXPECT_FALSE(bed.Exists(u"C:\\Dir\\log1.dat"));
  EXPECT_TRUE(bed.Exists(u"C:\\Dir\\alog2.dat"));
  // Nothing matches; the folder is missing.
  EXPECT_EQ(Raised([&] { Kill(run, u"C:\\Dir\\*.tmp"); }).Number, kFileErrorNotFound);
  EXPECT_EQ(Raised([&] { Kill(run, u"C:\\None\\*.tmp"); }).Number, kFileErrorNotFound);

  // The keep list: a pattern entry covering the whole deletion, a file entry, a pattern
  // entry of the same folder.
  setUp();
  run.files.KeepEntries.Add(u"c:\\dir\\*.LOG");
  EXPECT_TRUE(Kill(run, u"C:\\Dir\\*.log"));   // "*.LOG" is no exact match of "*.log" ...
  EXPECT_TRUE(bed.Exists(u"C:\\Dir\\a.log"));  // ... but protects every file it names
  run.files.KeepEntries.Clear();
  // An entry equal to the pattern, though its folder is written in other case, covers the whole
  // deletion: Kill returns false, as it does for a single kept file.
  run.files.KeepEntries.Add(u"C:\\Dir\\*.log");
  EXPECT_FALSE(Kill(run, u"C:\\dir\\*.log"));
  run.files.KeepEntries.Clear();
  // "*.*" in the same folder covers every ".log" file, so nothing is deleted and Kill returns
  // false.
  run.files.KeepEntries.Add(u"C:\\Dir\\*.*");
  EXPECT_FALSE(Kill(run, u"C:\\Dir\\*.log"));
  EXPECT_TRUE(bed.Exists(u"C:\\Dir\\a.log"));
  run.files.KeepEntries.Clear();
  // A file entry in other case and a "keep*.*" entry protect their files one by one while the rest
  // go and Kill returns true; the entry of another folder changes nothing.
  run.files.KeepEntries.Add(u"C:\\DIR\\Keep.log");
  run.files.KeepEntries.Add(u"C:\\Dir\\keep*.*");
  run.files.KeepEntries.Add(u"C:\\Other\\*.log");
  EXPECT_TRUE(Kill(run, u"C:\\Dir\\*.log"));
  EXPECT_FALSE(bed.Exists(u"C:\\Dir\\a.log"));
  EXPECT_TRUE(bed.Exists(u"C:\\Dir\\keep.log"));
  EXPECT_TRUE(bed.Exists(u"C:\\Dir\\keep2.log"));
}

TEST(FileOperations, KillPatternGoesOnPastFailuresAndRaisesTheLast) {
  FileBed bed;
  RunContext& run = bed.run;
  for (int i = 0; i < 250; ++i)
    bed.disk().PutText(u"C:\\Dir\\f" + FromUtf8(std::to_string(i)) + u".tmp", "x");
  // The handle stays open while busy lives, opened for reading and sharing reading only, so
  // deleting this file fails with a sharing violation.
  auto busy = bed.disk().Occupy(u"C:\\Dir\\f7.tmp", kGenericRead, kFileShareRead);
  const std::uint64_t pumpsBefore = bed.process.pumpRounds;
  // The failure does not stop the walk: the other 249 files go, and then the failure is raised as
  // kFileErrorOther with its system code in LastSystemError.
  EXPECT_EQ(Raised([&] { Kill(run, u"C:\\Dir\\*.tmp"); }).Number, kFileErrorOther);
  EXPECT_EQ(run.files.LastSystemError, fileerr::kSharingViolation);
  EXPECT_TRUE(bed.Exists(u"C:\\Dir\\f7.tmp"));
  EXPECT_EQ(bed.disk().Find(u"C:\\Dir")->children.size(), 1u);
  EXPECT_GE(bed.process.pumpRounds - pumpsBefore, 3u);  // every 100 entries and at the end
}

// A keep-list pattern protects a file named on its own as it protects one a pattern finds.
TEST(FileOperations, KillByNameHonoursKeepPatterns) {
  FileBed bed;
  RunContext& run = bed.run;
  bed.disk().PutText(u"C:\\App\\Data\\a.cfg", "a");
  bed.disk().PutText(u"C:\\App\\Data\\a.cfg.bak", "b");
  bed.disk().PutText(u"C:\\App\\Data\\log1.txt", "l");
  run.files.KeepEntries.Add(u"C:\\App\\Data\\*.cfg");
  run.files.KeepEntries.Add(u"c:\\app\\data\\LOG*.*");
  // Named on their own, files under a keep pattern stay and Kill returns false, with case ignored
  // in both the folder and the pattern.
  EXPECT_FALSE(Kill(run, u"C:\\App\\Data\\a.cfg"));
  EXPECT_FALSE(Kill(run, u"C:\\APP\\DATA\\LOG1.TXT"));
  EXPECT_EQ(bed.disk().Text(u"C:\\App\\Data\\a.cfg"), "a");
  EXPECT_EQ(bed.disk().Text(u"C:\\App\\Data\\log1.txt"), "l");
  EXPECT_TRUE(Kill(run, u"C:\\App\\Data\\a.cfg.bak"));  // its extension is not ".cfg"
  EXPECT_FALSE(bed.Exists(u"C:\\App\\Data\\a.cfg.bak"));
}

// A pattern deletion matches the long name: the system's search also matches 8.3 names.
TEST(FileOperations, KillPatternIgnoresShortNameMatches) {
  FileBed bed;
  RunContext& run = bed.run;
  bed.disk().PutText(u"C:\\Dir\\data.logfile", "d");
  bed.disk().PutText(u"C:\\Dir\\page.html", "p");
  bed.disk().PutText(u"C:\\Dir\\a.log", "a");
  bed.disk().PutText(u"C:\\Dir\\b.htm", "b");
  // These short names end in ".LOG" and ".HTM", so the system's search would match them under
  // "*.log" and "*.htm"; the assertions make sure the test's premise holds.
  ASSERT_EQ(bed.disk().Find(u"C:\\Dir\\data.logfile")->shortName, u"DATA~1.LOG");
  ASSERT_EQ(bed.disk().Find(u"C:\\Dir\\page.html")->shortName, u"PAGE~1.HTM");
  const sim::SimSnapshot before = bed.machine.Snapshot();
  EXPECT_TRUE(Kill(run, u"C:\\Dir\\*.log"));
  EXPECT_TRUE(Kill(run, u"C:\\Dir\\*.htm"));
  // Only the two files whose long names match are removed; the snapshot difference would show any
  // other change.
  EXPECT_EQ(sim::DiffText(sim::Diff(before, bed.machine.Snapshot())),
            "removed file C:\\Dir\\a.log\nremoved file C:\\Dir\\b.htm\n");
  // Only a short name matches: nothing to delete.
  EXPECT_EQ(Raised([&] { Kill(run, u"C:\\Dir\\*.log"); }).Number, kFileErrorNotFound);
}

// A pattern deletion or a tree deletion whose root is a junction deletes nothing through it.
TEST(FileOperations, ReparseRootsAreNotDeletedThrough) {
  struct Case {
    const char* what;
    // Each case acts on a fresh bed where C:\App\Link is a junction to C:\Victim, a folder outside
    // the program's own.
    std::function<void(RunContext&)> act;
  };
  const std::vector<Case> cases = {
      {"tree of the link", [](RunContext& run) { (void)DeleteFolderTree(run, u"C:\\App\\Link"); }},
      {"tree of the link\\",
       [](RunContext& run) { (void)DeleteFolderTree(run, u"C:\\App\\Link\\"); }},
      {"pattern in the link",
       [](RunContext& run) {
         // The pattern deletion may raise; only what it does to the disk is checked.
         try {
           (void)Kill(run, u"C:\\App\\Link\\*.*");
         } catch (const FileError&) {
         }
       }},
      {"tree of the program", [](RunContext& run) { (void)DeleteFolderTree(run, u"C:\\App"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FileBed bed;
    bed.disk().PutText(u"C:\\Victim\\precious.txt", "p");
    bed.disk().PutText(u"C:\\Victim\\Sub\\deep.dat", "d");
    bed.disk().PutText(u"C:\\App\\app.exe", "x");
    bed.disk().AddJunction(u"C:\\App\\Link", u"C:\\Victim");
    const sim::SimSnapshot before = bed.machine.Snapshot();
    c.act(bed.run);
    // Only changes under C:\App may appear, and deep.dat must keep its text, whether the junction
    // is the root given or lies inside the tree deleted.
    EXPECT_TRUE(Ownership().Owns(u"C:\\App").NothingElseTouched(before, bed.machine.Snapshot()));
    EXPECT_EQ(bed.disk().Text(u"C:\\Victim\\Sub\\deep.dat"), "d");
  }
}

TEST(FileOperations, FoldersAndTheirErrors) {
  FileBed bed;
  RunContext& run = bed.run;
  bed.disk().PutText(u"C:\\Dir\\file.txt", "x");
  // MkDir accepts a trailing backslash; a second MkDir of the same folder raises already exists
  // and a missing parent raises not found.
  EXPECT_TRUE(MkDir(run, u"C:\\Dir\\New\\"));
  EXPECT_TRUE(bed.disk().FolderExists(u"C:\\Dir\\New"));
  EXPECT_EQ(Raised([&] { MkDir(run, u"C:\\Dir\\New"); }).Number, kFileErrorAlreadyExists);
  EXPECT_EQ(Raised([&] { MkDir(run, u"C:\\None\\New"); }).Number, kFileErrorNotFound);
  EXPECT_TRUE(RmDir(run, u"C:\\Dir\\New"));
  // RmDir raises not found both for a folder already gone and for a path that is a file.
  EXPECT_EQ(Raised([&] { RmDir(run, u"C:\\Dir\\New"); }).Number, kFileErrorNotFound);
  EXPECT_EQ(Raised([&] { RmDir(run, u"C:\\Dir\\file.txt"); }).Number, kFileErrorNotFound);
  // A folder with content is refused with system code 145, raised as kFileErrorOther with RmDir in
  // Source and UniRemoveEmptyFolder's code in Description.
  const FileError notEmpty = Raised([&] { RmDir(run, u"C:\\Dir"); });
  EXPECT_EQ(notEmpty.Number, kFileErrorOther);
  EXPECT_EQ(notEmpty.Source, u"RmDir (overloaded) function");
  EXPECT_EQ(notEmpty.Description, u"UniRemoveEmptyFolder error 145");
  // A fault when making a folder is credited to MkDir and described as UniCreateFolder's error.
  bed.machine.Faults().Fail(sim::SimCall::CreateDirectoryW, 1117);
  const FileError other = Raised([&] { MkDir(run, u"C:\\Dir\\X"); });
  EXPECT_EQ(other.Source, u"MkDir (overloaded) function");
  EXPECT_EQ(other.Description, u"UniCreateFolder error 1117");
  // A folder path of 248 characters or more is made through the long-path form.
  const std::u16string deep = u"C:\\Dir\\" + std::u16string(241, u'f');
  // "C:\Dir\" and 241 "f"s make 248 characters, the first length that takes the long-path form for
  // folders, as the LongPaths test shows; the removal then works with a trailing backslash.
  ASSERT_EQ(deep.size(), 248u);
  EXPECT_TRUE(UniCreateFolder(run, deep));
  EXPECT_TRUE(UniRemoveEmptyFolder(run, deep + u"\\"));
}

TEST(FileOperations, CreateFolderPath) {
  FileBed bed;
  RunContext& run = bed.run;
  bed.disk().MakeFolders(u"C:\\Base");
  // Each folder made is recorded in CreatedFolders, outermost first.
  EXPECT_TRUE(CreateFolderPath(run, u"C:\\Base\\A\\B\\C", false));
  EXPECT_EQ(run.files.CreatedFolders,
            (std::vector<std::u16string>{u"C:\\Base\\A", u"C:\\Base\\A\\B", u"C:\\Base\\A\\B\\C"}));
  // With nothing to make the call returns false and CreatedFolders is emptied, so the list holds
  // only the last call's folders.
  EXPECT_FALSE(CreateFolderPath(run, u"C:\\Base\\A\\B\\C", false));  // exists already
  EXPECT_TRUE(run.files.CreatedFolders.empty());
  // With the last argument true only the first missing folder, C:\Base\X, is made, and the call
  // still returns true.
  EXPECT_TRUE(CreateFolderPath(run, u"C:\\Base\\X\\Y\\Z", true));
  EXPECT_EQ(run.files.CreatedFolders, std::vector<std::u16string>{u"C:\\Base\\X"});
  EXPECT_FALSE(bed.disk().FolderExists(u"C:\\Base\\X\\Y"));
  // No part of the chain exists on Q:, so nothing can be made.
  EXPECT_FALSE(CreateFolderPath(run, u"Q:\\A\\B", false));  // nothing of it exists
  std::u16string deep = u"C:\\Base";
  // "C:\Base" counts as two entries, C: and Base, and 73 "L"s make 75; one more "L" goes past the
  // 75 the call accepts and gives false.
  for (int i = 0; i < 73; ++i) deep += u"\\L";
  EXPECT_FALSE(CreateFolderPath(run, deep + u"\\L", false));  // 76 entries in its chain
  EXPECT_TRUE(CreateFolderPath(run, deep, false));            // 75 entries
  // A failure on the way gives false.
  bed.disk().PutText(u"C:\\Base\\File", "x");
  EXPECT_FALSE(CreateFolderPath(run, u"C:\\Base\\File\\Sub", false));
}

TEST(FolderListing, KindsOrderFilterAndRoot) {
  FileBed bed;
  RunContext& run = bed.run;
  bed.disk().PutText(u"C:\\T\\a.txt", "");
  bed.disk().PutText(u"C:\\T\\b.log", "");
  bed.disk().PutText(u"C:\\T\\Sub\\c.txt", "");
  bed.disk().PutText(u"C:\\T\\Sub\\Deeper\\d.dat", "");
  bed.disk().PutText(u"C:\\T\\z.txt", "");
  bed.disk().AddJunction(u"C:\\T\\Junction", u"C:\\Windows");
  using List = std::vector<std::u16string>;

  // After the kind come recursive, append, add the root at the end, the file maximum and the
  // folder maximum. Kind 1 puts files and folders alike in FileList in name order, each folder
  // followed by its contents; the junction is left out.
  ListFolderContents(run, u"C:\\T", u"*.*", kListFilesAndFolders, true, false, false, 100, 100);
  EXPECT_EQ(run.files.FileList,
            (List{u"C:\\T\\a.txt", u"C:\\T\\b.log", u"C:\\T\\Sub", u"C:\\T\\Sub\\c.txt",
                  u"C:\\T\\Sub\\Deeper", u"C:\\T\\Sub\\Deeper\\d.dat", u"C:\\T\\z.txt"}));
  EXPECT_EQ(run.files.FileCount(), 7u);

  // The prefixed root with its trailing backslash yields entries in plain form, while the root
  // added at the end is the string as given; the filter holds several patterns split by ";".
  ListFolderContents(run, u"\\\\?\\C:\\T\\", u"*.txt;d.d", kListFiles, true, false, true, 100, 100);
  EXPECT_EQ(run.files.FileList,
            (List{u"C:\\T\\a.txt", u"C:\\T\\Sub\\c.txt", u"C:\\T\\Sub\\Deeper\\d.dat",
                  u"C:\\T\\z.txt", u"\\\\?\\C:\\T\\"}));  // the root as the caller gave it

  // Kind 3 lists folders only, into FolderList, with the root added at the end.
  ListFolderContents(run, u"C:\\T", u"*.*", kListFolders, true, false, true, 100, 100);
  EXPECT_EQ(run.files.FolderList, (List{u"C:\\T\\Sub", u"C:\\T\\Sub\\Deeper", u"C:\\T"}));
  EXPECT_TRUE(run.files.FileList.empty());  // kind 3 empties the file list

  // Appending follows the old entries; kind 2 leaves the folder list alone.
  ListFolderContents(run, u"C:\\T", u"*.log", kListFiles, false, false, false, 100, 100);
  ListFolderContents(run, u"C:\\T\\Sub", u"*.txt", kListFiles, false, true, false, 100, 100);
  EXPECT_EQ(run.files.FileList, (List{u"C:\\T\\b.log", u"C:\\T\\Sub\\c.txt"}));
  // The three folders of the kind-3 listing are still there: kind 2 does not touch the folder
  // list.
  EXPECT_EQ(run.files.FolderCount(), 3u);
  // Kind 1 empties the folder list.
  ListFolderContents(run, u"C:\\T\\Sub", u"*.*", kListFilesAndFolders, false, false, false, 100,
                     100);
  EXPECT_EQ(run.files.FolderCount(), 0u);
  // A blank folder leaves the lists alone.
  ListFolderContents(run, u"  ", u"*.*", kListFiles, false, false, false, 100, 100);
  EXPECT_EQ(run.files.FileCount(), 2u);
  ClearFolderLists(run);
  EXPECT_EQ(run.files.FileCount(), 0u);
}

// The filter follows the system's name patterns ("*" and "?", case-insensitive) on the whole
// name, and a listing of a junction does not walk through it.
TEST(FolderListing, FilterMatchesWholeNames) {
  FileBed bed;
  RunContext& run = bed.run;
  for (const char16_t* name :
       {u"a.log", u"my.logo.png", u"notes.log.txt", u"x.LOGIN", u"B.LOG", u"Sub\\c.log",
        u"Sub\\c.log~", u"log1.dat", u"alog2.dat", u"data.logfile", u"v1.txt", u"v12.txt"})
    bed.disk().PutText(std::u16string(u"C:\\T\\") + name, "");
  bed.disk().PutText(u"C:\\Elsewhere\\e.log", "");
  bed.disk().AddJunction(u"C:\\Link", u"C:\\Elsewhere");
  using List = std::vector<std::u16string>;
  // The names are sorted so only the set is compared; uppercase names sort before lowercase ones.
  auto list = [&](const std::u16string& root, const std::u16string& filter) {
    ListFolderContents(run, root, filter, kListFiles, true, false, false, 100, 100);
    List names = run.files.FileList;
    std::sort(names.begin(), names.end());
    return names;
  };
  // Each pattern must match the whole long name: "my.logo.png", "notes.log.txt", "x.LOGIN",
  // "c.log~" and "data.logfile" are left out.
  EXPECT_EQ(list(u"C:\\T", u"*.log"),
            (List{u"C:\\T\\B.LOG", u"C:\\T\\Sub\\c.log", u"C:\\T\\a.log"}));
  // "?" stands for exactly one character: "v1.txt" matches "v?.txt" and "v12.txt" does not.
  EXPECT_EQ(list(u"C:\\T", u"log*.*;v?.txt"), (List{u"C:\\T\\log1.dat", u"C:\\T\\v1.txt"}));
  // C:\Elsewhere holds e.log, yet a listing started at the junction gives nothing.
  EXPECT_EQ(list(u"C:\\Link", u"*.*"), List{});
}

TEST(FolderListing, LimitsAreExact) {
  FileBed bed;
  RunContext& run = bed.run;
  for (int i = 0; i < 30; ++i) {
    bed.disk().PutText(u"C:\\T\\f" + FromUtf8(std::to_string(100 + i)) + u".txt", "");
    bed.disk().MakeFolders(u"C:\\T\\d" + FromUtf8(std::to_string(100 + i)));
  }
  // The folder holds 30 files and 30 folders; the file maximum of 25 stops the combined listing at
  // exactly 25.
  ListFolderContents(run, u"C:\\T", u"*.*", kListFilesAndFolders, true, false, true, 25, 1000);
  EXPECT_EQ(run.files.FileCount(), 25u);
  // The folder maximum stops the folder listing at exactly 7.
  ListFolderContents(run, u"C:\\T", u"*.*", kListFolders, true, false, false, 1000, 7);
  EXPECT_EQ(run.files.FolderCount(), 7u);
  // A non-recursive file listing that starts afresh is limited by the folder maximum.
  ListFolderContents(run, u"C:\\T", u"*.*", kListFiles, false, false, false, 1000, 12);
  EXPECT_EQ(run.files.FileCount(), 12u);
  // Appending to a full list walks nothing.
  ListFolderContents(run, u"C:\\T", u"*.*", kListFiles, true, true, false, 12, 12);
  EXPECT_EQ(run.files.FileCount(), 12u);
  ListFolderContents(run, u"C:\\T", u"*.*", kListFiles, true, true, false, 40, 40);
  EXPECT_EQ(run.files.FileCount(), 40u);
}

TEST(FolderListing, DeleteFolderTree) {
  FileBed bed;
  RunContext& run = bed.run;
  // The tree holds a read-only file, a hidden system file in a read-only folder and a file past
  // 300 characters; all go, and the root is taken with a trailing backslash.
  bed.disk().PutText(u"C:\\Tree\\a.txt", "a").attributes = sim::kAttributeReadOnly;
  bed.disk().PutText(u"C:\\Tree\\Sub\\b.txt", "b").attributes =
      sim::kAttributeHidden | sim::kAttributeSystem;
  bed.disk().Find(u"C:\\Tree\\Sub")->attributes |= sim::kAttributeReadOnly;
  bed.disk().PutText(LongPath(u"C:\\Tree\\Deep", 300, u"c.txt"), "c");
  EXPECT_TRUE(DeleteFolderTree(run, u"C:\\Tree\\"));
  EXPECT_FALSE(bed.Exists(u"C:\\Tree"));
  // The tree deletion leaves the folder list empty.
  EXPECT_EQ(run.files.FolderCount(), 0u);

  // A junction inside is neither followed nor deleted through; the tree stays incomplete.
  bed.disk().PutText(u"C:\\Outside\\precious.txt", "p");
  bed.disk().PutText(u"C:\\Tree\\x.txt", "x");
  bed.disk().AddJunction(u"C:\\Tree\\Link", u"C:\\Outside");
  // With a junction inside, the call returns false: the other files go, the link itself stays and
  // the folder it points to keeps its file. A missing root gives false too.
  EXPECT_FALSE(DeleteFolderTree(run, u"C:\\Tree"));
  EXPECT_EQ(bed.disk().Text(u"C:\\Outside\\precious.txt"), "p");
  EXPECT_FALSE(bed.Exists(u"C:\\Tree\\x.txt"));
  EXPECT_TRUE(bed.Exists(u"C:\\Tree\\Link"));
  EXPECT_FALSE(DeleteFolderTree(run, u"C:\\None"));
}

TEST(FileOperations, CopyAndBestFileCopy) {
  FileBed bed;
  RunContext& run = bed.run;
  bed.disk().PutText(u"C:\\S\\src.txt", "source");
  // The last argument refuses an existing target: the second copy fails and leaves kFileExists in
  // LastSystemError.
  EXPECT_TRUE(UniCopyFile(run, u"C:\\S\\src.txt", u"C:\\S\\copy.txt", true));
  EXPECT_FALSE(UniCopyFile(run, u"C:\\S\\src.txt", u"C:\\S\\copy.txt", true));
  EXPECT_EQ(run.files.LastSystemError, fileerr::kFileExists);
  const std::u16string far = LongPath(u"C:\\S", 300, u"far.txt");
  bed.disk().MakeFolders(far.substr(0, far.rfind(u'\\')));
  // BestFileCopy reaches a target past 300 characters once its folder exists.
  EXPECT_TRUE(BestFileCopy(run, u"C:\\S\\src.txt", far));
  EXPECT_EQ(bed.disk().Text(far), "source");
  // When CopyFileW fails, the stream copy makes the target; true only for a new target.
  bed.machine.Faults().Fail(sim::SimCall::CopyFileW, winerr::kAccessDenied);
  EXPECT_TRUE(BestFileCopy(run, u"C:\\S\\src.txt", u"C:\\S\\new.txt"));
  EXPECT_EQ(bed.disk().Text(u"C:\\S\\new.txt"), "source");
  bed.disk().PutText(u"C:\\S\\old.txt", "old");
  bed.machine.Faults().Fail(sim::SimCall::CopyFileW, winerr::kAccessDenied);
  EXPECT_FALSE(BestFileCopy(run, u"C:\\S\\src.txt", u"C:\\S\\old.txt"));
  EXPECT_EQ(bed.disk().Text(u"C:\\S\\old.txt"), "source");
  // The stream copy's own failure is raised.
  EXPECT_EQ(Raised([&] { BestFileCopy(run, u"C:\\S\\none.txt", u"C:\\S\\x.txt"); }).Number,
            kFileErrorNotFound);
}

TEST(FileOperations, NameUMovesAndRenames) {
  FileBed bed;
  RunContext& run = bed.run;
  bed.disk().PutText(u"C:\\M\\a.txt", "a");
  bed.disk().PutText(u"C:\\M\\b.txt", "b");
  bed.disk().PutText(u"C:\\M\\Dir\\in.txt", "i");
  // NameU renames; an existing target raises already exists and a missing source not found.
  EXPECT_TRUE(NameU(run, u"C:\\M\\a.txt", u"C:\\M\\c.txt"));
  EXPECT_EQ(bed.disk().Text(u"C:\\M\\c.txt"), "a");
  EXPECT_EQ(Raised([&] { NameU(run, u"C:\\M\\c.txt", u"C:\\M\\b.txt"); }).Number,
            kFileErrorAlreadyExists);
  EXPECT_EQ(Raised([&] { NameU(run, u"C:\\M\\none.txt", u"C:\\M\\x.txt"); }).Number,
            kFileErrorNotFound);
  // A folder moves with its contents; moving one onto an existing folder raises already exists.
  EXPECT_TRUE(NameU(run, u"C:\\M\\Dir\\", u"C:\\M\\Moved\\"));
  EXPECT_EQ(bed.disk().Text(u"C:\\M\\Moved\\in.txt"), "i");
  EXPECT_EQ(Raised([&] { NameU(run, u"C:\\M\\Moved", u"C:\\M"); }).Number, kFileErrorAlreadyExists);

  // The shell refuses: a file is copied and deleted instead; a folder raises the shell's code.
  bed.machine.Faults().Fail(sim::SimCall::SHFileOperationW, 1117);
  EXPECT_TRUE(NameU(run, u"C:\\M\\c.txt", u"C:\\M\\d.txt"));
  EXPECT_FALSE(bed.Exists(u"C:\\M\\c.txt"));
  EXPECT_EQ(bed.disk().Text(u"C:\\M\\d.txt"), "a");
  bed.machine.Faults().Fail(sim::SimCall::SHFileOperationW, 1117);
  const FileError shell = Raised([&] { NameU(run, u"C:\\M\\Moved", u"C:\\M\\Again"); });
  EXPECT_EQ(shell.Source, u"NameU function");
  EXPECT_EQ(shell.Description, u"SHFileOperationW move error 1117");
  // A source that cannot be deleted: the copy goes again and the move fails.
  bed.disk().PutExecutable(u"C:\\M\\run.exe", 1, 0);
  bed.machine.CreateProcess(u"C:\\M\\run.exe", u"run.exe");
  bed.machine.Faults().Fail(sim::SimCall::SHFileOperationW, 32);
  EXPECT_EQ(Raised([&] { NameU(run, u"C:\\M\\run.exe", u"C:\\M\\run2.exe"); }).Number,
            kFileErrorPermissionDenied);
  EXPECT_FALSE(bed.Exists(u"C:\\M\\run2.exe"));
  EXPECT_TRUE(bed.Exists(u"C:\\M\\run.exe"));
}

TEST(FileOperations, LongMovesResetPermissionsOrMoveBack) {
  FileBed bed;
  RunContext& run = bed.run;
  // A source past 280 characters takes the long-path route: after the move the target's
  // permissions are reset, with SeRestorePrivilege enabled.
  const std::u16string source = LongPath(u"C:\\L", 280, u"a.txt");
  const std::u16string folder = source.substr(0, source.rfind(u'\\'));
  bed.disk().PutText(source, "a");
  EXPECT_TRUE(NameU(run, source, folder + u"\\b.txt"));
  EXPECT_TRUE(bed.disk().Find(folder + u"\\b.txt")->permissionsReset);
  EXPECT_TRUE(bed.process.enabledPrivileges.count("SeRestorePrivilege"));

  // The permission reset fails: the item moves back; a folder then raises with the step name.
  bed.disk().MakeFolders(folder + u"\\Sub");
  // When the permission reset fails, the folder is moved back and UniMoveFile returns false;
  // through NameU the raised description names both steps.
  bed.machine.Faults().Fail(sim::SimCall::SetNamedSecurityInfoW, winerr::kInvalidParameter);
  EXPECT_FALSE(UniMoveFile(run, folder + u"\\Sub", folder + u"\\Sub2"));
  EXPECT_TRUE(bed.disk().FolderExists(folder + u"\\Sub"));
  bed.machine.Faults().Fail(sim::SimCall::SetNamedSecurityInfoW, 1117);
  const FileError failed = Raised([&] { NameU(run, folder + u"\\Sub", folder + u"\\Sub2"); });
  EXPECT_EQ(failed.Description, u"UniMoveFile/SetNamedSecurityInfo move error 1117");
  // A fault in MoveFileExW itself is described with that call's name and code.
  bed.machine.Faults().Fail(sim::SimCall::MoveFileExW, 1117);
  EXPECT_EQ(Raised([&] { NameU(run, folder + u"\\Sub", folder + u"\\Sub2"); }).Description,
            u"MoveFileExW move error 1117");
  // An existing target of a long move.
  bed.disk().PutText(folder + u"\\c.txt", "c");
  EXPECT_EQ(Raised([&] { NameU(run, folder + u"\\b.txt", folder + u"\\c.txt"); }).Number,
            kFileErrorOther);  // ERROR_FILE_EXISTS of the copy fallback
  EXPECT_EQ(bed.disk().Text(folder + u"\\b.txt"), "a");
}

TEST(FileOperations, PrivilegeAndMessageBox) {
  FileBed bed;
  RunContext& run = bed.run;
  // SetPrivilege enables and disables by name and returns false for a privilege the system does
  // not know.
  EXPECT_TRUE(SetPrivilege(run, true, "SeShutdownPrivilege"));
  EXPECT_TRUE(bed.process.enabledPrivileges.count("SeShutdownPrivilege"));
  EXPECT_TRUE(SetPrivilege(run, false, "SeShutdownPrivilege"));
  EXPECT_FALSE(bed.process.enabledPrivileges.count("SeShutdownPrivilege"));
  EXPECT_FALSE(SetPrivilege(run, true, "SeNoSuchPrivilege"));

  // With no title given, OwnBaseName becomes the caption.
  run.own.OwnBaseName = u"qozun";
  // The answer set here goes to the first box; the OK box that follows returns OK.
  bed.machine.User().AnswerMessageBox(kIdNo);
  EXPECT_EQ(ShowMessageBox(run, u"Text", kMbYesNo, u"", u"", 0, 2), kIdNo);
  EXPECT_EQ(ShowMessageBox(run, u"More", kMbOk, u"Title", u"", 0x1234, 2), kIdOk);
  const auto boxes = bed.machine.User().MessageBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].caption, u"qozun");
  // Mode 2 with neither an owner nor a visible window adds the system-modal flag to the asked
  // type.
  EXPECT_EQ(boxes[0].type, kMbYesNo | kMbSystemModal);
  EXPECT_EQ(boxes[1].caption, u"Title");
  EXPECT_EQ(boxes[1].type, kMbOk);  // mode 2 with an owner is not system-modal

  // Without an owner, the program's visible window owns the box: not system-modal either.
  const auto window = run.port.ui.CreateFormWindow({});
  ASSERT_TRUE(window.ok());
  (void)run.port.ui.ShowWindow(window.value, port::kSwShowNormal);
  EXPECT_EQ(ShowMessageBox(run, u"Owned", kMbOk, u"", u"", 0, 2), kIdOk);
  EXPECT_EQ(bed.machine.User().MessageBoxes().back().type, kMbOk);
}

}  // namespace
}  // namespace qoz::testing
