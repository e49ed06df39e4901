// port::Processes against the simulated machine and Windows: the two listings find this very
// process, its image path agrees across the four ways of reading it, a process that does not
// exist cannot be opened, and its session agrees with the console's.
#include <gtest/gtest.h>

#include <algorithm>

#include "base/Text.h"
#include "tests/conformance/Target.h"

namespace qoz::testing {
namespace {

std::u16string FileNameOf(const std::u16string& path) { return path.substr(path.rfind(u'\\') + 1); }

TEST(ProcessConformance, EnumerationAndSnapshotContainThisProcess) {
  port::Processes& processes = Target().port->processes;
  const std::uint32_t own = processes.GetCurrentProcessId();

  const auto ids = processes.EnumProcesses(64 * 1024);
  ASSERT_TRUE(ids.ok()) << ids.error;
  EXPECT_NE(std::find(ids.value.begin(), ids.value.end(), own), ids.value.end());

  const auto snapshot = processes.SnapshotProcesses();
  ASSERT_TRUE(snapshot.ok()) << snapshot.error;
  const auto self = std::find_if(snapshot.value.begin(), snapshot.value.end(),
                                 [&](const port::ProcessEntry& e) { return e.processId == own; });
  ASSERT_NE(self, snapshot.value.end());
  const auto image = Target().port->system.GetModuleFileNameW();
  ASSERT_TRUE(image.ok());
  EXPECT_TRUE(EqualsIgnoringCase(self->exeFile, FileNameOf(image.value)))
      << ToUtf8(self->exeFile) << " vs " << ToUtf8(image.value);
}

TEST(ProcessConformance, SmallEnumerationBufferComesBackFull) {
  // The listing grows its buffer while the call fills it; a buffer of two IDs is filled on
  // any machine, which runs at least the idle process, System and this process.
  const auto ids = Target().port->processes.EnumProcesses(8);
  ASSERT_TRUE(ids.ok()) << ids.error;
  EXPECT_EQ(ids.value.size(), 2u);
}

TEST(ProcessConformance, OwnImagePathAgreesAcrossCalls) {
  Port& port = *Target().port;
  const auto expected = port.system.GetModuleFileNameW();
  ASSERT_TRUE(expected.ok());
  const std::uint32_t own = port.processes.GetCurrentProcessId();

  const auto process =
      port.processes.OpenProcess(port::kProcessQueryInformation | port::kProcessVmRead, own);
  ASSERT_TRUE(process.ok()) << process.error;
  const auto full = port.processes.QueryFullProcessImageNameW(process.value);
  ASSERT_TRUE(full.ok()) << full.error;
  EXPECT_EQ(ToUtf8(CutAtNul(full.value)), ToUtf8(expected.value));

  const auto modules = port.processes.EnumProcessModules(process.value);
  if (WineX86()) {
    // 32-bit Wine cannot list the modules of a 32-bit process on 64-bit Windows, not even its
    // own, by either way: ERROR_NOACCESS. (The process list reads image paths with the call
    // above.)
    EXPECT_EQ(modules.error, 998u);
    EXPECT_EQ(port.processes.SnapshotFirstModulePath(own).error, 998u);
    EXPECT_TRUE(port.system.CloseHandle(process.value).ok());
    return;
  }
  ASSERT_TRUE(modules.ok()) << modules.error;
  ASSERT_FALSE(modules.value.empty());
  const auto first = port.processes.GetModuleFileNameExW(process.value, modules.value.front());
  ASSERT_TRUE(first.ok()) << first.error;
  EXPECT_EQ(ToUtf8(CutAtNul(first.value)), ToUtf8(expected.value));
  EXPECT_TRUE(port.system.CloseHandle(process.value).ok());

  const auto snapshotted = port.processes.SnapshotFirstModulePath(own);
  ASSERT_TRUE(snapshotted.ok()) << snapshotted.error;
  EXPECT_EQ(ToUtf8(CutAtNul(snapshotted.value)), ToUtf8(expected.value));
}

TEST(ProcessConformance, LimitedHandleReadsImageButNotModules) {
  Port& port = *Target().port;
  const auto process = port.processes.OpenProcess(port::kProcessQueryLimitedInformation,
                                                  port.processes.GetCurrentProcessId());
  ASSERT_TRUE(process.ok()) << process.error;
  EXPECT_TRUE(port.processes.QueryFullProcessImageNameW(process.value).ok());
  EXPECT_EQ(port.processes.EnumProcessModules(process.value).error, winerr::kAccessDenied);
  EXPECT_TRUE(port.system.CloseHandle(process.value).ok());
}

TEST(ProcessConformance, ProcessThatDoesNotExistCannotBeOpened) {
  port::Processes& processes = Target().port->processes;
  const auto ids = processes.EnumProcesses(64 * 1024);
  ASSERT_TRUE(ids.ok());
  // Process IDs are multiples of four; take the first one above every running process.
  const std::uint32_t unused = (*std::max_element(ids.value.begin(), ids.value.end()) | 3u) + 1;
  const auto process = processes.OpenProcess(port::kProcessQueryLimitedInformation, unused);
  EXPECT_FALSE(process.ok());
  EXPECT_EQ(process.error, winerr::kInvalidParameter);
  EXPECT_EQ(processes.SnapshotFirstModulePath(unused).error, winerr::kInvalidParameter);
}

TEST(ProcessConformance, OwnSessionIsTheConsoleSession) {
  port::Processes& processes = Target().port->processes;
  const auto session = processes.ProcessIdToSessionId(processes.GetCurrentProcessId());
  ASSERT_TRUE(session.ok()) << session.error;
  // A program started at the console runs in the console's session.
  EXPECT_EQ(session.value, processes.WTSGetActiveConsoleSessionId());
}

}  // namespace
}  // namespace qoz::testing
