// port::Registry against the simulated machine and against Windows: values of each type,
// the 32- and 64-bit views, deletion rules and the failures the registry layer relies on.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "base/Text.h"
#include "tests/conformance/Target.h"

namespace qoz::testing {
namespace {

using namespace port;

std::vector<std::uint8_t> Utf16Z(const std::u16string& text) { return ToUtf16LeBytesZ(text); }

class RegistryConformance : public ::testing::Test {
 protected:
  Registry& reg() { return Target().port->registry; }

  RegKey Create(RegKey root, const std::u16string& path, std::uint32_t view) {
    const auto key = reg().RegCreateKeyExW(root, path, 0, kKeyRead | kKeyWrite | view);
    EXPECT_TRUE(key.ok()) << key.error;
    return key.value;
  }
  void Close(RegKey key) { EXPECT_TRUE(reg().RegCloseKey(key).ok()); }
  // Deletes a test key and its subkeys, deepest first.
  void Remove(RegKey root, const std::u16string& path, std::uint32_t view) {
    const auto key = reg().RegOpenKeyExW(root, path, 0, kKeyRead | view);
    if (!key.ok()) return;
    for (;;) {
      const auto child = reg().RegEnumKeyExW(key.value, 0);
      if (!child.ok()) break;
      Remove(root, path + u"\\" + child.value, view);
    }
    Close(key.value);
    (void)reg().RegDeleteKeyExW(root, path, view);
  }
};

TEST_F(RegistryConformance, ValuesOfEachTypeAndTheirQueries) {
  const std::u16string path = u"SOFTWARE\\QozConformance\\Values";
  const RegKey key = Create(kHkeyLocalMachine, path, kKeyWow64_64Key);
  ASSERT_TRUE(reg().RegSetValueExW(key, u"Text", kRegSz, Utf16Z(u"Gr\u00fc\u00dfe")).ok());
  ASSERT_TRUE(reg().RegSetValueExW(key, u"Path", kRegExpandSz, Utf16Z(u"%SystemRoot%\\x")).ok());
  ASSERT_TRUE(reg().RegSetValueExW(key, u"Number", kRegDword, {0xFE, 0xFF, 0xFF, 0xFF}).ok());

  // Type and size first, then the data into a buffer of that size.
  const auto size = reg().RegQueryValueExW(key, u"TEXT", 0);
  ASSERT_TRUE(size.ok());
  EXPECT_EQ(size.value.type, kRegSz);
  EXPECT_EQ(size.value.size, 12u);
  EXPECT_EQ(reg().RegQueryValueExW(key, u"Text", 4).error, kErrorMoreData);
  const auto text = reg().RegQueryValueExW(key, u"Text", size.value.size);
  ASSERT_TRUE(text.ok());
  EXPECT_EQ(text.value.data, Utf16Z(u"Gr\u00fc\u00dfe"));
  EXPECT_EQ(reg().RegQueryValueExW(key, u"Path", 0).value.type, kRegExpandSz);
  const auto number = reg().RegQueryValueExW(key, u"Number", 4);
  EXPECT_EQ(number.value.type, kRegDword);
  EXPECT_EQ(number.value.data, (std::vector<std::uint8_t>{0xFE, 0xFF, 0xFF, 0xFF}));

  EXPECT_TRUE(reg().RegDeleteValueW(key, u"text").ok());
  EXPECT_EQ(reg().RegQueryValueExW(key, u"Text", 0).error, winerr::kFileNotFound);
  EXPECT_EQ(reg().RegDeleteValueW(key, u"Text").error, winerr::kFileNotFound);
  // A null key: every call fails with an invalid handle, as the layer expects.
  EXPECT_EQ(reg().RegQueryValueExW(0, u"Text", 0).error, winerr::kInvalidHandle);
  EXPECT_EQ(reg().RegSetValueExW(0, u"Text", kRegSz, Utf16Z(u"x")).error, winerr::kInvalidHandle);
  Close(key);

  // A key opened only to read refuses writes.
  const auto readOnly = reg().RegOpenKeyExW(kHkeyLocalMachine, path, 0, kKeyRead | kKeyWow64_64Key);
  ASSERT_TRUE(readOnly.ok());
  EXPECT_EQ(reg().RegSetValueExW(readOnly.value, u"X", kRegSz, Utf16Z(u"x")).error,
            winerr::kAccessDenied);
  Close(readOnly.value);
  Remove(kHkeyLocalMachine, u"SOFTWARE\\QozConformance", kKeyWow64_64Key);
}

TEST_F(RegistryConformance, ThirtyTwoBitViewLivesUnderWow6432Node) {
  const std::u16string path = u"SOFTWARE\\QozConformance32";
  Close(Create(kHkeyLocalMachine, path, 0));  // the program's own view: 32-bit
  EXPECT_EQ(reg().RegOpenKeyExW(kHkeyLocalMachine, path, 0, kKeyRead | kKeyWow64_64Key).error,
            winerr::kFileNotFound);
  const auto seen = reg().RegOpenKeyExW(
      kHkeyLocalMachine, u"SOFTWARE\\Wow6432Node\\QozConformance32", 0, kKeyRead | kKeyWow64_64Key);
  EXPECT_TRUE(seen.ok());
  if (seen.ok()) Close(seen.value);

  // Deleting in the 64-bit view does not find the 32-bit key; the plain delete does.
  EXPECT_EQ(reg().RegDeleteKeyExW(kHkeyLocalMachine, path, kKeyWow64_64Key).error,
            winerr::kFileNotFound);
  EXPECT_TRUE(reg().RegDeleteKeyW(kHkeyLocalMachine, path).ok());
  EXPECT_EQ(reg().RegOpenKeyExW(kHkeyLocalMachine, path, 0, kKeyRead).error, winerr::kFileNotFound);
}

// Value names come one at a time, the default value by an empty name, in no set order.
TEST_F(RegistryConformance, ValueNamesAreListedOneAtATime) {
  const std::u16string path = u"SOFTWARE\\QozConformance\\Listed";
  const RegKey key = Create(kHkeyCurrentUser, path, 0);
  ASSERT_TRUE(reg().RegSetValueExW(key, u"", kRegSz, Utf16Z(u"default")).ok());
  ASSERT_TRUE(reg().RegSetValueExW(key, u"InstallDir", kRegSz, Utf16Z(u"C:\\App")).ok());
  std::vector<std::u16string> names;
  for (std::uint32_t index = 0;; ++index) {
    const auto name = reg().RegEnumValueW(key, index);
    if (!name.ok()) {
      EXPECT_EQ(name.error, kErrorNoMoreItems);
      break;
    }
    names.push_back(name.value);
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::u16string>{u"", u"InstallDir"}));
  Close(key);
  Remove(kHkeyCurrentUser, u"SOFTWARE\\QozConformance", 0);
}

TEST_F(RegistryConformance, KeysWithSubkeysAreNotDeleted) {
  const std::u16string parent = u"SOFTWARE\\QozConformanceTree";
  Close(Create(kHkeyLocalMachine, parent + u"\\Child", kKeyWow64_64Key));
  EXPECT_EQ(reg().RegDeleteKeyExW(kHkeyLocalMachine, parent, kKeyWow64_64Key).error,
            winerr::kAccessDenied);
  const RegKey opened = Create(kHkeyLocalMachine, parent, kKeyWow64_64Key);
  const auto child = reg().RegEnumKeyExW(opened, 0);
  EXPECT_EQ(child.value, u"Child");
  EXPECT_EQ(reg().RegEnumKeyExW(opened, 1).error, kErrorNoMoreItems);
  // Windows does not remember the view a parent was opened in: the plain delete looks in the
  // program's own (32-bit) view and does not find the child; the view must be named again.
  // Wine differs: it resolves the path from the parent's own key and finds the child.
  const Status plain = reg().RegDeleteKeyW(opened, u"child");
  if (Target().wine) {
    EXPECT_TRUE(plain.ok()) << plain.error;
  } else {
    EXPECT_EQ(plain.error, winerr::kFileNotFound);
    EXPECT_TRUE(reg().RegDeleteKeyExW(opened, u"child", kKeyWow64_64Key).ok());
  }
  EXPECT_EQ(reg().RegDeleteKeyExW(opened, u"Child", kKeyWow64_64Key).error, winerr::kFileNotFound);
  Close(opened);
  EXPECT_TRUE(reg().RegDeleteKeyExW(kHkeyLocalMachine, parent, kKeyWow64_64Key).ok());
}

// A registry link (a key made with REG_OPTION_CREATE_LINK whose value SymbolicLinkValue, of type
// REG_LINK, names another key by its full name) is followed by every open, in either view, the
// 32-bit view's link leading to the key it names, not to its 32-bit twin; only the key opened
// last, with REG_OPTION_OPEN_LINK, is the link itself. A deletion by name goes through the link
// and deletes the key it leads to, and the link stays.
TEST_F(RegistryConformance, RegistryLinksAreFollowedUnlessOpenedAsLinks) {
  const std::u16string base = u"SOFTWARE\\QozConformanceLinks";
  const std::u16string targetName = u"\\REGISTRY\\MACHINE\\" + base + u"\\Target";
  const RegKey target = Create(kHkeyLocalMachine, base + u"\\Target", kKeyWow64_64Key);
  EXPECT_TRUE(reg().RegSetValueExW(target, u"Kept", kRegSz, Utf16Z(u"target")).ok());
  Close(target);
  Close(Create(kHkeyLocalMachine, base + u"\\Target\\Sub", kKeyWow64_64Key));
  Close(Create(kHkeyLocalMachine, base + u"\\Doomed", kKeyWow64_64Key));
  auto makeLink = [&](const std::u16string& path, std::uint32_t view, const std::u16string& to) {
    const auto link = reg().RegCreateKeyExW(kHkeyLocalMachine, path, kRegOptionCreateLink,
                                            kKeyRead | kKeyWrite | kKeyCreateLink | view);
    ASSERT_TRUE(link.ok()) << link.error;
    std::vector<std::uint8_t> name = Utf16Z(to);
    name.resize(name.size() - 2);  // without its NUL
    EXPECT_TRUE(reg().RegSetValueExW(link.value, u"SymbolicLinkValue", kRegLink, name).ok());
    Close(link.value);
  };
  makeLink(base + u"\\Link", kKeyWow64_64Key, targetName);
  makeLink(base + u"\\Link32", 0, targetName);  // in Wow6432Node
  makeLink(base + u"\\ToDoomed", kKeyWow64_64Key, u"\\REGISTRY\\MACHINE\\" + base + u"\\Doomed");

  for (const std::uint32_t view : {kKeyWow64_64Key, 0u}) {
    const std::u16string link = base + (view == 0 ? u"\\Link32" : u"\\Link");
    SCOPED_TRACE(ToUtf8(link));
    const auto followed = reg().RegOpenKeyExW(kHkeyLocalMachine, link, 0, kKeyRead | view);
    ASSERT_TRUE(followed.ok()) << followed.error;
    const auto kept = reg().RegQueryValueExW(followed.value, u"Kept", 64);
    EXPECT_EQ(kept.value.data, Utf16Z(u"target")) << kept.error;
    EXPECT_EQ(reg().RegEnumKeyExW(followed.value, 0).value, u"Sub");
    Close(followed.value);

    const auto itself =
        reg().RegOpenKeyExW(kHkeyLocalMachine, link, kRegOptionOpenLink, kKeyRead | view);
    ASSERT_TRUE(itself.ok()) << itself.error;
    EXPECT_EQ(reg().RegQueryValueExW(itself.value, u"Kept", 0).error, winerr::kFileNotFound);
    const auto value = reg().RegQueryValueExW(itself.value, u"symboliclinkvalue", 0);
    EXPECT_EQ(value.value.type, kRegLink);
    EXPECT_EQ(value.value.size, 2 * targetName.size());
    EXPECT_EQ(reg().RegEnumKeyExW(itself.value, 0).error, kErrorNoMoreItems);
    Close(itself.value);

    // A link on the way is followed whatever the options.
    const auto below = reg().RegOpenKeyExW(kHkeyLocalMachine, link + u"\\Sub", kRegOptionOpenLink,
                                           kKeyRead | view);
    EXPECT_TRUE(below.ok()) << below.error;
    if (below.ok()) Close(below.value);
  }

  EXPECT_TRUE(reg().RegDeleteKeyExW(kHkeyLocalMachine, base + u"\\ToDoomed", kKeyWow64_64Key).ok());
  EXPECT_EQ(reg()
                .RegOpenKeyExW(kHkeyLocalMachine, base + u"\\Doomed", 0, kKeyRead | kKeyWow64_64Key)
                .error,
            winerr::kFileNotFound);
  const auto stays = reg().RegOpenKeyExW(kHkeyLocalMachine, base + u"\\ToDoomed",
                                         kRegOptionOpenLink, kKeyRead | kKeyWow64_64Key);
  EXPECT_TRUE(stays.ok()) << stays.error;
  if (stays.ok()) Close(stays.value);

  for (const char16_t* link : {u"HKLM\\SOFTWARE\\QozConformanceLinks\\Link",
                               u"HKLM\\SOFTWARE\\QozConformanceLinks\\ToDoomed",
                               u"HKLM\\SOFTWARE\\Wow6432Node\\QozConformanceLinks\\Link32"})
    Target().deleteRegistryLink(link);
  Remove(kHkeyLocalMachine, base, kKeyWow64_64Key);
  Remove(kHkeyLocalMachine, base, 0);
  EXPECT_EQ(reg().RegOpenKeyExW(kHkeyLocalMachine, base, 0, kKeyRead | kKeyWow64_64Key).error,
            winerr::kFileNotFound);
  EXPECT_EQ(reg().RegOpenKeyExW(kHkeyLocalMachine, base, 0, kKeyRead).error, winerr::kFileNotFound);
}

TEST_F(RegistryConformance, CurrentUserAndItsOpenedHive) {
  const std::u16string path = u"Software\\QozConformanceUser";
  Close(Create(kHkeyCurrentUser, path, 0));
  const auto hive = reg().RegOpenCurrentUser(kKeyRead);
  ASSERT_TRUE(hive.ok()) << hive.error;
  const auto seen = reg().RegOpenKeyExW(hive.value, path, 0, kKeyRead);
  EXPECT_TRUE(seen.ok());
  if (seen.ok()) Close(seen.value);
  Close(hive.value);
  EXPECT_TRUE(reg().RegDeleteKeyW(kHkeyCurrentUser, path).ok());
  EXPECT_EQ(reg().RegCloseKey(0x7654).error, winerr::kInvalidHandle);
}

}  // namespace
}  // namespace qoz::testing
