// port::Folders (and the random numbers of port::System) against the simulated machine and
// against Windows: the special folders agree with the kernel's folders, and the kernel calls
// keep the buffer contract their callers size buffers by.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "base/Text.h"
#include "tests/conformance/Target.h"

namespace qoz::testing {
namespace {

// Every test reaches the folder calls through the shared target's port, so the same checks run
// unchanged against the simulated machine and against Windows.
port::Folders& Folders() { return Target().port->folders; }

using BufferCall = std::function<Result<port::BufferAnswer>(std::uint32_t)>;

// Asks with an empty buffer, a buffer one too small and a buffer that fits; the text.
std::u16string CheckBufferContract(const BufferCall& call) {
  // A zero-sized buffer only asks for the size; the answer's length counts the terminating NUL, so
  // "C:\Windows" (10 characters) reports 11.
  const auto needed = call(0);
  EXPECT_TRUE(needed.ok()) << needed.error;
  // Without a first answer there is no length to size the next two calls by, so the later checks
  // are skipped.
  if (!needed.ok()) return {};
  const std::uint32_t length = needed.value.length;  // the text's length plus its NUL
  // More than 3 means at least three characters of text, which the drive check substr(1, 2) below
  // needs.
  EXPECT_GT(length, 3u);

  // One too small must still report the full size, NUL included, so a caller can retry with it:
  // asking 10 for "C:\Windows" gives back 11 again.
  const auto tooSmall = call(length - 1);
  EXPECT_TRUE(tooSmall.ok()) << tooSmall.error;
  EXPECT_EQ(tooSmall.value.length, length);

  // When the buffer fits, the length drops to the text alone (11 becomes 10), while the buffer
  // comes back at the size asked for.
  const auto fits = call(length);
  EXPECT_TRUE(fits.ok()) << fits.error;
  EXPECT_EQ(fits.value.length, length - 1);
  EXPECT_EQ(fits.value.buffer.size(), length);
  const std::u16string text = CutAtNul(fits.value.buffer);
  // The cut text has exactly the reported length, so no NUL sits inside the path.
  EXPECT_EQ(text.size(), length - 1);
  // The second and third characters are a colon and a backslash, as in a drive-letter path.
  EXPECT_EQ(text.substr(1, 2), u":\\") << ToUtf8(text);
  return text;
}

TEST(FoldersConformance, KernelFolderCallsKeepTheBufferContract) {
  const std::u16string windows =
      CheckBufferContract([](std::uint32_t n) { return Folders().GetWindowsDirectoryW(n); });
  const std::u16string system =
      CheckBufferContract([](std::uint32_t n) { return Folders().GetSystemDirectoryW(n); });
  const std::u16string temp =
      CheckBufferContract([](std::uint32_t n) { return Folders().GetTempPathW(n); });
  const std::u16string wow64 =
      CheckBufferContract([](std::uint32_t n) { return Folders().GetSystemWow64DirectoryW(n); });
  // The Windows folder has no trailing backslash, so appending "\system32" or "\SysWOW64" must
  // give the kernel's other folders; UpperCase makes only the spelling count, not the case.
  EXPECT_NE(windows.back(), u'\\');
  EXPECT_EQ(UpperCase(system), UpperCase(windows + u"\\system32"));
  EXPECT_EQ(temp.back(), u'\\');  // the temporary folder comes with its backslash
  EXPECT_EQ(UpperCase(wow64), UpperCase(windows + u"\\SysWOW64")) << "the targets are 64-bit";
}

TEST(FoldersConformance, TheTemporaryFolderFollowsTmp) {
  port::System& system = Target().port->system;
  // The old TMP is restored before the assertion on the answer, so a failing check cannot return
  // early and leave TMP pointing at the scratch folder.
  const auto saved = system.GetEnvironmentVariableW(u"TMP");
  ASSERT_TRUE(system.SetEnvironmentVariableW(u"TMP", Target().scratchFolder).ok());
  // 1024 characters fit any scratch path, so the answer carries the text and not just a size.
  const auto answer = Folders().GetTempPathW(1024);
  if (saved.ok()) {
    EXPECT_TRUE(system.SetEnvironmentVariableW(u"TMP", saved.value).ok());
  }
  ASSERT_TRUE(answer.ok()) << answer.error;
  // The temporary path is TMP with a backslash appended.
  EXPECT_EQ(UpperCase(CutAtNul(answer.value.buffer)), UpperCase(Target().scratchFolder + u"\\"));
}

TEST(FoldersConformance, SpecialFoldersAgreeWithTheKernel) {
  // The special-folder ids come back as plain text, which the kernel's NUL-padded buffers must
  // match once cut at their NUL.
  const auto windows = Folders().SHGetSpecialFolderLocation(port::kCsidlWindows);
  const auto system = Folders().SHGetSpecialFolderLocation(port::kCsidlSystem);
  const auto fonts = Folders().SHGetSpecialFolderLocation(port::kCsidlFonts);
  ASSERT_TRUE(windows.ok()) << windows.error;
  ASSERT_TRUE(system.ok()) << system.error;
  ASSERT_TRUE(fonts.ok()) << fonts.error;
  const auto kernelWindows = Folders().GetWindowsDirectoryW(1024);
  const auto kernelSystem = Folders().GetSystemDirectoryW(1024);
  ASSERT_TRUE(kernelWindows.ok() && kernelSystem.ok());
  EXPECT_EQ(UpperCase(windows.value), UpperCase(CutAtNul(kernelWindows.value.buffer)));
  EXPECT_EQ(UpperCase(system.value), UpperCase(CutAtNul(kernelSystem.value.buffer)));
  // The fonts folder is the Windows folder's "\Fonts" child, again compared in upper case.
  EXPECT_EQ(UpperCase(fonts.value), UpperCase(windows.value + u"\\Fonts"));

  // These two folders have no kernel counterpart here, so only their shape is checked: drive path,
  // no trailing backslash, no NUL.
  for (const std::int32_t id : {port::kCsidlCommonAppData, port::kCsidlLocalAppData}) {
    SCOPED_TRACE(id);
    const auto folder = Folders().SHGetSpecialFolderLocation(id);
    ASSERT_TRUE(folder.ok()) << folder.error;
    ASSERT_GT(folder.value.size(), 3u);
    EXPECT_EQ(folder.value.substr(1, 2), u":\\");
    EXPECT_NE(folder.value.back(), u'\\');
    EXPECT_EQ(folder.value.find(u'\0'), std::u16string::npos);
  }
}

// ProgramFilesDir of a registry view, or empty text when it cannot be read.
std::u16string ProgramFilesDir(std::uint32_t view) {
  // The view flag chooses which of the two registry views the key is opened in.
  port::Registry& registry = Target().port->registry;
  const auto key = registry.RegOpenKeyExW(port::kHkeyLocalMachine,
                                          u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion", 0,
                                          port::kKeyRead | view);
  if (!key.ok()) return {};
  // A first query with size 0 only learns the value's size; the second reads the data at that
  // size. If the first fails, its failure becomes the result.
  const auto size = registry.RegQueryValueExW(key.value, u"ProgramFilesDir", 0);
  const auto value =
      size.ok() ? registry.RegQueryValueExW(key.value, u"ProgramFilesDir", size.value.size) : size;
  // The key is closed on every path after it opened, whether or not either query succeeded.
  EXPECT_TRUE(registry.RegCloseKey(key.value).ok());
  // Only string data is decoded; any other type yields empty text, which then matches no folder.
  return value.ok() && value.value.type == port::kRegSz ? FromUtf16LeBytes(value.value.data)
                                                        : std::u16string();
}

// The shell's programs folder is there, and one registry view names it: the process's own
// (the 32-bit view for a 32-bit process on 64-bit Windows, the 64-bit view for a 64-bit one).
TEST(FoldersConformance, TheProgramsFolderIsOneTheRegistryNames) {
  const auto shell = Folders().SHGetSpecialFolderLocation(port::kCsidlProgramFiles);
  ASSERT_TRUE(shell.ok()) << shell.error;
  const std::u16string folder = UpperCase(shell.value);
  const std::u16string view64 = UpperCase(ProgramFilesDir(port::kKeyWow64_64Key));
  const std::u16string view32 = UpperCase(ProgramFilesDir(port::kKeyWow64_32Key));
  // The shell's folder must equal at least one view's; which one depends on the process's bitness.
  EXPECT_TRUE(folder == view64 || folder == view32)
      << ToUtf8(folder) << " / " << ToUtf8(view64) << " / " << ToUtf8(view32);

  // The folder must exist and be a directory, not just be named in the registry.
  const auto attributes = Target().port->files.GetFileAttributesW(shell.value);
  ASSERT_TRUE(attributes.ok()) << attributes.error;
  EXPECT_NE(attributes.value & port::kFileAttributeDirectory, 0u);
}

TEST(FoldersConformance, AnUnknownSpecialFolderFails) {
  // An id the call does not know must give an error, not a made-up path.
  const auto unknown = Folders().SHGetSpecialFolderLocation(0x7FFF);
  EXPECT_FALSE(unknown.ok());
}

TEST(FoldersConformance, RandomNumbersVary) {
  std::vector<std::uint32_t> numbers;
  for (int i = 0; i < 8; ++i) {
    // Eight numbers are drawn, each call checked before its value is used.
    const auto number = Target().port->system.RtlGenRandom();
    ASSERT_TRUE(number.ok()) << number.error;
    numbers.push_back(number.value);
  }
  std::sort(numbers.begin(), numbers.end());
  // After sorting, unique leaves the distinct values at the front; more than four of eight must
  // differ, which still allows a few repeats.
  EXPECT_GT(std::unique(numbers.begin(), numbers.end()) - numbers.begin(), 4);
}

}  // namespace
}  // namespace qoz::testing
