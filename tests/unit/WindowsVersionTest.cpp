/*
 * Checks IdentifyWindows against simulated machines of each release, reading through a process
 * created on the machine. Each case compares the five fields the step fills: major and minor
 * version, platform id, service-pack major and whether Windows is 64-bit. A further test corrects
 * Windows Me's minor number when the machine reports 10, only on the 9x platform. Another shows
 * that a failed version or WOW64 query leaves the caller's fields as they were.
 */
#include <gtest/gtest.h>

#include "core/WindowsVersion.h"
#include "platform/sim/SimMachine.h"
#include "platform/sim/SimProcess.h"

namespace qoz {
namespace {

using sim::WindowsRelease;

// The expected WindowsVersion is written in field order: major, minor, platform id, service pack,
// 64-bit.
struct VersionCase {
  const char* name;
  WindowsRelease release;
  bool is64Bit;
  std::uint16_t servicePack;
  WindowsVersion expected;
};

// IdentifyWindows reads through a process's port, so a process is created on the machine first.
// The version starts default-constructed.
WindowsVersion Identify(sim::SimMachine& machine) {
  sim::SimProcess& process = machine.CreateProcess(u"C:\\Temp\\qozun.exe", u"qozun.exe");
  WindowsVersion version;
  IdentifyWindows(process.port().system, version);
  return version;
}

TEST(IdentifyWindows, EveryRelease) {
  // The 9x releases give platform id 1 and the NT line gives 2. XP x64 reads as 5.2, and 11 reads
  // as 10.0 like 10, so these fields do not tell 10 and 11 apart.
  const VersionCase cases[] = {
      {"95", WindowsRelease::k95, false, 0, {4, 0, 1, 0, false}},
      {"98", WindowsRelease::k98, false, 0, {4, 10, 1, 0, false}},
      {"Me", WindowsRelease::kMe, false, 0, {4, 90, 1, 0, false}},
      // NT 4 is not above major 4: its service pack is not read.
      {"NT 4 SP6", WindowsRelease::kNt4, false, 6, {4, 0, 2, 0, false}},
      {"2000 SP4", WindowsRelease::k2000, false, 4, {5, 0, 2, 4, false}},
      {"XP SP3", WindowsRelease::kXp, false, 3, {5, 1, 2, 3, false}},
      {"XP x64 SP2", WindowsRelease::kXp, true, 2, {5, 2, 2, 2, true}},
      {"Vista SP2 32-bit", WindowsRelease::kVista, false, 2, {6, 0, 2, 2, false}},
      {"7 SP1 64-bit", WindowsRelease::k7, true, 1, {6, 1, 2, 1, true}},
      {"8", WindowsRelease::k8, true, 0, {6, 2, 2, 0, true}},
      {"8.1", WindowsRelease::k81, false, 0, {6, 3, 2, 0, false}},
      {"10", WindowsRelease::k10, true, 0, {10, 0, 2, 0, true}},
      {"11", WindowsRelease::k11, true, 0, {10, 0, 2, 0, true}},
  };
  for (const VersionCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Built from the case's release, 64-bit flag and service pack.
    sim::SimMachine machine(c.release, c.is64Bit, c.servicePack);
    const WindowsVersion v = Identify(machine);
    EXPECT_EQ(v.MajorVersion, c.expected.MajorVersion);
    EXPECT_EQ(v.MinorVersion, c.expected.MinorVersion);
    EXPECT_EQ(v.PlatformId, c.expected.PlatformId);
    EXPECT_EQ(v.ServicePackMajor, c.expected.ServicePackMajor);
    EXPECT_EQ(v.Is64BitWindows, c.expected.Is64BitWindows);
  }
}

TEST(IdentifyWindows, MillenniumReportingFourTenIsNinety) {
  sim::SimMachine machine(WindowsRelease::kMe, false);
  port::OsVersionInfoA info = machine.VersionInfo();
  info.minorVersion = 10;  // the packed build still says 4.90
  machine.SetVersionInfo(info);
  EXPECT_EQ(Identify(machine).MinorVersion, 90);

  // Windows 98 reports 4.10 with its own build: it stays 4.10.
  sim::SimMachine ninetyEight(WindowsRelease::k98, false);
  EXPECT_EQ(Identify(ninetyEight).MinorVersion, 10);

  // The same build field on the NT platform is not the Me rule.
  info.platformId = port::kPlatformNt;
  machine.SetVersionInfo(info);
  EXPECT_EQ(Identify(machine).MinorVersion, 10);
}

TEST(IdentifyWindows, FailedStepsLeaveTheirFields) {
  sim::SimMachine machine(WindowsRelease::k7, true, 1);
  sim::SimProcess& process = machine.CreateProcess(u"C:\\Temp\\qozun.exe", u"qozun.exe");
  // Prefilled with values unlike this machine's (6.1 SP1, 64-bit), so the fields a failed call
  // should set are seen to stay unchanged.
  WindowsVersion version{6, 0, 2, 2, false};
  // GetVersionExA fails with an invalid parameter and IsWow64Process with access denied, so 6.0
  // SP2 remain from the prefill.
  machine.Faults().Fail(sim::SimCall::GetVersionExA, winerr::kInvalidParameter, 2);
  machine.Faults().Fail(sim::SimCall::IsWow64Process, winerr::kAccessDenied);
  IdentifyWindows(process.port().system, version);
  EXPECT_EQ(version.MajorVersion, 6);
  EXPECT_EQ(version.MinorVersion, 0);
  EXPECT_EQ(version.ServicePackMajor, 2);
  EXPECT_FALSE(version.Is64BitWindows);  // a failed WOW64 query counts as 32-bit
}

}  // namespace
}  // namespace qoz
