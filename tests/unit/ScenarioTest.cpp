// Whole runs of qozun through its Main on a simulated machine with an installed program: the
// command line, the machine afterwards and what the user saw.
#include <gtest/gtest.h>

#include "tests/support/Bed.h"

namespace qoz {
namespace {

using testing::Bed;
using testing::DefinitionBuilder;

constexpr char16_t kProgram[] = u"C:\\Program Files\\Sample\\sample.exe";

// No in the confirmation dialog: the installation is as it was. Only the temporary folder holds
// the working copy, which the restart takes away with its folder, and the definition file is
// hidden and read-only again.
TEST(Scenario, NoLeavesTheInstallationAsItWas) {
  Bed bed;
  bed.InstallFile(kProgram)
      .InstallKey(u"HKLM\\SOFTWARE\\Sample")
      .Define(DefinitionBuilder().Info(u"NAME:Sample").File(kProgram));
  bed.machine.User().ActOnDialog(sim::SimDialogAction::Click(u"No"));

  // As the list of installed programs starts it: the definition's path, no switches.
  const testing::Outcome run = bed.Run(bed.DefinitionPath());
  EXPECT_EQ(run.exitCode, 0u);
  EXPECT_TRUE(bed.machine.User().Unused().empty());
  EXPECT_EQ(bed.machine.FindMutex("QOZUNINSTALL"), nullptr);
  EXPECT_FALSE(bed.LastRun().process().running());
  EXPECT_EQ(bed.LastRun().process().HandleCount(), 0u);
  for (const sim::SimProcess* copy : bed.machine.StartedBy(bed.LastRun().process().pid())) {
    EXPECT_FALSE(copy->running());
    EXPECT_EQ(copy->HandleCount(), 0u);
  }

  bed.machine.Restart();
  const sim::SimSnapshot after = bed.machine.Snapshot();
  EXPECT_EQ(sim::DiffText(sim::Diff(run.before, after)),
            "changed file C:\\Program Files\\Sample\\qozun.dat (attributes 0x20 -> 0x3)\n");
}

}  // namespace
}  // namespace qoz
