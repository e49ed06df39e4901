// Fonts among the installed files: whether a font file is loaded, and loading and registering
// one again, in both registry views on 64-bit Windows and in the one view on 32-bit Windows.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "base/Text.h"
#include "core/RunContext.h"
#include "platform/sim/SimMachine.h"
#include "steps/Fonts.h"
#include "tests/support/Bed.h"

namespace qoz {
namespace {

// The font key in the 64-bit registry view; InstallFont writes a value here whose data is the
// font's file name.
constexpr char16_t kFonts64[] = u"HKLM\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Fonts";
// The same key as a 32-bit program sees it on 64-bit Windows; on 64-bit machines the tests expect
// the value in this view too.
constexpr char16_t kFonts32[] =
    u"HKLM\\SOFTWARE\\Wow6432Node\\Microsoft\\Windows NT\\CurrentVersion\\Fonts";

struct FontBed : testing::ProcessBed {
  using ProcessBed::ProcessBed;
  // The keys exist before any test takes its snapshot, so each diff shows only added values and
  // never added keys.
  FontBed() {
    machine.RegistryTree().MakeKey(kFonts64);
    // Only a 64-bit machine has the Wow6432Node key.
    if (machine.Is64Bit()) machine.RegistryTree().MakeKey(kFonts32);
    // The run is told the machine's bitness, so InstallFont chooses whether to write one registry
    // view or both.
    run.windows.Is64BitWindows = machine.Is64Bit();
  }
};

TEST(FontsTest, AFontIsLoadedOnlyWhileItsResourceIsAdded) {
  FontBed bed;
  const std::u16string path = u"C:\\Windows\\Fonts\\vendor.ttf";
  bed.machine.PutFont(path, u"Vendor Sans");
  bed.disk().PutText(u"C:\\Windows\\Fonts\\readme.txt", "no font");

  // Before AddFontResourceW, a real font file is not loaded. A text file and a missing file also
  // give false rather than an error.
  EXPECT_FALSE(FontIsLoaded(bed.run, path));
  EXPECT_FALSE(FontIsLoaded(bed.run, u"C:\\Windows\\Fonts\\readme.txt"));
  EXPECT_FALSE(FontIsLoaded(bed.run, u"C:\\Windows\\Fonts\\missing.ttf"));
  ASSERT_EQ(bed.process.port().fonts.AddFontResourceW(path), 1);
  EXPECT_TRUE(FontIsLoaded(bed.run, path));
  // Paths match whatever their letter case: this one differs from the loaded path only in case.
  EXPECT_TRUE(FontIsLoaded(bed.run, u"c:\\windows\\fonts\\VENDOR.TTF"));
  ASSERT_TRUE(bed.process.port().fonts.RemoveFontResourceW(path));
  EXPECT_FALSE(FontIsLoaded(bed.run, path));
}

TEST(FontsTest, InstallFontLoadsAndRegistersUnderTheDescription) {
  struct Case {
    const char* what;
    const char16_t* file;
    std::optional<std::u16string> description;  // nullopt: GDI gives none
    std::int32_t faces;
    const char16_t* valueName;
  };
  // Traced for the fifth case: with no description, "vendor.mono.ttf" is cut at its first dot to
  // "vendor", and " (TrueType)" is added because the file ends in .ttf.
  const Case cases[] = {
      {"TrueType gets the suffix", u"vendor.ttf", u"Vendor Sans", 1, u"Vendor Sans (TrueType)"},
      {"a suffix already there is kept", u"bold.ttf", u"Vendor Bold (truetype)", 1,
       u"Vendor Bold (truetype)"},
      {"another kind gets none", u"serif.fon", u"Vendor Serif", 1, u"Vendor Serif"},
      {"a collection counts its fonts", u"family.ttc", u"Vendor Family", 3, u"Vendor Family"},
      {"no description: the name before its first dot", u"vendor.mono.ttf", std::nullopt, 0,
       u"vendor (TrueType)"},
      {"an empty description: the same", u"empty.ttf", u"", 1, u"empty (TrueType)"},
  };
  // Each case gets a fresh bed, so the diff check sees only that case's two values.
  for (const Case& c : cases) {
    FontBed bed;
    const std::u16string path = std::u16string(u"C:\\Windows\\Fonts\\") + c.file;
    // Without a description the file is plain text, so loading fails and faces is 0, yet the value
    // is still expected in the registry.
    if (c.description)
      bed.machine.PutFont(path, *c.description, c.faces);
    else
      bed.disk().PutText(path, "damaged");  // AddFontResourceW refuses it
    const sim::SimSnapshot before = bed.machine.Snapshot();

    // The result is the face count from loading: 3 for the collection, 0 when the file would not
    // load.
    EXPECT_EQ(InstallFont(bed.run, path, c.file), c.faces) << c.what;
    // The machine keys its loaded fonts by the path in capitals.
    EXPECT_EQ(bed.machine.loadedFonts.contains(UpperCase(path)), c.description.has_value())
        << c.what;
    auto& tree = bed.machine.RegistryTree();
    EXPECT_EQ(tree.ValueText(kFonts64, c.valueName), c.file) << c.what;
    EXPECT_EQ(tree.ValueText(kFonts32, c.valueName), c.file) << c.what;
    EXPECT_EQ(tree.ValueType(kFonts32, c.valueName), port::kRegSz) << c.what;
    EXPECT_EQ(sim::DiffText(sim::Diff(before, bed.machine.Snapshot())),
              "added value " + ToUtf8(kFonts64) + ": " + ToUtf8(c.valueName) + "\nadded value " +
                  ToUtf8(kFonts32) + ": " + ToUtf8(c.valueName) + "\n")
        << c.what;
    // After writing both views, InstallFont leaves the run's current registry view at 32 bits.
    EXPECT_EQ(bed.run.registry.CurrentRegView.bitness, 32) << c.what;
  }
}

TEST(FontsTest, OnThirtyTwoBitWindowsTheFontIsRegisteredOnce) {
  FontBed bed(sim::WindowsRelease::kXp, false);
  bed.machine.RegistryTree().MakeKey(kFonts64);
  bed.run.windows.Is64BitWindows = false;
  const std::u16string path = u"C:\\WINDOWS\\Fonts\\vendor.otf";
  bed.machine.PutFont(path, u"Vendor Open");
  const sim::SimSnapshot before = bed.machine.Snapshot();
  EXPECT_EQ(InstallFont(bed.run, path, u"vendor.otf"), 1);
  // With Is64BitWindows false, the diff shows a single added value and nothing under Wow6432Node.
  EXPECT_EQ(sim::DiffText(sim::Diff(before, bed.machine.Snapshot())),
            "added value HKLM\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Fonts: Vendor "
            "Open\n");
}

TEST(FontsTest, AFontLoadedAlreadyIsLeftAloneAndNothingIsWritten) {
  FontBed bed;
  const std::u16string path = u"C:\\Windows\\Fonts\\vendor.ttf";
  bed.machine.PutFont(path, u"Vendor Sans");
  ASSERT_EQ(bed.process.port().fonts.AddFontResourceW(path), 1);
  const sim::SimSnapshot before = bed.machine.Snapshot();

  // InstallFont reports a font that is already loaded, does not load it again, and writes no
  // registry value.
  EXPECT_EQ(InstallFont(bed.run, path, u"vendor.ttf"), kFontLoadedAlready);
  EXPECT_EQ(sim::DiffText(sim::Diff(before, bed.machine.Snapshot())), "");
  // Loads are counted per path, and the count is still 1, so there was no second AddFontResourceW.
  EXPECT_EQ(bed.machine.loadedFonts.at(UpperCase(path)), 1);  // not loaded a second time
}

// A loaded font file is held by the system: it cannot be deleted until it is unloaded, and a
// restart unloads it.
TEST(FontsTest, ALoadedFontFileIsHeldUntilUnloaded) {
  FontBed bed;
  const std::u16string path = u"C:\\Windows\\Fonts\\vendor.ttf";
  bed.machine.PutFont(path, u"Vendor Sans");
  port::Fonts& fonts = bed.process.port().fonts;
  ASSERT_EQ(fonts.AddFontResourceW(path), 1);
  // While the font is loaded, deleting its file fails with access denied.
  EXPECT_EQ(bed.process.port().files.DeleteFileW(path).error, winerr::kAccessDenied);
  ASSERT_TRUE(fonts.RemoveFontResourceW(path));
  // The one load was removed, so a second remove fails.
  EXPECT_FALSE(fonts.RemoveFontResourceW(path));
  EXPECT_TRUE(bed.process.port().files.DeleteFileW(path).ok());

  bed.machine.PutFont(path, u"Vendor Sans");
  ASSERT_EQ(fonts.AddFontResourceW(path), 1);
  // A restart clears every loaded font without any RemoveFontResourceW call.
  bed.machine.Restart();
  EXPECT_TRUE(bed.machine.loadedFonts.empty());
}

}  // namespace
}  // namespace qoz
