// A whole silent uninstall under every fault it can meet: for each port call k of a clean run,
// the run again with call k failing, and again with the process killed at call k. Whatever the
// fault, nothing outside the installation is lost, and the patch list is the old list or the
// new one, whole.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/sim/SimFaults.h"
#include "tests/support/Bed.h"
#include "tests/support/DefinitionBuilder.h"

namespace qoz {
namespace {

using sim::SimFaults;
using testing::Bed;
using testing::DefinitionBuilder;

constexpr char16_t kFolder[] = u"C:\\Program Files\\Sample";
constexpr char16_t kPatchList[] = u"C:\\Program Files\\Sample\\qozpatch.dat";
constexpr char16_t kShared[] = u"C:\\Program Files\\Common Files\\Sample\\shared.dll";
constexpr char16_t kSharedCounts[] =
    u"HKLM\\SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";

constexpr char kOldList[] = "Fix A/*\\1.0\r\nFix B/*\\1.1\r\nFix C/*\\1.2\r\n";
constexpr char kNewList[] = "Fix A/*\\1.0\r\nFix C/*\\1.2\r\n";

// The patch "Fix B" of the sample program: two files of its own, a data folder with a pattern
// entry, a shared DLL counted by another program too, a key, among the program's other files
// and a user's document.
struct PatchedMachine {
  PatchedMachine() {
    const std::u16string folder = kFolder;
    bed.InstallFile(folder + u"\\fixb.dll")
        .InstallFile(folder + u"\\Fix B\\notes.txt")
        .InstallFile(folder + u"\\Fix B\\a.log")
        .InstallFile(folder + u"\\Fix B\\b.log")
        .InstallKey(u"HKLM\\SOFTWARE\\Wow6432Node\\Sample\\Fix B");
    auto& disk = bed.machine.Files();
    disk.PutText(folder + u"\\sample.exe", "the program");
    disk.PutText(folder + u"\\Fix B\\user.doc", "the user's");
    disk.PutText(kPatchList, kOldList);
    disk.PutText(kShared, "shared");
    bed.machine.RegistryTree().SetDword(kSharedCounts, kShared, 2);
    bed.owned.MayWrite(kPatchList)
        .MayWrite(std::u16string(kPatchList) + u".tmp")
        .MayWriteValue(kSharedCounts, kShared);
    bed.Define(DefinitionBuilder()
                   .Info(u"NAME:Fix B")
                   .Info(u"VERSION:1.1")
                   .Info(u"TYPE:Patch")
                   .Registry(u"DELETEKEY:HKEY_LOCAL_MACHINE\\SOFTWARE\\Sample\\Fix B")
                   .File(folder + u"\\fixb.dll")
                   .File(folder + u"\\Fix B\\notes.txt")
                   .File(folder + u"\\Fix B\\*.log")
                   .File(kShared)
                   .File(u"--SETUPCREATEDFOLDERSFLAG--")
                   .File(folder + u"\\Fix B"));
    // The start makes the definition file readable and, when it gives up, hides and protects
    // it again: its attributes are the run's to set.
    bed.owned.MayWrite(bed.DefinitionPath());
    // The record of the lowered shared counts beside it lives as long as the definition.
    bed.owned.MayWrite(bed.DefinitionPath() + u".released")
        .MayWrite(bed.DefinitionPath() + u".released.tmp");
  }
  testing::Outcome Run() { return bed.Run(bed.DefinitionPath() + u" /SILENT /PP"); }
  Bed bed;
};

std::optional<std::string> Text(Bed& bed, const std::u16string& path) {
  if (!bed.machine.Files().FileExists(path)) return std::nullopt;
  return bed.machine.Files().Text(path);
}

TEST(UninstallFaultSweep, NoFaultLosesAnythingOrBreaksThePatchList) {
  PatchedMachine clean;
  const std::uint64_t start = clean.bed.machine.Faults().CallCount();
  const testing::Outcome done = clean.Run();
  const std::uint64_t calls = clean.bed.machine.Faults().CallCount() - start;
  EXPECT_EQ(done.exitCode, 0u);
  EXPECT_EQ(Text(clean.bed, kPatchList), kNewList);
  // The uninstaller that ran goes at the restart.
  clean.bed.machine.Restart();
  EXPECT_TRUE(clean.bed.owned.OwnedGone(done.before, clean.bed.machine.Snapshot()));
  ASSERT_GT(calls, 50u);

  for (const bool kill : {false, true}) {
    for (std::uint64_t k = 1; k <= calls; ++k) {
      PatchedMachine faulty;
      SimFaults& faults = faulty.bed.machine.Faults();
      kill ? faults.KillAtCall(k) : faults.FailNthCall(k);
      const testing::Outcome run = faulty.Run();
      SCOPED_TRACE((kill ? "killed at call " : "failed call ") + std::to_string(k) + ": " +
                   faults.Report());
      if (kill && !faults.Injected().empty()) {
        EXPECT_EQ(run.exitCode, SimFaults::kKilledExitCode);
      } else {
        // A failure ends the run normally, at worst with the uninstall error's code.
        EXPECT_TRUE(run.exitCode == 0u || run.exitCode == 2u);
      }
      EXPECT_TRUE(faulty.bed.owned.NothingElseTouched(run.before, run.after));
      const std::optional<std::string> list = Text(faulty.bed, kPatchList);
      EXPECT_TRUE(list == kOldList || list == kNewList) << (list ? *list : "(no list)");
    }
  }
}

}  // namespace
}  // namespace qoz
