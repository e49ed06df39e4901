// The programs folder for 32- and 64-bit installations, as the 32-bit program finds it from
// the shell, the registry's "ProgramFilesDir" and the folders on disk.
#include <gtest/gtest.h>

#include <functional>

#include "base/Text.h"
#include "core/RunContext.h"
#include "platform/sim/SimMachine.h"
#include "registry/RegistryLayer.h"
#include "tests/support/Bed.h"
#include "uninstall/ProgramFilesFolder.h"

namespace qoz {
namespace {

using sim::SimMachine;

const std::u16string kCurrentVersion64 = u"HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
const std::u16string kCurrentVersion32 =
    u"HKLM\\SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion";

// Each case gets a fresh simulated Windows 10 machine, applies its set-up, and checks the one
// folder FindProgramFilesFolder leaves in the run context, where an empty string means no folder
// was found.
TEST(FindProgramFilesFolder, ShellRegistryAndDiskPerInstallation) {
  using SetUp = std::function<void(SimMachine&)>;
  // Leaves the machine as the bed builds it, so its default shell folder and registry values
  // decide the answer.
  const SetUp asInstalled = [](SimMachine&) {};
  // ProgramFilesDir of one view: a path, or gone when empty.
  const auto registryNames = [](const std::u16string& key, const std::u16string& path) {
    return [key, path](SimMachine& m) {
      // An empty path removes ProgramFilesDir rather than storing an empty string; the value map
      // is searched by the upper-cased name.
      if (path.empty())
        m.RegistryTree().Find(key)->values.erase(UpperCase(u"ProgramFilesDir"));
      else
        m.RegistryTree().SetString(key, u"ProgramFilesDir", path);
    };
  };
  // The shell's answer, with that folder on disk.
  const auto shellNames = [](const std::u16string& path) {
    return [path](SimMachine& m) {
      // Overrides what the shell reports for the program files folder and creates that folder, so
      // the shell's answer exists on disk.
      m.windowsFolders.special[port::kCsidlProgramFiles] = path;
      m.Files().MakeFolders(path);
    };
  };
  // Makes SHGetSpecialFolderLocation fail with a failure HRESULT, so the shell gives no folder at
  // all.
  const SetUp shellFails = [](SimMachine& m) {
    m.Faults().Fail(sim::SimCall::SHGetSpecialFolderLocation, port::kHresultFail);
  };
  // Runs set-up a and then set-up b on the same machine.
  const auto both = [](SetUp a, SetUp b) {
    return [a, b](SimMachine& m) {
      a(m);
      b(m);
    };
  };

  // bitness64Mode 0 is a 32-bit installation, while 1 and 2 are 64-bit ones; folder is the
  // expected result.
  struct Case {
    const char* name;
    bool is64BitWindows;
    std::int16_t bitness64Mode;
    SetUp setUp;
    std::u16string folder;
  };
  // Trace of the case-insensitive cut: the registry value is removed and the shell says
  // C:\Apps\(X86), so the folder is cut before "(X86)". Dropping the trailing backslash gives
  // C:\Apps, which exists because MakeFolders built its parent.
  const Case cases[] = {
      // 64-bit installations: the shell names the 32-bit folder, the 64-bit view the other.
      {"64-bit install, 64-bit Windows", true, 1, asInstalled, u"C:\\Program Files"},
      {"64-bit install of mode 2", true, 2, asInstalled, u"C:\\Program Files"},
      {"the registry's folder wins when it exists", true, 1,
       [](SimMachine& m) {
         // The folder is created first because a registry value naming a folder that is missing is
         // not used, as the cases below show.
         m.Files().MakeFolders(u"C:\\Programs64");
         m.RegistryTree().SetString(kCurrentVersion64, u"ProgramFilesDir", u"C:\\Programs64");
       },
       u"C:\\Programs64"},
      {"registry names a missing folder: cut before (x86)", true, 1,
       registryNames(kCurrentVersion64, u"C:\\Missing"), u"C:\\Program Files"},
      {"registry value missing: cut before (x86)", true, 1, registryNames(kCurrentVersion64, u""),
       u"C:\\Program Files"},
      {"registry names an x86 folder too: cut", true, 1,
       registryNames(kCurrentVersion64, u"C:\\Program Files (x86)"), u"C:\\Program Files"},
      {"the cut is found in any case and loses its trailing backslash", true, 1,
       both(registryNames(kCurrentVersion64, u""), shellNames(u"C:\\Apps\\(X86)")), u"C:\\Apps"},
      {"no registry value, cut folder missing: the shell's folder stays", true, 1,
       both(registryNames(kCurrentVersion64, u""), shellNames(u"C:\\Tools (x86)")),
       u"C:\\Tools (x86)"},
      {"registry names a missing folder, cut folder missing: none", true, 1,
       both(registryNames(kCurrentVersion64, u"C:\\Missing"), shellNames(u"C:\\Tools (x86)")), u""},
      {"64-bit install, no shell folder: none", true, 1, shellFails, u""},
      // Without "86" in the shell's answer the registry is not asked.
      {"64-bit install, 32-bit Windows", false, 1,
       [](SimMachine& m) {
         // This is the same registry set-up as the case where the registry wins, but on 32-bit
         // Windows the shell's answer has no "86", so the result stays C:\Program Files.
         m.Files().MakeFolders(u"C:\\Programs64");
         m.RegistryTree().SetString(kCurrentVersion64, u"ProgramFilesDir", u"C:\\Programs64");
       },
       u"C:\\Program Files"},
      // 32-bit installations keep the shell's folder; the registry only stands in for it.
      {"32-bit install, 64-bit Windows", true, 0, asInstalled, u"C:\\Program Files (x86)"},
      {"32-bit install, 32-bit Windows", false, 0, asInstalled, u"C:\\Program Files"},
      {"32-bit install, no shell folder: the 32-bit view's value", true, 0, shellFails,
       u"C:\\Program Files (x86)"},
      {"32-bit install, no shell folder, registry names a missing folder", true, 0,
       both(shellFails, registryNames(kCurrentVersion32, u"C:\\Missing")), u""},
      {"32-bit install, nothing anywhere", true, 0,
       both(shellFails, registryNames(kCurrentVersion32, u"")), u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::ProcessBed bed(sim::WindowsRelease::k10, c.is64BitWindows);
    c.setUp(bed.machine);
    RunContext& run = bed.run;
    // Both the definition's mode and the uninstall entry's registry view follow the case.
    run.definition.Bitness64Mode = c.bitness64Mode;
    SetUninstallEntryRegView(run.registry, c.bitness64Mode);
    // A non-empty seed proves that cases expecting "" clear the field rather than leave an old
    // value.
    run.folders.ProgramFilesFolder = u"stale";
    FindProgramFilesFolder(run);
    EXPECT_EQ(run.folders.ProgramFilesFolder, c.folder);
  }
}

}  // namespace
}  // namespace qoz
