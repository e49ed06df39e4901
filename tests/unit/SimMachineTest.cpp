// The simulated machine's own rules that the system's tests rely on.
#include <gtest/gtest.h>

#include "platform/sim/SimMachine.h"
#include "platform/sim/SimProcess.h"

namespace qoz::sim {
namespace {

// SetLocalTime's seventh argument is milliseconds, so 23:59:59.999 plus Advance(1) must carry
// through every field into the 14th at 00:00:00.000. The leap-year case adds 86,400,000 ms, one
// day, to 2024-02-28 and expects the 29th, not March 1st.
TEST(SimMachine, CalendarOfTheVirtualClock) {
  SimMachine machine;
  machine.SetLocalTime(2026, 12, 13, 23, 59, 59, 999);
  port::LocalTime t = machine.LocalTime();
  EXPECT_EQ(t.dayOfWeek, 0);  // a Sunday
  machine.Advance(1);
  t = machine.LocalTime();
  EXPECT_EQ(t.day, 14);
  EXPECT_EQ(t.hour, 0);
  EXPECT_EQ(t.milliseconds, 0);
  machine.SetLocalTime(2024, 2, 28, 12, 0, 0);
  machine.Advance(86'400'000);
  EXPECT_EQ(machine.LocalTime().day, 29);
  machine.SetLocalTime(1601, 1, 1, 0, 0, 0);
  // With 0 as Sunday, 1 makes 1 January 1601 a Monday.
  EXPECT_EQ(machine.LocalTime().dayOfWeek, 1);
  EXPECT_EQ(machine.LocalTime().year, 1601);
}

TEST(SimMachine, EndingAProcessClosesItsHandlesAndAbandonsItsMutexes) {
  SimMachine machine;
  SimProcess& holder = machine.CreateProcess(u"C:\\a.exe", u"a.exe");
  SimProcess& other = machine.CreateProcess(u"C:\\b.exe", u"b.exe");
  const auto held = holder.port().sync.CreateMutexA(true, "M");
  // Opening an existing name returns a handle with kAlreadyExists but does not grant ownership,
  // hence kNotOwner on release.
  const auto seen = other.port().sync.CreateMutexA(true, "M");
  EXPECT_EQ(seen.lastError, winerr::kAlreadyExists);
  EXPECT_EQ(other.port().sync.ReleaseMutex(seen.handle).error, winerr::kNotOwner);

  // Run hands the process's Port to the lambda and returns its exit code. ExitProcess(7) ends the
  // process there and closes every handle it had.
  const auto code = holder.Run([&](Port& port) { port.system.ExitProcess(7); });
  EXPECT_EQ(code, 7u);
  EXPECT_EQ(holder.HandleCount(), 0u);
  EXPECT_FALSE(holder.running());
  // Abandonment resets the owner to 0 instead of removing the mutex, because the other process's
  // handle keeps the name alive. Closing that handle below removes it.
  const auto mutex = machine.FindMutex("M");
  ASSERT_NE(mutex, nullptr);  // the other process still has a handle
  EXPECT_TRUE(mutex->abandoned);
  EXPECT_EQ(mutex->ownerPid, 0u);
  (void)held;

  EXPECT_TRUE(other.port().system.CloseHandle(seen.handle).ok());
  EXPECT_EQ(machine.FindMutex("M"), nullptr);
}

TEST(SimMachine, FileNamesKeepTheirCaseAndCompareWithoutIt) {
  SimMachine machine;
  machine.Files().PutExecutable(u"C:\\Program Files\\App\\QozUn.exe", 2, 5);
  // Lookup ignores case in every part of the path, while the node keeps the name as it was put.
  const SimNode* node = machine.Files().Find(u"c:\\PROGRAM FILES\\app\\qozun.EXE");
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->name, u"QozUn.exe");
  // A trailing backslash is accepted on a folder. A folder is not a file. Drive D: was never
  // added, so it has no root folder.
  EXPECT_TRUE(machine.Files().FolderExists(u"C:\\program files\\"));
  EXPECT_FALSE(machine.Files().FileExists(u"C:\\Program Files"));
  EXPECT_FALSE(machine.Files().FolderExists(u"D:\\"));
}

TEST(SimMachine, FunctionsOfTheReleases) {
  struct Case {
    WindowsRelease release;
    bool is64Bit;
    std::uint16_t servicePack;
    std::uint32_t wow64Error;        // IsWow64Process
    std::uint32_t redirectionError;  // Wow64DisableWow64FsRedirection
    bool ghosting;                   // DisableProcessWindowsGhosting exists
  };
  // An error of 0 means the call exists and succeeds. In these rows, XP gains IsWow64Process with
  // service pack 2, and a 32-bit Windows 7 answers the redirection call with kInvalidFunction.
  // Windows 2000 is the only row without DisableProcessWindowsGhosting.
  const Case cases[] = {
      {WindowsRelease::k2000, false, 4, winerr::kProcNotFound, winerr::kProcNotFound, false},
      {WindowsRelease::kXp, false, 1, winerr::kProcNotFound, winerr::kProcNotFound, true},
      {WindowsRelease::kXp, false, 2, 0, winerr::kProcNotFound, true},
      {WindowsRelease::kXp, true, 0, 0, 0, true},
      {WindowsRelease::k7, false, 0, 0, winerr::kInvalidFunction, true},
      {WindowsRelease::k10, true, 0, 0, 0, true},
  };
  for (const Case& c : cases) {
    SimMachine machine(c.release, c.is64Bit, c.servicePack);
    Port& port = machine.CreateProcess(u"C:\\a.exe", u"a.exe").port();
    EXPECT_EQ(port.system.IsWow64Process().error, c.wow64Error);
    EXPECT_EQ(port.system.Wow64DisableWow64FsRedirection().error, c.redirectionError);
    EXPECT_EQ(port.ui.DisableProcessWindowsGhosting().ok(), c.ghosting);
  }
}

}  // namespace
}  // namespace qoz::sim

namespace qoz::sim {
namespace {

TEST(SimMachine, MessageBoxesAreRecordedAndAnsweredFromTheScript) {
  SimMachine machine;
  port::UserInterface& ui = machine.CreateProcess(u"C:\\a.exe", u"a.exe").port().ui;
  // The scripted answer serves one box only. Later boxes fall back to their first button, which is
  // kIdOk for kMbOk.
  machine.User().AnswerMessageBox(port::kIdNo);
  EXPECT_EQ(ui.MessageBoxW(0, u"Remove?", u"Title", port::kMbYesNo), port::kIdNo);
  // Unscripted boxes get their first button.
  EXPECT_EQ(ui.MessageBoxW(0, u"Sure?", u"Title", port::kMbYesNoCancel), port::kIdYes);
  EXPECT_EQ(ui.MessageBoxW(0, u"Done", u"", port::kMbOk | port::kMbIconError), port::kIdOk);
  const auto boxes = machine.User().MessageBoxes();
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].text, u"Remove?");
  EXPECT_EQ(boxes[2].type, port::kMbOk | port::kMbIconError);
}

// One queue for all the user does: each thing shown takes the front action only when it is
// meant for its kind, so a script in the wrong order is left over, and the test sees it.
TEST(SimMachine, TheUsersActionsAreTakenInOrderAndWhatIsShownIsRecordedInOrder) {
  SimMachine machine;
  SimProcess& a = machine.CreateProcess(u"C:\\a.exe", u"a.exe");
  // The answers chain and queue in call order, with the elevation answer in front.
  machine.User().AnswerElevation(false).AnswerMessageBox(port::kIdNo);
  // A box comes first: the front action is for a prompt, so the box gets its first button.
  EXPECT_EQ(a.port().ui.MessageBoxW(0, u"First", u"", port::kMbYesNo), port::kIdYes);
  ASSERT_EQ(machine.User().Unused().size(), 2u);
  EXPECT_EQ(machine.User().Unused().front().kind, SimUiKind::kElevationPrompt);

  // Because the process is not elevated, the "runas" start shows an elevation prompt. The prompt
  // takes the queued refusal and the start fails with kCancelled. After that, the box answer is at
  // the front and goes to "Second".
  a.elevated = false;
  machine.Files().PutExecutable(u"C:\\Tools\\tool.exe", 1, 0);
  port::ShellExecution execution;
  execution.verb = u"runas";
  execution.file = u"C:\\Tools\\tool.exe";
  EXPECT_EQ(a.port().programs.ShellExecuteExW(execution).error, winerr::kCancelled);
  EXPECT_EQ(a.port().ui.MessageBoxW(0, u"Second", u"", port::kMbYesNo), port::kIdNo);
  EXPECT_TRUE(machine.User().Unused().empty());

  // The record holds what was shown. The prompt's text is the file to run, and its answer 0 is the
  // refusal. Every entry carries the pid of the process that showed it.
  const std::vector<SimShown>& shown = machine.User().shown;
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0].kind, SimUiKind::kMessageBox);
  EXPECT_EQ(shown[1].kind, SimUiKind::kElevationPrompt);
  EXPECT_EQ(shown[1].text, u"C:\\Tools\\tool.exe");
  EXPECT_EQ(shown[1].answer, 0);
  EXPECT_EQ(shown[2].text, u"Second");
  for (const SimShown& item : shown) EXPECT_EQ(item.pid, a.pid());
}

}  // namespace
}  // namespace qoz::sim
