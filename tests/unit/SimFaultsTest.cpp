// The faults the simulated machine injects: the n-th call of any kind, calls failing at a
// seeded rate, and a process killed at a call.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sim/SimMachine.h"
#include "platform/sim/SimProcess.h"

namespace qoz::sim {
namespace {

// A fault names its call by identifier, never by text: Fail("DeleteFile", 5) (the call is
// DeleteFileW) does not compile, where a misspelt text once made a fault that never fired.
template <class Call>
constexpr bool kFailTakes = requires(SimFaults& faults, Call call) {
  faults.Fail(call, 5u);
};
static_assert(!kFailTakes<const char*>);
static_assert(!kFailTakes<std::string>);
static_assert(kFailTakes<SimCall>);

constexpr char16_t kFile[] = u"C:\\Data\\a.txt";

class SimFaultsTest : public ::testing::Test {
 protected:
  SimFaultsTest() { machine_.Files().PutText(kFile, "abc"); }

  // Three counted calls of three kinds: read the attributes, open a key, delete the file.
  std::vector<std::uint32_t> ThreeCalls(Port& port) {
    return {
        port.files.GetFileAttributesW(kFile).error,
        port.registry.RegOpenKeyExW(port::kHkeyLocalMachine, u"SOFTWARE", 0, port::kKeyRead).error,
        port.files.DeleteFileW(kFile).error};
  }

  SimMachine machine_;
  SimProcess& process_ = machine_.CreateProcess(u"C:\\Temp\\qozun.exe", u"qozun.exe");
};

TEST_F(SimFaultsTest, TheNthCallOfAnyKindFailsCountedFromArming) {
  struct Case {
    std::uint64_t n;
    std::optional<std::uint32_t> error;
    std::vector<std::uint32_t> errors;  // of the three calls
  };
  const Case cases[] = {
      {1, 87, {87, 0, 0}},
      {2, std::nullopt, {0, winerr::kAccessDenied, 0}},  // the call's own default
      {3, 1117, {0, 0, 1117}},
      {4, 87, {0, 0, 0}},  // beyond the calls made
  };
  for (const Case& c : cases) {
    SimMachine machine;
    machine.Files().PutText(kFile, "abc");
    SimProcess& process = machine.CreateProcess(u"C:\\Temp\\qozun.exe", u"qozun.exe");
    // Calls made before arming do not count toward n.
    (void)process.port().files.GetFileAttributesW(kFile);
    machine.Faults().FailNthCall(c.n, c.error);
    SCOPED_TRACE(c.n);
    EXPECT_EQ(ThreeCalls(process.port()), c.errors);
    EXPECT_EQ(machine.Files().FileExists(kFile), c.n == 3);
    EXPECT_EQ(machine.Faults().CallCount(), 4u);
    EXPECT_EQ(machine.Faults().Injected().size(), c.n <= 3 ? 1u : 0u);
  }
}

TEST_F(SimFaultsTest, DefaultErrorsSuitTheCall) {
  machine_.Faults().FailNthCall(1);
  const std::uint8_t byte = 0;
  const auto file = process_.port().files.CreateFileW(u"C:\\Data\\b.txt", port::kGenericWrite, 0,
                                                      port::kCreateAlways, 0);
  EXPECT_EQ(file.error, winerr::kAccessDenied);
  const auto opened = process_.port().files.CreateFileW(u"C:\\Data\\b.txt", port::kGenericWrite, 0,
                                                        port::kCreateAlways, 0);
  ASSERT_TRUE(opened.ok());
  machine_.Faults().FailNthCall(1);
  EXPECT_EQ(process_.port().files.WriteFile(opened.value, &byte, 1).error, 112u);  // disk full
  EXPECT_EQ(SimFaults::DefaultError(SimCall::SHGetSpecialFolderLocation), 0x80070005u);
}

TEST_F(SimFaultsTest, TheRateModeRepeatsFromItsSeed) {
  auto failingCalls = [](std::uint64_t seed) {
    SimMachine machine;
    SimProcess& process = machine.CreateProcess(u"C:\\Temp\\qozun.exe", u"qozun.exe");
    machine.Faults().FailAtRate(0.25, seed);
    std::vector<std::uint64_t> failed;
    for (int i = 0; i < 400; ++i) {
      // The product's own random numbers draw from another generator.
      if (i % 50 == 0) (void)machine.NextRandom();
      if (!process.port().files.GetFileAttributesW(u"C:\\Windows").ok())
        failed.push_back(machine.Faults().CallCount());
    }
    std::vector<std::uint64_t> recorded;
    for (const SimInjectedFault& fault : machine.Faults().Injected())
      recorded.push_back(fault.callNumber);
    EXPECT_EQ(recorded, failed);
    EXPECT_EQ(machine.Faults().Report().rfind("seed " + std::to_string(seed) + "\n", 0), 0u);
    return failed;
  };
  const auto first = failingCalls(7);
  EXPECT_EQ(failingCalls(7), first);
  EXPECT_NE(failingCalls(8), first);
  EXPECT_GT(first.size(), 60u);
  EXPECT_LT(first.size(), 140u);
}

TEST_F(SimFaultsTest, AKillEndsTheCallingProcessBeforeTheCallActs) {
  machine_.Files().PutText(u"C:\\Data\\first.txt", "1");
  machine_.Faults().KillAtCall(2);
  bool returned = false;
  const auto exitCode = process_.Run([&](Port& port) {
    EXPECT_TRUE(port.files.DeleteFileW(u"C:\\Data\\first.txt").ok());
    (void)port.files.DeleteFileW(kFile);
    returned = true;
  });
  EXPECT_EQ(exitCode, SimFaults::kKilledExitCode);
  EXPECT_FALSE(returned);
  EXPECT_FALSE(process_.running());
  EXPECT_FALSE(machine_.Files().FileExists(u"C:\\Data\\first.txt"));
  EXPECT_TRUE(machine_.Files().FileExists(kFile));
  EXPECT_EQ(machine_.Faults().Report(), "call 2 DeleteFileW killed the process\n");
  // The kill happens once: the next process runs on.
  SimProcess& next = machine_.CreateProcess(u"C:\\Temp\\qozun.exe", u"qozun.exe");
  EXPECT_EQ(next.Run([](Port& port) { (void)port.files.DeleteFileW(kFile); }), std::nullopt);
  EXPECT_FALSE(machine_.Files().FileExists(kFile));
}

// A library's scoped owner frees it from its destructor, which cannot unwind: the kill that
// falls on FreeLibrary is dropped and the library is freed; a failure still reaches it.
TEST_F(SimFaultsTest, FreeingALibraryIsNoKillPoint) {
  constexpr char16_t kLibrary[] = u"C:\\Data\\lib.dll";
  machine_.PutLibrary(kLibrary);
  const auto exitCode = process_.Run([&](Port& port) {
    const auto library = port.libraries.LoadLibraryW(kLibrary);
    ASSERT_TRUE(library.ok());
    machine_.Faults().Fail(SimCall::FreeLibrary, winerr::kAccessDenied);
    EXPECT_EQ(port.libraries.FreeLibrary(library.value).error, winerr::kAccessDenied);
    machine_.Faults().KillAtCall(1);
    EXPECT_TRUE(port.libraries.FreeLibrary(library.value).ok());
    EXPECT_TRUE(port.files.DeleteFileW(kLibrary).ok()) << "the library left the process";
  });
  EXPECT_EQ(exitCode, std::nullopt);
  EXPECT_EQ(machine_.Faults().Report(), "call 2 FreeLibrary failed with 5\n");
}

}  // namespace
}  // namespace qoz::sim
