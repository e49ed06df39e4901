// port::Sync and the program's mutex table against the simulated machine and Windows.
#include <gtest/gtest.h>

#include "core/NamedMutexes.h"
#include "tests/conformance/Target.h"

namespace qoz::testing {
namespace {

TEST(MutexConformance, NamedMutexLifecycle) {
  Port& port = *Target().port;
  const std::string name = "QOZ_CONFORMANCE_MUTEX";
  const port::MutexCreation first = port.sync.CreateMutexA(true, name);
  ASSERT_NE(first.handle, 0u);
  EXPECT_EQ(first.lastError, 0u);

  // A second creation opens the same mutex and says it existed.
  const port::MutexCreation second = port.sync.CreateMutexA(true, name);
  ASSERT_NE(second.handle, 0u);
  EXPECT_EQ(second.lastError, winerr::kAlreadyExists);

  EXPECT_TRUE(port.sync.ReleaseMutex(first.handle).ok());
  EXPECT_EQ(port.sync.ReleaseMutex(first.handle).error, winerr::kNotOwner);
  EXPECT_TRUE(port.system.CloseHandle(first.handle).ok());
  EXPECT_TRUE(port.system.CloseHandle(second.handle).ok());

  // With every handle closed the name is free again.
  const port::MutexCreation third = port.sync.CreateMutexA(false, name);
  EXPECT_EQ(third.lastError, 0u);
  EXPECT_TRUE(port.system.CloseHandle(third.handle).ok());
}

TEST(MutexConformance, TableHoldsFourAndReleasesByExactName) {
  Port& port = *Target().port;
  NamedMutexTable table;
  for (int i = 0; i < 4; ++i)
    ASSERT_TRUE(CreateNamedMutex(port, table, u"QOZ_TABLE_" + std::u16string(1, u'A' + i), false));
  EXPECT_EQ(table.heldCount, 4);
  // A fifth does not fit, and nothing is created for it.
  EXPECT_FALSE(CreateNamedMutex(port, table, u"QOZ_TABLE_E", false));
  const port::MutexCreation probe = port.sync.CreateMutexA(false, "QOZ_TABLE_E");
  EXPECT_EQ(probe.lastError, 0u);
  (void)port.system.CloseHandle(probe.handle);

  EXPECT_FALSE(ReleaseNamedMutex(port, table, u"qoz_table_a"));  // names match exactly
  for (int i = 0; i < 4; ++i)
    EXPECT_TRUE(ReleaseNamedMutex(port, table, u"QOZ_TABLE_" + std::u16string(1, u'A' + i)));
  EXPECT_EQ(table.heldCount, 0);
  EXPECT_FALSE(ReleaseNamedMutex(port, table, u"QOZ_TABLE_A"));
}

TEST(MutexConformance, ExistingMutexIsRefusedUnlessAllowed) {
  Port& port = *Target().port;
  const port::MutexCreation other = port.sync.CreateMutexA(true, "QOZ_TABLE_TAKEN");
  ASSERT_NE(other.handle, 0u);
  NamedMutexTable table;
  EXPECT_FALSE(CreateNamedMutex(port, table, u"QOZ_TABLE_TAKEN", false));
  EXPECT_EQ(table.heldCount, 0);
  EXPECT_TRUE(CreateNamedMutex(port, table, u"QOZ_TABLE_TAKEN", true));
  EXPECT_EQ(table.heldCount, 1);
  EXPECT_TRUE(ReleaseNamedMutex(port, table, u"QOZ_TABLE_TAKEN"));
  (void)port.sync.ReleaseMutex(other.handle);
  (void)port.system.CloseHandle(other.handle);
}

}  // namespace
}  // namespace qoz::testing
