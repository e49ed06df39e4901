// port::System against the simulated machine and against Windows.
#include <gtest/gtest.h>

#include "base/Text.h"
#include "tests/conformance/Target.h"

namespace qoz::testing {
namespace {

port::System& System() { return Target().port->system; }

TEST(SystemConformance, VersionStructuresAgreeAndExtendedOneCarriesServicePack) {
  const auto plain = System().GetVersionExA(port::VersionInfoKind::kPlain);
  const auto extended = System().GetVersionExA(port::VersionInfoKind::kExtended);
  ASSERT_TRUE(plain.ok()) << plain.error;
  ASSERT_TRUE(extended.ok()) << extended.error;
  EXPECT_EQ(plain.value.platformId, port::kPlatformNt);
  EXPECT_GE(plain.value.majorVersion, 5u);
  // Both structures must agree on major, minor and build numbers.
  EXPECT_EQ(plain.value.majorVersion, extended.value.majorVersion);
  EXPECT_EQ(plain.value.minorVersion, extended.value.minorVersion);
  EXPECT_EQ(plain.value.buildNumber, extended.value.buildNumber);
  // The CSD text names the service pack the extended structure numbers.
  if (extended.value.servicePackMajor > 0)
    EXPECT_NE(extended.value.csdVersion.find(std::to_string(extended.value.servicePackMajor)),
              std::string::npos);
  else
    EXPECT_EQ(extended.value.csdVersion.find("Service Pack"), std::string::npos);
}

TEST(SystemConformance, SixtyFourBitWindowsRedirectionSwitchesOffAndBack) {
  const auto wow64 = System().IsWow64Process();
  ASSERT_TRUE(wow64.ok());
  ASSERT_TRUE(wow64.value) << "the targets are 64-bit Windows";
  const auto off = System().Wow64DisableWow64FsRedirection();
  ASSERT_TRUE(off.ok()) << off.error;
  // The value returned by the disable call is handed back to restore redirection.
  EXPECT_TRUE(System().Wow64RevertWow64FsRedirection(off.value).ok());
}

TEST(SystemConformance, ModulePathIsTheAbsolutePathOfAnExecutable) {
  const auto module = System().GetModuleFileNameW();
  ASSERT_TRUE(module.ok());
  const std::u16string path = module.value;
  // At least eight characters so that indexes 1 and 2 and the last four exist; C:\a.exe is exactly
  // eight.
  ASSERT_GT(path.size(), 7u);
  EXPECT_EQ(path[1], u':');
  EXPECT_EQ(path[2], u'\\');
  EXPECT_EQ(UpperCase(path.substr(path.size() - 4)), u".EXE");
  EXPECT_EQ(path.find(u'\0'), std::u16string::npos);
  // The command line names the program first.
  const std::u16string line = UpperCase(System().GetCommandLineW());
  const std::u16string name = UpperCase(path.substr(path.rfind(u'\\') + 1));
  // The program name without its .EXE suffix must appear in the upper-cased command line.
  EXPECT_NE(line.find(name.substr(0, name.size() - 4)), std::u16string::npos) << ToUtf8(line);
}

TEST(SystemConformance, VersionResourceErrors) {
  // The test executable carries no resources at all; a missing file is "not found".
  const auto own = System().GetFixedFileVersion(System().GetModuleFileNameW().value);
  EXPECT_EQ(own.error, winerr::kResourceDataNotFound);
  const auto missing = System().GetFixedFileVersion(Target().scratchFolder + u"\\none.exe");
  EXPECT_EQ(missing.error, winerr::kFileNotFound);
}

TEST(SystemConformance, EnvironmentVariables) {
  const std::u16string name = u"QOZ_CONFORMANCE_VARIABLE";
  // The variable must not exist before the test sets it.
  EXPECT_EQ(System().GetEnvironmentVariableW(name).error, winerr::kEnvvarNotFound);
  ASSERT_TRUE(System().SetEnvironmentVariableW(name, u"Wert \u00e4\u20ac").ok());
  // Looking it up in lower case must still find it, so names compare without regard to case.
  const auto value = System().GetEnvironmentVariableW(u"qoz_conformance_variable");
  ASSERT_TRUE(value.ok());
  EXPECT_EQ(value.value, u"Wert \u00e4\u20ac");
  // Setting the value to empty leaves the variable defined: the next lookup succeeds with an empty
  // string rather than failing with not found.
  ASSERT_TRUE(System().SetEnvironmentVariableW(name, u"").ok());
  const auto empty = System().GetEnvironmentVariableW(name);
  EXPECT_TRUE(empty.ok());
  EXPECT_EQ(empty.value, u"");
}

TEST(SystemConformance, WorkingFolderChangesOnlyToFolders) {
  const std::u16string before = System().GetCurrentDirectoryW();
  ASSERT_TRUE(System().SetCurrentDirectoryW(Target().scratchFolder).ok());
  EXPECT_TRUE(EqualsIgnoringCase(System().GetCurrentDirectoryW(), Target().scratchFolder));

  struct Case {
    std::u16string path;
    std::uint32_t error;
  };
  // A missing last component gives file not found, a missing folder on the way gives path not
  // found, and a file that is not a folder gives 267.
  const Case cases[] = {
      {Target().scratchFolder + u"\\missing", winerr::kFileNotFound},
      {Target().scratchFolder + u"\\missing\\deeper", winerr::kPathNotFound},
      {Target().scratchFile, 267 /* ERROR_DIRECTORY */},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(System().SetCurrentDirectoryW(c.path).error, c.error) << ToUtf8(c.path);
    // After every failed change the working folder stays the scratch folder.
    EXPECT_TRUE(EqualsIgnoringCase(System().GetCurrentDirectoryW(), Target().scratchFolder));
  }
  // The previous working folder is restored so that later tests start where they did before.
  ASSERT_TRUE(System().SetCurrentDirectoryW(before).ok());
}

TEST(SystemConformance, CodePageConversions) {
  const std::u16string text = u"Gr\u00fc\u00dfe \u20ac \u0152";
  const auto ansi = System().WideCharToMultiByte(1252, text);
  ASSERT_TRUE(ansi.ok());
  // The bytes are split into two literals because "\xdf" followed directly by "e" would be read as
  // one longer hex escape.
  EXPECT_EQ(ansi.value,
            "Gr\xfc\xdf"
            "e \x80 \x8c");
  const auto back = System().MultiByteToWideChar(1252, ansi.value);
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(back.value, text);
  // A character code page 1252 lacks becomes a question mark.
  EXPECT_EQ(System().WideCharToMultiByte(1252, u"\u4e2d").value, "?");
  const auto utf8 = System().WideCharToMultiByte(port::kCodePageUtf8, u"\u4e2d\U0001F600");
  // U+4E2D takes three UTF-8 bytes and U+1F600, a surrogate pair in UTF-16, takes four.
  EXPECT_EQ(utf8.value, "\xe4\xb8\xad\xf0\x9f\x98\x80");
  EXPECT_EQ(System().MultiByteToWideChar(port::kCodePageUtf8, utf8.value).value,
            u"\u4e2d\U0001F600");
}

TEST(SystemConformance, ClosingAnUnknownHandleFails) {
  // The value names no handle this process opened.
  EXPECT_EQ(System().CloseHandle(0x7FFC).error, winerr::kInvalidHandle);
}

}  // namespace
}  // namespace qoz::testing
