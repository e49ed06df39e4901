// The text of Windows paths: the long-path prefixes in every case Windows accepts them, network
// and drive paths, a path's root and names, and comparison. Every layer reads paths through
// these, so the deletion guard, the file layer, qozcheck and the ACL tool agree on what a path
// says.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Text.h"
#include "base/WindowsPathText.h"

namespace qoz::testing {
namespace {

TEST(WindowsPathText, PrefixesAreTakenOffInAnyCase) {
  struct Case {
    const char16_t* path;
    const char16_t* without;
    bool network;
  };
  const Case cases[] = {
      {u"\\\\?\\C:\\App\\x.dll", u"C:\\App\\x.dll", false},
      {u"\\\\?\\UNC\\server\\share\\x", u"\\\\server\\share\\x", true},
      {u"\\\\?\\unc\\server\\share\\x", u"\\\\server\\share\\x", true},
      {u"\\\\?\\Unc\\server\\share\\x", u"\\\\server\\share\\x", true},
      {u"\\\\server\\share\\x", u"\\\\server\\share\\x", true},
      {u"\\\\.\\C:\\x", u"\\\\.\\C:\\x", false},
      {u"C:\\App", u"C:\\App", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.path));
    EXPECT_EQ(WithoutLongPathPrefix(c.path), c.without);
    EXPECT_EQ(IsNetworkPath(c.path), c.network);
  }
  EXPECT_EQ(WithLongPathPrefix(u"C:\\App"), u"\\\\?\\C:\\App");
  EXPECT_EQ(WithLongPathPrefix(u"\\\\server\\share"), u"\\\\?\\UNC\\server\\share");
  // Comparison meets the same path whatever the prefix's case.
  EXPECT_EQ(ComparablePath(u"\\\\?\\unc\\server\\share\\App\\"), u"\\\\SERVER\\SHARE\\APP");
  EXPECT_TRUE(IsInsideFolder(u"\\\\?\\unc\\server\\share\\App\\a", u"\\\\server\\share\\App"));
}

TEST(WindowsPathText, RootsNamesAndShares) {
  const PathParts drive = SplitPath(u"C:\\App\\Sub\\x.dll");
  EXPECT_EQ(drive.root, u"C:");
  EXPECT_EQ(drive.names, (std::vector<std::u16string>{u"App", u"Sub", u"x.dll"}));
  const PathParts share = SplitPath(u"\\\\server\\share\\tools\\t.exe");
  EXPECT_EQ(share.root, u"\\\\server\\share");
  EXPECT_EQ(share.names, (std::vector<std::u16string>{u"tools", u"t.exe"}));
  EXPECT_EQ(SplitPath(u"\\\\server").root, u"\\\\server");
  EXPECT_EQ(RootLength(u"C:\\App"), 2u);
  EXPECT_EQ(RootLength(u"\\\\server\\share\\tools"), 14u);
  EXPECT_EQ(RootLength(u"\\\\server\\share"), 14u);
  // One trailing backslash goes, except a drive root's.
  EXPECT_EQ(WithoutTrailingBackslash(u"C:\\App\\"), u"C:\\App");
  EXPECT_EQ(WithoutTrailingBackslash(u"C:\\App"), u"C:\\App");
  EXPECT_EQ(WithoutTrailingBackslash(u"C:\\"), u"C:\\");

  EXPECT_EQ(AdministrativeShareDrive(u"\\\\localhost\\c$\\Users"), u'C');
  EXPECT_EQ(AdministrativeShareDrive(u"\\\\?\\UNC\\127.0.0.1\\D$"), u'D');
  EXPECT_EQ(AdministrativeShareDrive(u"\\\\server\\share\\c$"), std::nullopt);
  EXPECT_EQ(AdministrativeShareDrive(u"C:\\c$"), std::nullopt);

  EXPECT_EQ(PathNames(u"C:\\a\\\\b/c"),
            (std::vector<std::u16string>{u"C:", u"a", u"", u"b", u"c"}));
  EXPECT_TRUE(IsDrivePath(u"c:\\"));
  EXPECT_FALSE(IsDrivePath(u"C:x"));
  EXPECT_TRUE(IsBareDrive(u"C:"));
  EXPECT_FALSE(IsBareDrive(u"1:"));
  EXPECT_TRUE(IsRootPath(u"C:"));
  EXPECT_TRUE(IsRootPath(u"\\\\SERVER\\SHARE"));
  EXPECT_FALSE(IsRootPath(u"\\\\SERVER\\SHARE\\X"));
  EXPECT_EQ(ParentPath(u"C:\\USERS\\BOB"), u"C:\\USERS");
}

}  // namespace
}  // namespace qoz::testing
