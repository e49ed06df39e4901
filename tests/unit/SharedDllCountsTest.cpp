// The shared-DLL usage counts: which count lets a file go and what is left of the value, in
// which registry view each bitness is counted, and the names the values stand under.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "base/Text.h"
#include "core/RunContext.h"
#include "platform/sim/SimMachine.h"
#include "registry/RegistryLayer.h"
#include "steps/SharedDllCounts.h"
#include "tests/support/Bed.h"

namespace qoz {
namespace {

constexpr char16_t kKey64[] = u"HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";
constexpr char16_t kKey32[] =
    u"HKLM\\SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";
constexpr char16_t kDll[] = u"C:\\Program Files\\Common Files\\Vendor\\shared.dll";

// A count lowered before, asked again: never lowered twice; the file goes only when the count
// is gone or at 0 (a value at 0 goes too).
TEST(SharedDllCountsTest, ACountLoweredBeforeIsOnlyRead) {
  struct Case {
    std::optional<std::uint32_t> count;
    std::int16_t answer;
    std::optional<std::u16string> left;
  };
  const Case cases[] = {{3u, kSharedDllStays, u"3"},
                        {1u, kSharedDllStays, u"1"},
                        {0u, kSharedDllMayGo, std::nullopt},
                        {std::nullopt, kSharedDllMayGo, std::nullopt}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count ? std::to_string(*c.count) : "no value");
    testing::ProcessBed bed;
    auto& tree = bed.machine.RegistryTree();
    tree.MakeKey(kKey64);
    if (c.count) tree.SetDword(kKey64, kDll, *c.count);
    EXPECT_EQ(SharedDllFateOnceLowered(bed.run, kDll, true), c.answer);
    EXPECT_EQ(tree.ValueText(kKey64, kDll), c.left);
  }
}

TEST(SharedDllCountsTest, TheCountDecidesWhetherTheFileGoesAndWhatIsLeft) {
  struct Case {
    const char* what;
    std::optional<std::uint32_t> dword;  // the count stored as REG_DWORD
    std::optional<std::u16string> text;  // or as text
    std::int16_t answer;
    std::optional<std::u16string> left;  // the value afterwards
  };
  const Case cases[] = {
      {"count 5 is lowered", 5u, std::nullopt, kSharedDllStays, u"4"},
      {"count 2 is lowered", 2u, std::nullopt, kSharedDllStays, u"1"},
      {"count 1 is deleted", 1u, std::nullopt, kSharedDllMayGo, std::nullopt},
      {"count 0 is deleted", 0u, std::nullopt, kSharedDllMayGo, std::nullopt},
      {"a negative count is deleted", 0xFFFFFFFFu, std::nullopt, kSharedDllMayGo, std::nullopt},
      {"no value", std::nullopt, std::nullopt, kSharedDllMayGo, std::nullopt},
      {"a count in text is read and written as a number", std::nullopt, u"3", kSharedDllStays,
       u"2"},
  };
  for (const Case& c : cases) {
    testing::ProcessBed bed;
    auto& tree = bed.machine.RegistryTree();
    tree.MakeKey(kKey32);
    if (c.dword) tree.SetDword(kKey32, kDll, *c.dword);
    if (c.text) tree.SetString(kKey32, kDll, *c.text);
    const sim::SimSnapshot before = bed.machine.Snapshot();

    EXPECT_EQ(DecrementSharedDllCount(bed.run, kDll, false), c.answer) << c.what;
    EXPECT_EQ(tree.ValueText(kKey32, kDll), c.left) << c.what;
    if (c.left) {
      EXPECT_EQ(tree.ValueType(kKey32, kDll), port::kRegDword) << c.what;
    }
    if (!c.dword && !c.text) {
      EXPECT_EQ(sim::DiffText(sim::Diff(before, bed.machine.Snapshot())), "") << c.what;
    }
    EXPECT_EQ(bed.run.registry.CurrentRegView.bitness, 32) << c.what;
  }
}

TEST(SharedDllCountsTest, EachBitnessIsCountedInItsOwnView) {
  testing::ProcessBed bed;  // 64-bit Windows 10
  auto& tree = bed.machine.RegistryTree();
  tree.MakeKey(kKey64);
  tree.MakeKey(kKey32);
  tree.SetDword(kKey64, kDll, 3);
  tree.SetDword(kKey32, kDll, 1);

  EXPECT_EQ(DecrementSharedDllCount(bed.run, kDll, true), kSharedDllStays);
  EXPECT_EQ(tree.ValueText(kKey64, kDll), u"2");
  EXPECT_EQ(tree.ValueText(kKey32, kDll), u"1");
  EXPECT_EQ(bed.run.registry.CurrentRegView.bitness, 64);  // the view stays current

  EXPECT_EQ(DecrementSharedDllCount(bed.run, kDll, false), kSharedDllMayGo);
  EXPECT_EQ(tree.ValueText(kKey64, kDll), u"2");
  EXPECT_EQ(tree.ValueText(kKey32, kDll), std::nullopt);
  EXPECT_EQ(bed.run.registry.CurrentRegView.bitness, 32);
}

TEST(SharedDllCountsTest, OnThirtyTwoBitWindowsTheOneViewHoldsTheCount) {
  testing::ProcessBed bed(sim::WindowsRelease::k7, false);
  auto& tree = bed.machine.RegistryTree();
  tree.MakeKey(kKey64);  // the only SOFTWARE key there is
  tree.SetDword(kKey64, kDll, 2);
  EXPECT_EQ(DecrementSharedDllCount(bed.run, kDll, false), kSharedDllStays);
  EXPECT_EQ(tree.ValueText(kKey64, kDll), u"1");
}

// The value names are paths as the installer wrote them: a 32-bit file of the System folder
// of 64-bit Windows under its SysWOW64 name, any case, blanks kept.
TEST(SharedDllCountsTest, ValuesAreFoundByTheirPathInAnyCase) {
  struct Case {
    const char16_t* stored;
    const char16_t* asked;
    std::int16_t answer;
  };
  const Case cases[] = {
      {u"C:\\Windows\\SysWOW64\\vendor.ocx", u"C:\\Windows\\SysWOW64\\vendor.ocx", kSharedDllStays},
      {u"C:\\Windows\\SysWOW64\\vendor.ocx", u"c:\\windows\\syswow64\\VENDOR.OCX", kSharedDllStays},
      {u"C:\\Windows\\SysWOW64\\vendor.ocx", u"C:\\Windows\\System32\\vendor.ocx", kSharedDllMayGo},
      {u"C:\\Program Files (x86)\\My App\\a b.dll", u"C:\\Program Files (x86)\\My App\\a b.dll",
       kSharedDllStays},
  };
  for (const Case& c : cases) {
    testing::ProcessBed bed;
    auto& tree = bed.machine.RegistryTree();
    tree.MakeKey(kKey32);
    tree.SetDword(kKey32, c.stored, 2);
    EXPECT_EQ(DecrementSharedDllCount(bed.run, c.asked, false), c.answer) << ToUtf8(c.asked);
    EXPECT_EQ(tree.ValueText(kKey32, c.stored), c.answer == kSharedDllStays ? u"1" : u"2")
        << ToUtf8(c.asked);
  }
}

// A count that is there but cannot be read says nothing about the other programs: the file
// stays and the value is left alone. A missing key is a missing count.
TEST(SharedDllCountsTest, AnUnreadableCountKeepsTheFile) {
  {
    testing::ProcessBed bed;
    auto& tree = bed.machine.RegistryTree();
    tree.MakeKey(kKey32);
    tree.SetDword(kKey32, kDll, 1);
    bed.machine.Faults().Fail(sim::SimCall::RegQueryValueExW, winerr::kAccessDenied);
    EXPECT_EQ(DecrementSharedDllCount(bed.run, kDll, false), kSharedDllStays);
    EXPECT_EQ(tree.ValueText(kKey32, kDll), u"1");
  }
  {
    testing::ProcessBed bed;
    auto& tree = bed.machine.RegistryTree();
    tree.MakeKey(kKey32);
    tree.SetString(kKey32, kDll, u"\x01\x00", port::kRegBinary);
    EXPECT_EQ(DecrementSharedDllCount(bed.run, kDll, false), kSharedDllStays);
    EXPECT_EQ(tree.ValueType(kKey32, kDll), port::kRegBinary);
  }
  {
    testing::ProcessBed bed;  // no SharedDLLs key in the 32-bit view at all
    EXPECT_EQ(DecrementSharedDllCount(bed.run, kDll, false), kSharedDllMayGo);
  }
}

}  // namespace
}  // namespace qoz
