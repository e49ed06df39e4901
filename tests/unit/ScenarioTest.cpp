// Whole runs of qozun through its Main on a simulated machine with an installed program: the
// command line, the machine afterwards and what the user saw.
#include <gtest/gtest.h>

#include "tests/support/Bed.h"

namespace qoz {
namespace {

using testing::Bed;
using testing::DefinitionBuilder;

constexpr char16_t kProgram[] = u"C:\\Program Files\\Sample\\sample.exe";

TEST(Scenario, TheCopyingRunEndsAndLeavesTheInstallationAsItWas) {
  Bed bed;
  bed.InstallFile(kProgram)
      .InstallKey(u"HKLM\\SOFTWARE\\Sample")
      .Define(DefinitionBuilder().Info(u"NAME:Sample").File(kProgram));

  // As the list of installed programs starts it: the definition's path, no switches.
  const testing::Outcome run = bed.Run(u"\"" + bed.DefinitionPath() + u"\"");
  EXPECT_EQ(run.exitCode, 0u);
  EXPECT_EQ(run.Changes(), "");
  EXPECT_TRUE(run.shown.empty());
  EXPECT_TRUE(bed.machine.User().Unused().empty());
  EXPECT_EQ(bed.machine.FindMutex("QOZUNINSTALL"), nullptr);
  EXPECT_FALSE(bed.LastRun().process().running());
  EXPECT_EQ(bed.LastRun().process().HandleCount(), 0u);
}

}  // namespace
}  // namespace qoz
