// The process helpers on the simulated machine: own path and version, the argument text,
// environment, waits on the virtual clock, the redirection switch and ClearType.
#include <gtest/gtest.h>

#include "base/Text.h"
#include "core/BuildVersion.h"
#include "core/Environment.h"
#include "core/FileRedirection.h"
#include "core/OwnProgram.h"
#include "core/Waits.h"
#include "platform/sim/SimMachine.h"
#include "platform/sim/SimProcess.h"
#include "tests/support/Bed.h"
#include "ui/ClearType.h"

namespace qoz {
namespace {

using sim::SimMachine;
using sim::SimProcess;

// For each image, the folder is the path before the last backslash. The base name is the file name
// up to its first ".exe", with the case kept as written.
TEST(GetOwnPathAndVersion, FolderBaseNameAndVersion) {
  struct Case {
    std::u16string image;
    std::uint16_t major, minor;
    std::u16string folder, baseName;
  };
  // A minor version of 65535 checks that the top of the 16-bit range comes through intact.
  const Case cases[] = {
      {u"C:\\Program Files\\My.App\\qozun.exe", 10, 4, u"C:\\Program Files\\My.App", u"qozun"},
      {u"C:\\Program Files\\My.App\\QOZUN.EXE", 10, 65535, u"C:\\Program Files\\My.App", u"QOZUN"},
      // ".exe" twice: the base name ends before the first.
      {u"C:\\Temp\\setup.exe.exe", 3, 1, u"C:\\Temp", u"setup"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.image));
    SimMachine machine;
    machine.Files().PutExecutable(c.image, c.major, c.minor);
    // The version is read from folder\base.exe, which for the ".exe.exe" case is another file.
    machine.Files().PutExecutable(c.folder + u"\\" + c.baseName + u".exe", c.major, c.minor);
    // The command line here is the full image path, as when a program is started by its path.
    SimProcess& process = machine.CreateProcess(c.image, c.image);
    OwnProgram own;
    GetOwnPathAndVersion(process.port().system, own);
    EXPECT_EQ(ToUtf8(own.OwnFolder), ToUtf8(c.folder));
    EXPECT_EQ(ToUtf8(own.OwnBaseName), ToUtf8(c.baseName));
    EXPECT_EQ(own.OwnVersionMajor, c.major);
    EXPECT_EQ(own.OwnVersionMinor, c.minor);
  }
}

TEST(GetOwnPathAndVersion, FallsBackToBuiltInVersionAndRuntimePath) {
  SimMachine machine;
  machine.Files().PutFile(u"C:\\Temp\\qozun.exe", {'M', 'Z'});  // no version resource
  SimProcess& process = machine.CreateProcess(u"C:\\Temp\\qozun.exe", u"qozun.exe");
  OwnProgram own;
  GetOwnPathAndVersion(process.port().system, own);
  // Two "MZ" bytes hold no version resource, so the build's own version numbers are used instead.
  EXPECT_EQ(own.OwnVersionMajor, kBuildVersionMajor);
  EXPECT_EQ(own.OwnVersionMinor, kBuildVersionMinor);

  // When the module path cannot be read, the runtime's program path stands in.
  machine.Faults().Fail(sim::SimCall::GetModuleFileNameW, winerr::kInsufficientBuffer);
  OwnProgram fallback;
  // The same process is queried again with the fault in place, so only the source of the path
  // differs from the first call.
  GetOwnPathAndVersion(process.port().system, fallback);
  EXPECT_EQ(fallback.OwnFolder, u"C:\\Temp");
  EXPECT_EQ(fallback.OwnBaseName, u"qozun");
}

// Each case expects the text after the program name with the separating space removed. The name
// may be quoted, bare with ".exe", or bare without it.
TEST(GetCommandArguments, ProgramNameForms) {
  struct Case {
    std::u16string commandLine;
    std::u16string arguments;
  };
  const Case cases[] = {
      {u"\"C:\\Program Files\\App\\qozun.exe\" C:\\Program Files\\App\\qozun.dat /PP",
       u"C:\\Program Files\\App\\qozun.dat /PP"},
      {u"qozun.exe C:\\App\\qozun.dat", u"C:\\App\\qozun.dat"},
      // The bare name: read as "qozun.exe", so the definition's dot does not end the program.
      {u"qozun C:\\App\\qozun.dat /AUTO", u"C:\\App\\qozun.dat /AUTO"},
      {u"QOZUN C:\\App\\qozun.dat", u"C:\\App\\qozun.dat"},
      {u"qozun", u""},
      {u"\"C:\\Program Files\\App\\qozun.exe\"", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.commandLine));
    SimMachine machine;
    SimProcess& process =
        machine.CreateProcess(u"C:\\Program Files\\App\\qozun.exe", c.commandLine);
    OwnProgram own;  // empty: the call finds the program's name itself
    EXPECT_EQ(ToUtf8(GetCommandArguments(process.port().system, own)), ToUtf8(c.arguments));
    // The command line "QOZUN" also gives "qozun", while an upper-case image gives "QOZUN" in the
    // test above. So the base name comes from the image path, not from the command text.
    EXPECT_EQ(own.OwnBaseName, u"qozun");
  }
}

TEST(Environment, TextOfVariablesAndTheWorkingFolder) {
  SimMachine machine;
  // The value holds ten characters with a NUL after "left", and reading it back stops at that NUL.
  machine.SetEnvironment(u"WithNul", std::u16string(u"left\0right", 10));
  machine.Files().MakeFolders(u"C:\\Work");
  SimProcess& process = machine.CreateProcess(u"C:\\Temp\\qozun.exe", u"qozun.exe");
  port::System& system = process.port().system;
  // "WITHNUL" finds "WithNul", so names are matched without regard to case. An unset name gives
  // empty text rather than a failure.
  EXPECT_EQ(GetEnvironmentText(system, u"windir"), u"C:\\Windows");
  EXPECT_EQ(GetEnvironmentText(system, u"WITHNUL"), u"left");
  EXPECT_EQ(GetEnvironmentText(system, u"NOT_SET"), u"");
  EXPECT_TRUE(SetWorkingFolder(system, u"C:\\Work"));
  // A folder that does not exist makes the call fail and leaves the current folder at C:\Work, as
  // the next line checks.
  EXPECT_FALSE(SetWorkingFolder(system, u"C:\\Nowhere"));
  EXPECT_EQ(process.currentDirectory, u"C:\\Work");
}

// The reference members bind to parts of bed_ in declaration order, so bed_ must stay declared
// first.
class WaitTest : public ::testing::Test {
 protected:
  testing::ProcessBed bed_{sim::WindowsRelease::k10, true, u"C:\\Temp\\qozun.exe"};
  SimMachine& machine_ = bed_.machine;
  SimProcess& process_ = bed_.process;
  Port& port_ = process_.port();
};

// Milliseconds are the seconds times 1000, rounded half to even: 2.5 ms gives 2 and 3.5 ms gives
// 4. Zero and negative times sleep nothing.
TEST_F(WaitTest, WaitSecondsRoundsHalvesToEven) {
  const std::pair<float, std::uint64_t> cases[] = {{3.0f, 3000}, {0.25f, 250}, {0.0025f, 2},
                                                   {0.0035f, 4}, {0.0f, 0},    {-2.0f, 0}};
  for (const auto& [seconds, milliseconds] : cases) {
    const std::uint64_t before = process_.sleptMs;
    WaitSeconds(port_.clock, seconds);
    EXPECT_EQ(process_.sleptMs - before, milliseconds) << seconds;
  }
  EXPECT_EQ(process_.pumpRounds, 0u);  // no window messages ran
}

TEST_F(WaitTest, PumpingWaitAcrossMidnight) {
  // Two seconds before midnight, a four-second wait crosses the point where seconds since midnight
  // fall back to zero. The wait must not end there, and it must not run on for a day.
  machine_.SetLocalTime(2026, 12, 13, 23, 59, 58);
  const std::uint64_t start = machine_.TickCount();
  bool fastPoll = false;
  const bool stop = false;
  PumpingWait(port_.ui, port_.clock, 4.0f, fastPoll, stop);
  const std::uint64_t elapsed = machine_.TickCount() - start;
  // A four-second wait sleeps between polls, so fastPoll stays off.
  EXPECT_FALSE(fastPoll);
  EXPECT_GE(elapsed, 4000u);
  EXPECT_LE(elapsed, 4300u);  // one quarter-second poll at most beyond the time
  EXPECT_GT(process_.sleptMs, 0u);
}

TEST_F(WaitTest, ShortPumpingWaitPollsWithoutSleeping) {
  bool fastPoll = false;
  const bool stop = false;
  const std::uint64_t start = machine_.TickCount();
  // Half a second counts as a short wait. It switches fastPoll on and runs message rounds without
  // sleeping, more than 400 of them.
  PumpingWait(port_.ui, port_.clock, 0.5f, fastPoll, stop);
  EXPECT_TRUE(fastPoll);
  EXPECT_EQ(process_.sleptMs, 0u);
  // Seconds since midnight in single precision are exact to about 4 ms at this hour.
  EXPECT_GE(machine_.TickCount() - start, 495u);
  EXPECT_GT(process_.pumpRounds, 400u);
}

TEST_F(WaitTest, StopFlagSetByAMessageHandlerEndsTheWait) {
  bool fastPoll = false;
  bool stop = false;
  int rounds = 0;
  // The hook runs on every pump round, and the wait checks stop after each round. So a
  // sixty-second wait ends on the third round, well within one second.
  machine_.onPumpMessages = [&](sim::SimProcess&) {
    if (++rounds == 3) stop = true;
  };
  const std::uint64_t start = machine_.TickCount();
  PumpingWait(port_.ui, port_.clock, 60.0f, fastPoll, stop);
  EXPECT_EQ(rounds, 3);
  EXPECT_LT(machine_.TickCount() - start, 1000u);
}

TEST_F(WaitTest, TargetJustBeforeMidnightDoesNotWaitADay) {
  // The target (86399.9) lies before midnight, but the quarter-second polls step over it.
  machine_.SetLocalTime(2026, 12, 13, 23, 59, 59, 800);
  bool fastPoll = false;
  const bool stop = false;
  const std::uint64_t start = machine_.TickCount();
  // Whatever the wrapped clock reads, the wait has to end within two seconds rather than wait for
  // the time of day to come round again.
  PumpingWait(port_.ui, port_.clock, 1.1f, fastPoll, stop);
  EXPECT_LT(machine_.TickCount() - start, 2000u);
}

TEST(FileRedirection, SwitchOffAndBackOn) {
  SimMachine machine(sim::WindowsRelease::k10, true);
  SimProcess& process = machine.CreateProcess(u"C:\\Temp\\qozun.exe", u"qozun.exe");
  FileRedirectionState state;
  // A nonzero result means the switch worked. Both the caller's state and the process flag change,
  // and the revert sets both back.
  EXPECT_NE(DisableFileRedirection(process.port().system, state), 0);
  EXPECT_TRUE(state.FsRedirectionOff);
  EXPECT_TRUE(process.redirectionOff);
  EXPECT_NE(RevertFileRedirection(process.port().system, state), 0);
  EXPECT_FALSE(state.FsRedirectionOff);
  EXPECT_FALSE(process.redirectionOff);

  // On a 32-bit Windows the switch fails and the flag stays as it was.
  SimMachine thirtyTwo(sim::WindowsRelease::k7, false);
  SimProcess& other = thirtyTwo.CreateProcess(u"C:\\Temp\\qozun.exe", u"qozun.exe");
  FileRedirectionState untouched;
  // On the 32-bit machine the call returns 0 and FsRedirectionOff stays false.
  EXPECT_EQ(DisableFileRedirection(other.port().system, untouched), 0);
  EXPECT_FALSE(untouched.FsRedirectionOff);
}

TEST(DetectClearType, VersionAndSettings) {
  struct Case {
    sim::WindowsRelease release;
    bool smoothing;
    std::uint32_t type;
    bool expected;
  };
  // ClearType counts only when smoothing is on and the type is 2. Here it counts on XP and 10, but
  // 2000 and NT4 give false even with both settings.
  const Case cases[] = {
      {sim::WindowsRelease::k10, true, 2, true},
      {sim::WindowsRelease::k10, true, 1, false},   // standard smoothing
      {sim::WindowsRelease::k10, false, 2, false},  // smoothing off
      {sim::WindowsRelease::kXp, true, 2, true},
      {sim::WindowsRelease::k2000, true, 2, false},
      {sim::WindowsRelease::kNt4, true, 2, false},
  };
  for (const Case& c : cases) {
    SimMachine machine(c.release, false);
    machine.Desktop().fontSmoothing = c.smoothing;
    machine.Desktop().fontSmoothingType = c.type;
    SimProcess& process = machine.CreateProcess(u"C:\\Temp\\qozun.exe", u"qozun.exe");
    WindowsVersion windows;
    // DetectClearType checks the version that IdentifyWindows fills, so IdentifyWindows must run
    // first.
    IdentifyWindows(process.port().system, windows);
    EXPECT_EQ(DetectClearType(process.port().ui, windows), c.expected);
  }
  // A failed query counts as off.
  SimMachine machine;
  machine.Faults().Fail(sim::SimCall::SpiGetFontSmoothingType, winerr::kAccessDenied);
  SimProcess& process = machine.CreateProcess(u"C:\\Temp\\qozun.exe", u"qozun.exe");
  EXPECT_FALSE(DetectClearType(process.port().ui, WindowsVersion{10, 0, 2, 0, true}));
}

}  // namespace
}  // namespace qoz
