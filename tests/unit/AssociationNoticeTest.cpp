// The shell hears of changed file associations when a registry instruction named
// HKEY_CLASSES_ROOT or the definition asks for the refresh, and only then.
#include <gtest/gtest.h>

#include "steps/AssociationNotice.h"
#include "tests/support/Bed.h"

namespace qoz {
namespace {

TEST(AssociationNotice, DueForClassesRootOrTheRefreshOption) {
  struct Case {
    bool classesRoot;
    std::int16_t refreshMode;
    bool due;
  };
  for (const Case& c :
       {Case{false, 0, false}, Case{true, 0, true}, Case{false, 1, true}, Case{false, 2, false}}) {
    testing::ProcessBed bed;
    bed.run.registry.ClassesRootChanged = c.classesRoot;
    bed.run.definition.ShellRefreshMode = c.refreshMode;
    EXPECT_EQ(AssociationNoticeDue(bed.run), c.due);
  }
  testing::ProcessBed bed;
  NotifyAssociationsChanged(bed.run);
  EXPECT_EQ(bed.machine.associationNotices, 1);
}

}  // namespace
}  // namespace qoz
