// The program folder's VirtualStore copy: found by the program folder's whole path below the
// drive, never by its last name alone, and only where Windows virtualises.
#include <gtest/gtest.h>

#include "base/Text.h"
#include "core/RunContext.h"
#include "steps/VirtualStoreCopy.h"
#include "tests/support/Bed.h"

namespace qoz {
namespace {

using sim::WindowsRelease;

// The running user's VirtualStore, under the LocalAppData folder each case sets; the expected
// roots are built from it.
constexpr char16_t kStore[] = u"C:\\Users\\User\\AppData\\Local\\VirtualStore";

TEST(VirtualStoreCopy, FoundByThePathBelowTheDrive) {
  // copies are the folders made under the VirtualStore, root is the expected VirtualStoreRoot (the
  // copy's parent), and folderName is the expected ProgramFolderName.
  struct Case {
    const char* name;
    WindowsRelease release;
    std::u16string programFolder;
    std::vector<std::u16string> copies;  // folders under the VirtualStore
    bool noVirtualStore;
    std::u16string root;  // expected; empty: none
    // The cases show the name set when no search is made (the definition forbids one, or the
    // release is before Vista) and left empty when a search finds no matching copy.
    std::u16string folderName;
  };
  const std::u16string store = kStore;
  // For example, C:\Program Files (x86)\Vendor\App is looked for as Program Files (x86)\Vendor\App
  // under the store, and the root is the copy's parent, store\Program Files (x86)\Vendor.
  const Case cases[] = {
      {"directly in Program Files",
       WindowsRelease::k10,
       u"C:\\Program Files\\App",
       {u"Program Files\\App"},
       false,
       store + u"\\Program Files",
       u"App"},
      {"in Program Files (x86)",
       WindowsRelease::k10,
       u"C:\\Program Files (x86)\\Vendor\\App",
       {u"Program Files (x86)\\Vendor\\App"},
       false,
       store + u"\\Program Files (x86)\\Vendor",
       u"App"},
      {"another program's copy of the same last name is not it",
       WindowsRelease::k10,
       u"C:\\Program Files\\Vendor\\App",
       {u"Program Files\\App"},
       false,
       u"",
       u""},
      {"no copy", WindowsRelease::k10, u"C:\\Program Files\\App", {}, false, u"", u""},
      {"outside the Program Files folders",
       WindowsRelease::k10,
       u"C:\\Tools\\App",
       {u"Tools\\App"},
       false,
       u"",
       u""},
      {"the definition says not to look",
       WindowsRelease::k10,
       u"C:\\Program Files\\App",
       {u"Program Files\\App"},
       true,
       u"",
       u"App"},
      {"before Vista",
       WindowsRelease::kXp,
       u"C:\\Program Files\\App",
       {u"Program Files\\App"},
       false,
       u"",
       u"App"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::ProcessBed bed(c.release, c.release >= WindowsRelease::kVista);
    for (const auto& copy : c.copies) bed.machine.Files().MakeFolders(store + u"\\" + copy);
    // Fills the run's version so that the step can tell a release before Vista.
    IdentifyWindows(bed.run.port.system, bed.run.windows);
    bed.run.folders.LocalAppDataFolder = u"C:\\Users\\User\\AppData\\Local";
    bed.run.question.ActualCurDir = c.programFolder;
    bed.run.definition.NoVirtualStoreProcess = c.noVirtualStore;
    FindVirtualStoreCopy(bed.run);
    EXPECT_EQ(bed.run.VirtualStoreRoot, c.root);
    EXPECT_EQ(bed.run.ProgramFolderName, c.folderName);
  }
}

}  // namespace
}  // namespace qoz
