// port::FileSystem against the simulated machine and against Windows: handles, sharing,
// attributes, long paths, directory searches, copy and move. Each test works in a folder of
// its own under the scratch folder and removes it again.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "base/Text.h"
#include "tests/conformance/Target.h"

namespace qoz::testing {
namespace {

using namespace port;
namespace fe = port::fileerr;

FileSystem& Files() { return Target().port->files; }
System& Sys() { return Target().port->system; }

constexpr std::uint32_t kShareAll = kFileShareRead | kFileShareWrite | kFileShareDelete;

// Removes a folder tree through the port (long paths included).
void RemoveTree(const std::u16string& folder) {
  const auto found = Files().FindFirstFileW(folder + u"\\*");
  if (found.ok()) {
    std::vector<FindData> entries{found.value.data};
    while (true) {
      auto next = Files().FindNextFileW(found.value.handle);
      if (!next.ok()) break;
      entries.push_back(next.value);
    }
    (void)Files().FindClose(found.value.handle);
    for (const auto& entry : entries) {
      if (entry.fileName == u"." || entry.fileName == u"..") continue;
      const std::u16string path = folder + u"\\" + entry.fileName;
      (void)Files().SetFileAttributesW(path, kFileAttributeNormal);
      if (entry.attributes & kFileAttributeReparsePoint)
        (void)Files().RemoveDirectoryW(path);  // a junction goes by itself
      else if (entry.attributes & kFileAttributeDirectory)
        RemoveTree(path);
      else
        (void)Files().DeleteFileW(path);
    }
  }
  (void)Files().SetFileAttributesW(folder, 0);
  (void)Files().RemoveDirectoryW(folder);
}

// A fresh folder for one test, removed when the test ends.
class Workspace {
 public:
  explicit Workspace(const std::u16string& name) : folder_(Target().scratchFolder + u"\\" + name) {
    RemoveTree(u"\\\\?\\" + folder_);
    EXPECT_TRUE(Files().CreateDirectoryW(folder_).ok());
  }
  ~Workspace() { RemoveTree(u"\\\\?\\" + folder_); }
  const std::u16string& folder() const { return folder_; }
  std::u16string operator/(const std::u16string& name) const { return folder_ + u"\\" + name; }

 private:
  std::u16string folder_;
};

void WriteBytes(const std::u16string& path, const std::string& bytes) {
  const auto file =
      Files().CreateFileW(path, kGenericWrite, 0, kCreateAlways, kFileAttributeNormal);
  ASSERT_TRUE(file.ok()) << file.error;
  const auto written =
      Files().WriteFile(file.value, reinterpret_cast<const std::uint8_t*>(bytes.data()),
                        static_cast<std::uint32_t>(bytes.size()));
  EXPECT_TRUE(written.ok());
  EXPECT_EQ(written.value, bytes.size());
  EXPECT_TRUE(Sys().CloseHandle(file.value).ok());
}

std::string ReadBytes(const std::u16string& path) {
  const auto file =
      Files().CreateFileW(path, kGenericRead, kFileShareRead, kOpenExisting, kFileAttributeNormal);
  if (!file.ok()) return "<error " + std::to_string(file.error) + ">";
  std::string out;
  std::uint8_t buffer[256];
  while (true) {
    const auto read = Files().ReadFile(file.value, buffer, sizeof buffer);
    if (!read.ok() || read.value == 0) break;
    out.append(reinterpret_cast<const char*>(buffer), read.value);
  }
  (void)Sys().CloseHandle(file.value);
  return out;
}

// The error of an open that must fail; a handle opened anyway is closed again.
std::uint32_t OpenError(const std::u16string& path, std::uint32_t access, std::uint32_t share,
                        std::uint32_t disposition, std::uint32_t flags = 0) {
  const auto file = Files().CreateFileW(path, access, share, disposition, flags);
  if (file.ok()) (void)Sys().CloseHandle(file.value);
  return file.error;
}

std::set<std::u16string> Search(const std::u16string& pattern, std::uint32_t* error = nullptr) {
  std::set<std::u16string> names;
  const auto found = Files().FindFirstFileW(pattern);
  if (error != nullptr) *error = found.error;
  if (!found.ok()) return names;
  names.insert(UpperCase(found.value.data.fileName));
  while (true) {
    const auto next = Files().FindNextFileW(found.value.handle);
    if (!next.ok()) {
      EXPECT_EQ(next.error, fe::kNoMoreFiles);
      break;
    }
    names.insert(UpperCase(next.value.fileName));
  }
  EXPECT_TRUE(Files().FindClose(found.value.handle).ok());
  return names;
}

// The open a deletion through a handle makes: the object itself, a link at the end not
// followed, a folder too.
constexpr std::uint32_t kDeleteAccess = kAccessDelete | kFileReadAttributes;
constexpr std::uint32_t kTheObjectItself = kFileFlagOpenReparsePoint | kFileFlagBackupSemantics;

Result<Handle> OpenForDeletion(const std::u16string& path) {
  return Files().CreateFileW(path, kDeleteAccess, kShareAll, kOpenExisting, kTheObjectItself);
}

// The final path of an object, or the error.
std::u16string FinalPathOf(const std::u16string& path) {
  const auto file = OpenForDeletion(path);
  if (!file.ok()) return u"<error " + FromUtf8(std::to_string(file.error)) + u">";
  const auto final = Files().GetFinalPathNameByHandleW(file.value);
  (void)Sys().CloseHandle(file.value);
  return final.ok() ? final.value : u"<error " + FromUtf8(std::to_string(final.error)) + u">";
}

TEST(FileSystemConformance, HandlesReadWriteAndSeek) {
  Workspace ws(u"handles");
  const std::u16string path = ws / u"data.bin";
  const auto file =
      Files().CreateFileW(path, kGenericRead | kGenericWrite, 0, kCreateNew, kFileAttributeNormal);
  ASSERT_TRUE(file.ok()) << file.error;
  const std::uint8_t bytes[] = {'a', 'b', 'c', 'd', 'e'};
  EXPECT_EQ(Files().WriteFile(file.value, bytes, 5).value, 5u);
  EXPECT_TRUE(Files().FlushFileBuffers(file.value).ok());
  EXPECT_EQ(Files().SetFilePointerEx(file.value, 0, kFileCurrent).value, 5);
  EXPECT_EQ(Files().SetFilePointerEx(file.value, 1, kFileBegin).value, 1);
  std::uint8_t buffer[8] = {};
  const auto read = Files().ReadFile(file.value, buffer, 8);
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(read.value, 4u);
  EXPECT_EQ(std::string(buffer, buffer + 4), "bcde");
  EXPECT_EQ(Files().ReadFile(file.value, buffer, 8).value, 0u);  // at the end
  EXPECT_EQ(Files().SetFilePointerEx(file.value, -2, kFileEnd).value, 3);
  EXPECT_EQ(Files().SetFilePointerEx(file.value, -10, kFileCurrent).error, fe::kNegativeSeek);
  EXPECT_TRUE(Sys().CloseHandle(file.value).ok());

  const auto data = Files().GetFileAttributesExW(path);
  ASSERT_TRUE(data.ok());
  EXPECT_EQ(data.value.fileSizeLow, 5u);
  EXPECT_EQ(data.value.fileSizeHigh, 0u);

  // Open dispositions.
  EXPECT_EQ(Files().CreateFileW(path, kGenericRead, 0, kCreateNew, 0).error, fe::kFileExists);
  EXPECT_EQ(Files().CreateFileW(ws / u"none.bin", kGenericRead, 0, kOpenExisting, 0).error,
            winerr::kFileNotFound);
  EXPECT_EQ(Files().CreateFileW(ws / u"no\\none.bin", kGenericRead, 0, kOpenExisting, 0).error,
            winerr::kPathNotFound);
  EXPECT_EQ(Files().CreateFileW(ws.folder(), kGenericRead, kShareAll, kOpenExisting, 0).error,
            winerr::kAccessDenied);
  const auto truncated =
      Files().CreateFileW(path, kGenericWrite, 0, kTruncateExisting, kFileAttributeNormal);
  ASSERT_TRUE(truncated.ok());
  (void)Sys().CloseHandle(truncated.value);
  EXPECT_EQ(ReadBytes(path), "");
  // A write handle cannot read.
  const auto writeOnly = Files().CreateFileW(path, kGenericWrite, 0, kOpenAlways, 0);
  ASSERT_TRUE(writeOnly.ok());
  EXPECT_EQ(Files().ReadFile(writeOnly.value, buffer, 1).error, winerr::kAccessDenied);
  (void)Sys().CloseHandle(writeOnly.value);
}

TEST(FileSystemConformance, ShareModesGiveSharingViolations) {
  Workspace ws(u"sharing");
  const std::u16string path = ws / u"shared.txt";
  WriteBytes(path, "content");
  const auto reader = Files().CreateFileW(path, kGenericRead, kFileShareRead, kOpenExisting, 0);
  ASSERT_TRUE(reader.ok());
  // The open handle allows other readers, not writers.
  const auto secondReader =
      Files().CreateFileW(path, kGenericRead, kFileShareRead, kOpenExisting, 0);
  EXPECT_TRUE(secondReader.ok());
  EXPECT_EQ(Files().CreateFileW(path, kGenericWrite, kShareAll, kOpenExisting, 0).error,
            fe::kSharingViolation);
  // A new open must share what the open handles do: reading.
  EXPECT_EQ(Files().CreateFileW(path, kGenericRead, 0, kOpenExisting, 0).error,
            fe::kSharingViolation);
  // No FILE_SHARE_DELETE: neither deletion nor renaming.
  EXPECT_EQ(Files().DeleteFileW(path).error, fe::kSharingViolation);
  EXPECT_EQ(Files().MoveFileExW(path, ws / u"renamed.txt", 0).error, fe::kSharingViolation);
  EXPECT_EQ(Files().CopyFileW(ws / u"other.txt", path, false).error, winerr::kFileNotFound);
  WriteBytes(ws / u"other.txt", "x");
  EXPECT_EQ(Files().CopyFileW(ws / u"other.txt", path, false).error, fe::kSharingViolation);
  // Copying from it only reads.
  EXPECT_TRUE(Files().CopyFileW(path, ws / u"copy.txt", false).ok());
  (void)Sys().CloseHandle(secondReader.value);
  (void)Sys().CloseHandle(reader.value);
  EXPECT_TRUE(Files().DeleteFileW(path).ok());
  EXPECT_EQ(ReadBytes(ws / u"copy.txt"), "content");
}

TEST(FileSystemConformance, AttributesReadOnlyHiddenAndFolders) {
  Workspace ws(u"attributes");
  const std::u16string path = ws / u"locked.txt";
  WriteBytes(path, "keep");
  constexpr std::uint32_t kVisible = kFileAttributeReadOnly | kFileAttributeHidden |
                                     kFileAttributeSystem | kFileAttributeDirectory;
  ASSERT_TRUE(Files().SetFileAttributesW(path, kFileAttributeReadOnly).ok());
  EXPECT_EQ(Files().GetFileAttributesW(path).value & kVisible, kFileAttributeReadOnly);
  EXPECT_EQ(Files().DeleteFileW(path).error, winerr::kAccessDenied);
  // Wine differs from Windows here: it maps read-only onto Unix permissions, which do not
  // stop the root user these tests run as, so a write handle opens.
  if (!Target().wine) {
    EXPECT_EQ(OpenError(path, kGenericWrite, 0, kOpenExisting), winerr::kAccessDenied);
  }
  EXPECT_EQ(Files().CopyFileW(ws / u"none", path, false).error, winerr::kFileNotFound);
  ASSERT_TRUE(Files().SetFileAttributesW(path, 0).ok());
  // Windows reports a plain file as FILE_ATTRIBUTE_NORMAL; Wine differs and reports
  // FILE_ATTRIBUTE_ARCHIVE.
  const std::uint32_t plain = Files().GetFileAttributesW(path).value;
  EXPECT_EQ(plain & kVisible, 0u);
  if (!Target().wine) {
    EXPECT_EQ(plain, kFileAttributeNormal);
  }
  EXPECT_TRUE(Files().DeleteFileW(path).ok());
  EXPECT_EQ(Files().GetFileAttributesW(path).error, winerr::kFileNotFound);
  EXPECT_EQ(Files().GetFileAttributesW(ws / u"no\\such").error, winerr::kPathNotFound);

  // A hidden file is not replaced by a file of other attributes.
  const std::u16string hidden = ws / u"hidden.txt";
  WriteBytes(hidden, "h");
  ASSERT_TRUE(Files().SetFileAttributesW(hidden, kFileAttributeHidden).ok());
  // Wine differs from Windows here: it replaces a hidden file by a plain one.
  if (!Target().wine) {
    EXPECT_EQ(OpenError(hidden, kGenericWrite, 0, kCreateAlways, kFileAttributeNormal),
              winerr::kAccessDenied);
  }
  const auto replaced =
      Files().CreateFileW(hidden, kGenericWrite, 0, kCreateAlways, kFileAttributeHidden);
  ASSERT_TRUE(replaced.ok()) << replaced.error;
  (void)Sys().CloseHandle(replaced.value);
  EXPECT_TRUE(Files().GetFileAttributesW(hidden).value & kFileAttributeHidden);

  // Folders.
  const std::u16string folder = ws / u"Sub";
  ASSERT_TRUE(Files().CreateDirectoryW(folder).ok());
  EXPECT_EQ(Files().CreateDirectoryW(ws / u"sub").error, winerr::kAlreadyExists);
  EXPECT_EQ(Files().CreateDirectoryW(hidden).error, winerr::kAlreadyExists);
  EXPECT_EQ(Files().CreateDirectoryW(ws / u"a\\b").error, winerr::kPathNotFound);
  EXPECT_TRUE(Files().GetFileAttributesW(folder).value & kFileAttributeDirectory);
  EXPECT_TRUE(Files().GetFileAttributesW(folder + u"\\").ok());
  EXPECT_FALSE(Files().GetFileAttributesW(hidden + u"\\").ok());
  EXPECT_EQ(Files().DeleteFileW(folder).error, winerr::kAccessDenied);
  EXPECT_EQ(Files().RemoveDirectoryW(hidden).error, fe::kDirectory);
  WriteBytes(folder + u"\\inner.txt", "i");
  EXPECT_EQ(Files().RemoveDirectoryW(folder).error, fe::kDirNotEmpty);
  EXPECT_TRUE(Files().DeleteFileW(ws / u"SUB\\INNER.TXT").ok());  // names compare without case
  EXPECT_TRUE(Files().RemoveDirectoryW(folder).ok());
  EXPECT_EQ(Files().RemoveDirectoryW(folder).error, winerr::kFileNotFound);
}

TEST(FileSystemConformance, LongPathsWorkThroughTheirPrefix) {
  Workspace ws(u"long");
  std::u16string folder = u"\\\\?\\" + ws.folder();
  while (folder.size() < 300) {
    folder += u"\\" + std::u16string(40, u'f');
    ASSERT_TRUE(Files().CreateDirectoryW(folder).ok()) << folder.size();
  }
  const std::u16string file = folder + u"\\long.txt";
  ASSERT_GT(file.size(), 300u);
  WriteBytes(file, "far away");
  EXPECT_EQ(ReadBytes(file), "far away");
  EXPECT_TRUE(Files().GetFileAttributesW(file).ok());
  EXPECT_EQ(Search(folder + u"\\*.txt"), std::set<std::u16string>{u"LONG.TXT"});
  ASSERT_TRUE(Files().CopyFileW(file, folder + u"\\copy.txt", true).ok());
  ASSERT_TRUE(Files().MoveFileExW(folder + u"\\copy.txt", folder + u"\\moved.txt", 0).ok());
  EXPECT_EQ(ReadBytes(folder + u"\\moved.txt"), "far away");
  EXPECT_TRUE(Files().DeleteFileW(folder + u"\\moved.txt").ok());

  // Without the prefix the same path is beyond MAX_PATH. Wine differs from Windows here: it
  // accepts long paths without the prefix, so it cannot catch a missing "\\?\".
  const std::u16string plain = file.substr(4);
  const auto attributes = Files().GetFileAttributesW(plain);
  if (Target().wine) {
    EXPECT_TRUE(attributes.ok()) << "Wine now refuses long paths without the prefix";
  } else {
    EXPECT_EQ(attributes.error, winerr::kPathNotFound);
    EXPECT_FALSE(Files().DeleteFileW(plain).ok());
  }
  EXPECT_TRUE(Files().DeleteFileW(file).ok());
  EXPECT_EQ(Files().GetFileAttributesW(file).error, winerr::kFileNotFound);
}

TEST(FileSystemConformance, WildcardSearchesMatchAsWindowsDoes) {
  Workspace ws(u"search");
  for (const char16_t* name :
       {u"a.txt", u"B.TXT", u"readme", u"log1.log", u"log2.txt", u"page.html", u"archive.tar.gz"})
    WriteBytes(ws / name, "x");
  ASSERT_TRUE(Files().CreateDirectoryW(ws / u"folder").ok());

  using Names = std::set<std::u16string>;
  EXPECT_EQ(Search(ws / u"*.txt"), (Names{u"A.TXT", u"B.TXT", u"LOG2.TXT"}));
  EXPECT_EQ(Search(ws / u"*.*").size(), 10u);  // ".", ".." and everything
  EXPECT_EQ(Search(ws / u"*"), Search(ws / u"*.*"));
  // "*." is what has no extension, folders included. Wine differs from Windows here: it drops
  // the trailing dot and lists everything.
  if (Target().wine)
    EXPECT_EQ(Search(ws / u"*."), Search(ws / u"*"));
  else
    EXPECT_EQ(Search(ws / u"*."), (Names{u".", u"..", u"README", u"FOLDER"}));
  EXPECT_EQ(Search(ws / u"log*.*"), (Names{u"LOG1.LOG", u"LOG2.TXT"}));
  EXPECT_EQ(Search(ws / u"?.txt"), (Names{u"A.TXT", u"B.TXT"}));
  EXPECT_EQ(Search(ws / u"*.gz"), (Names{u"ARCHIVE.TAR.GZ"}));
  EXPECT_EQ(Search(ws / u"readme"), (Names{u"README"}));
  EXPECT_EQ(Search(ws / u"README.*"), (Names{u"README"}));

  std::uint32_t error = 0;
  EXPECT_TRUE(Search(ws / u"*.none", &error).empty());
  EXPECT_EQ(error, winerr::kFileNotFound);
  EXPECT_TRUE(Search(ws / u"missing\\*.*", &error).empty());
  EXPECT_EQ(error, winerr::kPathNotFound);
  // A folder found by name, not by its content.
  EXPECT_EQ(Search(ws.folder()), (Names{UpperCase(u"search")}));
  // Wine reads the handle as a pointer and catches the page fault of a bad one. Under the
  // i386 emulator the fault reaches Wine as an illegal instruction, which it does not catch:
  // the process would end.
  if (!WineX86()) {
    EXPECT_EQ(Files().FindClose(0x1234).error, winerr::kInvalidHandle);
  }
}

TEST(FileSystemConformance, ShortNamesTakePartInSearches) {
  Workspace ws(u"short");
  WriteBytes(ws / u"page.html", "x");
  WriteBytes(ws / u"longer name.text", "x");
  const auto found = Files().FindFirstFileW(ws / u"page.html");
  ASSERT_TRUE(found.ok());
  const std::u16string shortName = found.value.data.alternateFileName;
  (void)Files().FindClose(found.value.handle);
  ASSERT_FALSE(shortName.empty());
  EXPECT_EQ(UpperCase(shortName.substr(shortName.rfind(u'.'))), u".HTM");
  // "*.htm" finds page.html through its 8.3 name, as on Windows.
  EXPECT_EQ(Search(ws / u"*.htm"), std::set<std::u16string>{u"PAGE.HTML"});
  EXPECT_EQ(Search(ws / u"*.tex"), std::set<std::u16string>{u"LONGER NAME.TEXT"});
  // The short name opens the file too.
  EXPECT_TRUE(Files().GetFileAttributesW(ws / shortName).ok());
}

TEST(FileSystemConformance, ShortPathNameNamesTheSameFile) {
  Workspace ws(u"shortpath");
  WriteBytes(ws / u"longer file name.text", "long");
  WriteBytes(ws / u"plain.txt", "plain");
  for (const std::u16string name : {u"longer file name.text", u"plain.txt"}) {
    SCOPED_TRACE(ToUtf8(name));
    const auto answer = Files().GetShortPathNameW(ws / name);
    ASSERT_TRUE(answer.ok()) << answer.error;
    // The same file: its content, and the long name a search through the answer finds.
    EXPECT_EQ(ReadBytes(answer.value), ReadBytes(ws / name));
    const auto found = Files().FindFirstFileW(answer.value);
    ASSERT_TRUE(found.ok()) << found.error;
    EXPECT_EQ(found.value.data.fileName, name);
    // The last name is the file's 8.3 name, or its own name where it has none.
    const std::u16string last = answer.value.substr(answer.value.rfind(u'\\') + 1);
    const std::u16string& alternate = found.value.data.alternateFileName;
    EXPECT_EQ(UpperCase(last), UpperCase(alternate.empty() ? name : alternate));
    (void)Files().FindClose(found.value.handle);
  }
  EXPECT_EQ(Files().GetShortPathNameW(ws / u"none.txt").error, winerr::kFileNotFound);
  // With a folder above missing the releases differ in the error, not in the failure.
  const auto noFolder = Files().GetShortPathNameW(ws / u"none\\plain.txt");
  EXPECT_FALSE(noFolder.ok());
  EXPECT_TRUE(noFolder.error == winerr::kFileNotFound || noFolder.error == winerr::kPathNotFound)
      << noFolder.error;
}

TEST(FileSystemConformance, MoveFileEx) {
  Workspace ws(u"move");
  WriteBytes(ws / u"a.txt", "A");
  WriteBytes(ws / u"b.txt", "B");
  EXPECT_EQ(Files().MoveFileExW(ws / u"a.txt", ws / u"b.txt", 0).error, winerr::kAlreadyExists);
  ASSERT_TRUE(Files()
                  .MoveFileExW(ws / u"a.txt", ws / u"b.txt",
                               kMoveFileReplaceExisting | kMoveFileWriteThrough)
                  .ok());
  EXPECT_EQ(ReadBytes(ws / u"b.txt"), "A");
  EXPECT_EQ(Files().GetFileAttributesW(ws / u"a.txt").error, winerr::kFileNotFound);
  EXPECT_EQ(Files().MoveFileExW(ws / u"a.txt", ws / u"c.txt", 0).error, winerr::kFileNotFound);
  // A change of case only. Wine differs from Windows here: the move succeeds but the name
  // keeps its old case.
  ASSERT_TRUE(Files().MoveFileExW(ws / u"b.txt", ws / u"B.TXT", 0).ok());
  const auto found = Files().FindFirstFileW(ws / u"b.txt");
  ASSERT_TRUE(found.ok());
  EXPECT_EQ(found.value.data.fileName, Target().wine ? u"b.txt" : u"B.TXT");
  (void)Files().FindClose(found.value.handle);
  // A folder moves with its content; a read-only file can be renamed.
  ASSERT_TRUE(Files().CreateDirectoryW(ws / u"dir").ok());
  WriteBytes(ws / u"dir\\inner.txt", "I");
  ASSERT_TRUE(Files().SetFileAttributesW(ws / u"dir\\inner.txt", kFileAttributeReadOnly).ok());
  ASSERT_TRUE(Files().MoveFileExW(ws / u"dir", ws / u"moved", kMoveFileCopyAllowed).ok());
  EXPECT_EQ(ReadBytes(ws / u"moved\\inner.txt"), "I");
  ASSERT_TRUE(Files().MoveFileExW(ws / u"moved\\inner.txt", ws / u"moved\\ro.txt", 0).ok());
  // Not into a missing folder; not over a read-only target, even when replacing. Wine differs
  // from Windows in the second: it replaces the read-only file.
  WriteBytes(ws / u"c.txt", "C");
  EXPECT_EQ(Files().MoveFileExW(ws / u"c.txt", ws / u"none\\c.txt", 0).error,
            winerr::kPathNotFound);
  if (!Target().wine) {
    EXPECT_EQ(
        Files().MoveFileExW(ws / u"c.txt", ws / u"moved\\ro.txt", kMoveFileReplaceExisting).error,
        winerr::kAccessDenied);
  }
}

TEST(FileSystemConformance, CopyFile) {
  Workspace ws(u"copy");
  WriteBytes(ws / u"source.txt", "payload");
  ASSERT_TRUE(Files().CopyFileW(ws / u"source.txt", ws / u"target.txt", true).ok());
  EXPECT_EQ(ReadBytes(ws / u"target.txt"), "payload");
  EXPECT_EQ(Files().CopyFileW(ws / u"source.txt", ws / u"target.txt", true).error, fe::kFileExists);
  WriteBytes(ws / u"source.txt", "changed");
  ASSERT_TRUE(Files().CopyFileW(ws / u"source.txt", ws / u"target.txt", false).ok());
  EXPECT_EQ(ReadBytes(ws / u"target.txt"), "changed");
  // Attributes travel with the copy; a read-only target refuses to be replaced.
  ASSERT_TRUE(Files().SetFileAttributesW(ws / u"source.txt", kFileAttributeReadOnly).ok());
  ASSERT_TRUE(Files().CopyFileW(ws / u"source.txt", ws / u"ro.txt", false).ok());
  EXPECT_TRUE(Files().GetFileAttributesW(ws / u"ro.txt").value & kFileAttributeReadOnly);
  // Wine differs from Windows here: it copies over the read-only file.
  if (!Target().wine) {
    EXPECT_EQ(Files().CopyFileW(ws / u"target.txt", ws / u"ro.txt", false).error,
              winerr::kAccessDenied);
  }
  EXPECT_EQ(Files().CopyFileW(ws / u"none.txt", ws / u"x.txt", false).error, winerr::kFileNotFound);
  EXPECT_EQ(Files().CopyFileW(ws / u"target.txt", ws / u"none\\x.txt", false).error,
            winerr::kPathNotFound);
  ASSERT_TRUE(Files().CreateDirectoryW(ws / u"dir").ok());
  EXPECT_EQ(Files().CopyFileW(ws / u"dir", ws / u"x.txt", false).error, winerr::kAccessDenied);
}

// Writing sets a file's last write time; a copy and a move keep the source's. The time is a
// file time of this century.
TEST(FileSystemConformance, LastWriteTimeFollowsWritesCopiesAndMoves) {
  Workspace ws(u"times");
  constexpr std::uint64_t kYear2000 = 125911584000000000;
  auto lastWrite = [](const std::u16string& path) {
    const auto data = Files().GetFileAttributesExW(path);
    EXPECT_TRUE(data.ok()) << data.error;
    return data.value.lastWriteTime;
  };
  WriteBytes(ws / u"older.txt", "older");
  const std::uint64_t older = lastWrite(ws / u"older.txt");
  EXPECT_GT(older, kYear2000);
  Target().port->clock.Sleep(50);
  WriteBytes(ws / u"newer.txt", "newer");
  const std::uint64_t newer = lastWrite(ws / u"newer.txt");
  EXPECT_GT(newer, older);
  ASSERT_TRUE(Files().CopyFileW(ws / u"older.txt", ws / u"copy.txt", true).ok());
  EXPECT_EQ(lastWrite(ws / u"copy.txt"), older);
  ASSERT_TRUE(Files().MoveFileExW(ws / u"newer.txt", ws / u"moved.txt", 0).ok());
  EXPECT_EQ(lastWrite(ws / u"moved.txt"), newer);
  // SetFileTime gives a file an earlier time again, through a handle with the right to write
  // attributes only.
  const auto reader =
      Files().CreateFileW(ws / u"moved.txt", kFileReadAttributes, kShareAll, kOpenExisting, 0);
  ASSERT_TRUE(reader.ok());
  const Status denied = Files().SetFileTime(reader.value, older);
  // Wine differs: it does not ask the handle's access and sets the time (64-bit Wine 8).
  if (!Target().wine) {
    EXPECT_EQ(denied.error, winerr::kAccessDenied);
  }
  EXPECT_TRUE(Sys().CloseHandle(reader.value).ok());
  const auto writer = Files().CreateFileW(ws / u"moved.txt", kFileWriteAttributes, kShareAll,
                                          kOpenExisting, kFileFlagOpenReparsePoint);
  ASSERT_TRUE(writer.ok());
  EXPECT_TRUE(Files().SetFileTime(writer.value, older).ok());
  EXPECT_TRUE(Sys().CloseHandle(writer.value).ok());
  EXPECT_EQ(lastWrite(ws / u"moved.txt"), older);
}

TEST(FileSystemConformance, ShellMove) {
  Workspace ws(u"shell");
  WriteBytes(ws / u"file.txt", "S");
  ShellFileOperation op;
  op.function = kFoMove;
  op.flags = kFofSilent | kFofNoConfirmation | kFofNoConfirmMkdir | kFofNoErrorUi |
             kFofNoCopySecurityAttribs;
  auto move = [&](const std::u16string& from, const std::u16string& to) {
    op.from = from + std::u16string(1, u'\0');
    op.to = to + std::u16string(1, u'\0');
    return Files().SHFileOperationW(op);
  };
  ASSERT_TRUE(Files().CreateDirectoryW(ws / u"new").ok());
  const auto result = move(ws / u"file.txt", ws / u"new\\file2.txt");
  EXPECT_EQ(result.result, 0);
  EXPECT_FALSE(result.anyOperationsAborted);
  EXPECT_EQ(ReadBytes(ws / u"new\\file2.txt"), "S");
  EXPECT_EQ(Files().GetFileAttributesW(ws / u"file.txt").error, winerr::kFileNotFound);
  // A folder moves as a whole.
  EXPECT_EQ(move(ws / u"new", ws / u"renamed").result, 0);
  EXPECT_EQ(ReadBytes(ws / u"renamed\\file2.txt"), "S");
  // With FOF_NOCONFIRMMKDIR the missing folders of the target are made. Wine differs from
  // Windows here: it cancels the operation (ERROR_CANCELLED) and moves nothing.
  const auto deeper = move(ws / u"renamed\\file2.txt", ws / u"a\\b\\file3.txt");
  if (Target().wine) {
    EXPECT_NE(deeper.result, 0);
  } else {
    EXPECT_EQ(deeper.result, 0);
    EXPECT_EQ(ReadBytes(ws / u"a\\b\\file3.txt"), "S");
  }
}

TEST(FileSystemConformance, RunningProgramsImageCannotBeWrittenOrDeleted) {
  const auto own = Sys().GetModuleFileNameW();
  ASSERT_TRUE(own.ok());
  EXPECT_TRUE(Files().GetFileAttributesW(own.value).ok());
  EXPECT_EQ(Files().CreateFileW(own.value, kGenericWrite, kShareAll, kOpenExisting, 0).error,
            fe::kSharingViolation);
  EXPECT_EQ(Files().DeleteFileW(own.value).error, winerr::kAccessDenied);
  // Through a handle: it opens for deletion, and the mark is refused.
  const auto image = OpenForDeletion(own.value);
  ASSERT_TRUE(image.ok()) << image.error;
  EXPECT_EQ(Files().SetFileDispositionInfo(image.value, true).error, winerr::kAccessDenied);
  (void)Sys().CloseHandle(image.value);
}

TEST(FileSystemConformance, DeletionThroughAHandle) {
  Workspace ws(u"disposition");
  const std::u16string folderFinal = FinalPathOf(ws.folder());
  ASSERT_TRUE(StartsWith(folderFinal, u"\\\\?\\")) << ToUtf8(folderFinal);
  WriteBytes(ws / u"plain.txt", "p");

  // A file: what it is, where it is, and it goes when its handle closes.
  const auto file = OpenForDeletion(ws / u"plain.txt");
  ASSERT_TRUE(file.ok()) << file.error;
  const auto info = Files().GetFileInformationByHandle(file.value);
  ASSERT_TRUE(info.ok()) << info.error;
  EXPECT_EQ(info.value.attributes & (kFileAttributeDirectory | kFileAttributeReparsePoint), 0u);
  EXPECT_EQ(info.value.fileSizeLow, 1u);
  EXPECT_GE(info.value.numberOfLinks, 1u);
  const auto final = Files().GetFinalPathNameByHandleW(file.value);
  ASSERT_TRUE(final.ok()) << final.error;
  EXPECT_EQ(UpperCase(final.value), UpperCase(folderFinal + u"\\plain.txt"));
  EXPECT_TRUE(Files().SetFileDispositionInfo(file.value, true).ok());
  EXPECT_TRUE(Sys().CloseHandle(file.value).ok());
  EXPECT_EQ(Files().GetFileAttributesW(ws / u"plain.txt").error, winerr::kFileNotFound);

  // The mark can be taken off again before the handle closes.
  WriteBytes(ws / u"kept.txt", "k");
  const auto kept = OpenForDeletion(ws / u"kept.txt");
  ASSERT_TRUE(kept.ok());
  EXPECT_TRUE(Files().SetFileDispositionInfo(kept.value, true).ok());
  EXPECT_TRUE(Files().SetFileDispositionInfo(kept.value, false).ok());
  (void)Sys().CloseHandle(kept.value);
  EXPECT_EQ(ReadBytes(ws / u"kept.txt"), "k");

  // Without DELETE access there is no mark; a read-only file refuses it as DeleteFileW does.
  const auto reader =
      Files().CreateFileW(ws / u"kept.txt", kGenericRead, kShareAll, kOpenExisting, 0);
  ASSERT_TRUE(reader.ok());
  EXPECT_EQ(Files().SetFileDispositionInfo(reader.value, true).error, winerr::kAccessDenied);
  (void)Sys().CloseHandle(reader.value);
  ASSERT_TRUE(Files().SetFileAttributesW(ws / u"kept.txt", kFileAttributeReadOnly).ok());
  const auto readOnly = OpenForDeletion(ws / u"kept.txt");
  ASSERT_TRUE(readOnly.ok()) << readOnly.error;
  EXPECT_EQ(Files().SetFileDispositionInfo(readOnly.value, true).error, winerr::kAccessDenied);
  (void)Sys().CloseHandle(readOnly.value);
  EXPECT_EQ(ReadBytes(ws / u"kept.txt"), "k");
  ASSERT_TRUE(Files().SetFileAttributesW(ws / u"kept.txt", 0).ok());

  // Another program's handle without FILE_SHARE_DELETE keeps the open out, as it keeps
  // DeleteFileW out; one that shares deletion lets the file go when both are closed.
  const auto holder =
      Files().CreateFileW(ws / u"kept.txt", kGenericRead, kFileShareRead, kOpenExisting, 0);
  ASSERT_TRUE(holder.ok());
  EXPECT_EQ(OpenForDeletion(ws / u"kept.txt").error, fe::kSharingViolation);
  (void)Sys().CloseHandle(holder.value);
  const auto sharer =
      Files().CreateFileW(ws / u"kept.txt", kGenericRead, kShareAll, kOpenExisting, 0);
  ASSERT_TRUE(sharer.ok());
  const auto shared = OpenForDeletion(ws / u"kept.txt");
  ASSERT_TRUE(shared.ok()) << shared.error;
  EXPECT_TRUE(Files().SetFileDispositionInfo(shared.value, true).ok());
  (void)Sys().CloseHandle(shared.value);
  (void)Sys().CloseHandle(sharer.value);
  EXPECT_EQ(Files().GetFileAttributesW(ws / u"kept.txt").error, winerr::kFileNotFound);

  // A folder opens only with backup semantics; it goes when it is empty.
  ASSERT_TRUE(Files().CreateDirectoryW(ws / u"sub").ok());
  WriteBytes(ws / u"sub\\inner.txt", "i");
  EXPECT_EQ(
      OpenError(ws / u"sub", kDeleteAccess, kShareAll, kOpenExisting, kFileFlagOpenReparsePoint),
      winerr::kAccessDenied);
  const auto folder = OpenForDeletion(ws / u"sub");
  ASSERT_TRUE(folder.ok()) << folder.error;
  const auto folderInfo = Files().GetFileInformationByHandle(folder.value);
  ASSERT_TRUE(folderInfo.ok());
  EXPECT_NE(folderInfo.value.attributes & kFileAttributeDirectory, 0u);
  EXPECT_EQ(Files().SetFileDispositionInfo(folder.value, true).error, fe::kDirNotEmpty);
  (void)Sys().CloseHandle(folder.value);
  ASSERT_TRUE(Files().DeleteFileW(ws / u"sub\\inner.txt").ok());
  const auto empty = OpenForDeletion(ws / u"sub");
  ASSERT_TRUE(empty.ok());
  EXPECT_TRUE(Files().SetFileDispositionInfo(empty.value, true).ok());
  (void)Sys().CloseHandle(empty.value);
  EXPECT_EQ(Files().GetFileAttributesW(ws / u"sub").error, winerr::kFileNotFound);
}

TEST(FileSystemConformance, AHandleKeepsItsObjectAndFindsItsPlace) {
  Workspace ws(u"finalpath");
  const std::u16string folderFinal = FinalPathOf(ws.folder());
  ASSERT_TRUE(Files().CreateDirectoryW(ws / u"real").ok());
  WriteBytes(ws / u"real\\data.txt", "d");
  // 8.3 names and a different case give way to the names as they are.
  const auto shortName = Files().GetShortPathNameW(ws / u"real\\data.txt");
  ASSERT_TRUE(shortName.ok());
  EXPECT_EQ(UpperCase(FinalPathOf(UpperCase(shortName.value))),
            UpperCase(folderFinal + u"\\real\\data.txt"));

  // While a file in it is open, a folder cannot be renamed, so the path to an open object
  // cannot be changed under it. Wine differs: it renames the folder.
  const auto open = OpenForDeletion(ws / u"real\\data.txt");
  ASSERT_TRUE(open.ok());
  const Status renamed = Files().MoveFileExW(ws / u"real", ws / u"moved", 0);
  if (Target().wine) {
    EXPECT_TRUE(renamed.ok());
    if (renamed.ok()) {
      EXPECT_TRUE(Files().MoveFileExW(ws / u"moved", ws / u"real", 0).ok());
    }
  } else {
    EXPECT_EQ(renamed.error, winerr::kAccessDenied);
  }
  const auto final = Files().GetFinalPathNameByHandleW(open.value);
  ASSERT_TRUE(final.ok());
  EXPECT_EQ(UpperCase(final.value), UpperCase(folderFinal + u"\\real\\data.txt"));
  (void)Sys().CloseHandle(open.value);

  // Through a junction: the final path names the folder it leads to, and the junction opened
  // itself is a reparse point that goes by itself.
  if (!Target().makeJunction(ws / u"link", ws / u"real")) {
    EXPECT_TRUE(Target().wine) << "only Wine has no junctions";
    return;
  }
  EXPECT_EQ(UpperCase(FinalPathOf(ws / u"link\\data.txt")),
            UpperCase(folderFinal + u"\\real\\data.txt"));
  const auto link = OpenForDeletion(ws / u"link");
  ASSERT_TRUE(link.ok()) << link.error;
  const auto linkInfo = Files().GetFileInformationByHandle(link.value);
  ASSERT_TRUE(linkInfo.ok());
  EXPECT_NE(linkInfo.value.attributes & kFileAttributeReparsePoint, 0u);
  EXPECT_EQ(UpperCase(Files().GetFinalPathNameByHandleW(link.value).value),
            UpperCase(folderFinal + u"\\link"));
  EXPECT_TRUE(Files().SetFileDispositionInfo(link.value, true).ok());
  (void)Sys().CloseHandle(link.value);
  EXPECT_EQ(Files().GetFileAttributesW(ws / u"link").error, winerr::kFileNotFound);
  EXPECT_EQ(ReadBytes(ws / u"real\\data.txt"), "d");
}

// A folder held open with its list readable and its deletion not shared cannot be renamed or
// removed by anyone while the handle lives; an open for its attributes only takes no part in
// sharing and holds nothing.
TEST(FileSystemConformance, AFolderHeldOpenCannotBeMovedOrRemoved) {
  Workspace ws(u"pinned");
  ASSERT_TRUE(Files().CreateDirectoryW(ws / u"held").ok());
  const auto attributesOnly =
      Files().CreateFileW(ws / u"held", kFileReadAttributes, kFileShareRead | kFileShareWrite,
                          kOpenExisting, kFileFlagBackupSemantics | kFileFlagOpenReparsePoint);
  ASSERT_TRUE(attributesOnly.ok());
  EXPECT_TRUE(Files().MoveFileExW(ws / u"held", ws / u"moved", 0).ok());
  EXPECT_TRUE(Files().MoveFileExW(ws / u"moved", ws / u"held", 0).ok());
  (void)Sys().CloseHandle(attributesOnly.value);

  const auto pin =
      Files().CreateFileW(ws / u"held", kGenericRead, kFileShareRead | kFileShareWrite,
                          kOpenExisting, kFileFlagBackupSemantics | kFileFlagOpenReparsePoint);
  ASSERT_TRUE(pin.ok());
  EXPECT_EQ(Files().MoveFileExW(ws / u"held", ws / u"moved", 0).error, fe::kSharingViolation);
  EXPECT_EQ(Files().RemoveDirectoryW(ws / u"held").error, fe::kSharingViolation);
  // Its files are written and deleted as ever.
  WriteBytes(ws / u"held\\a.txt", "a");
  EXPECT_TRUE(Files().DeleteFileW(ws / u"held\\a.txt").ok());
  (void)Sys().CloseHandle(pin.value);
  EXPECT_TRUE(Files().RemoveDirectoryW(ws / u"held").ok());
}

TEST(FileSystemConformance, PrivilegesAndPermissionReset) {
  EXPECT_TRUE(Files().AdjustTokenPrivilege("SeRestorePrivilege", true).ok());
  EXPECT_TRUE(Files().AdjustTokenPrivilege("SeRestorePrivilege", false).ok());
  EXPECT_EQ(Files().AdjustTokenPrivilege("SeNoSuchPrivilege", true).error, fe::kNoSuchPrivilege);
  Workspace ws(u"security");
  WriteBytes(ws / u"moved.txt", "m");
  EXPECT_TRUE(
      Files()
          .SetNamedSecurityInfoEmptyDacl(
              ws / u"moved.txt", kDaclSecurityInformation | kUnprotectedDaclSecurityInformation)
          .ok());
  EXPECT_EQ(ReadBytes(ws / u"moved.txt"), "m");
}

}  // namespace
}  // namespace qoz::testing
