// The four registry passes under every fault they can meet: for each port call k of a clean
// run, the run again with call k failing, and again with the process killed at call k. Whatever
// the fault, the passes touch nothing the installation did not own, and leave nothing half
// done that was not theirs to write.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/RunContext.h"
#include "platform/sim/SimMachine.h"
#include "platform/sim/SimProcess.h"
#include "registry/RegistryInstructions.h"
#include "tests/support/Ownership.h"

namespace qoz {
namespace {

using sim::SimCall;
using sim::SimFaults;
using sim::SimMachine;

constexpr char16_t kVendor[] = u"HKLM\\SOFTWARE\\Vendor";
constexpr char16_t kEntry[] = u"HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\App";

KeyInstruction Key(std::u16string path) {
  KeyInstruction key;
  key.KeyPath = std::move(path);
  return key;
}

// A 64-bit installation of App on 64-bit Windows, among a neighbour's keys and values: a
// same-named key in the 32-bit view, a key whose name starts like App's, values beside App's
// own in the vendor's key and in the user's.
void Install(SimMachine& machine) {
  sim::SimRegistryTree& tree = machine.RegistryTree();
  const std::u16string vendor = kVendor;
  tree.SetString(vendor + u"\\App", u"InstallDir", u"C:\\Program Files\\App");
  tree.SetDword(vendor + u"\\App", u"Version", 3);
  tree.SetString(vendor + u"\\App\\Settings", u"Theme", u"dark");
  tree.SetString(vendor, u"AppPath", u"C:\\Program Files\\App");
  tree.SetString(vendor, u"Other", u"not App's");
  tree.SetString(vendor, u"State", u"installed");
  tree.SetString(vendor + u"\\Application", u"Owner", u"another program");
  tree.SetString(u"HKLM\\SOFTWARE\\Wow6432Node\\Vendor\\App", u"InstallDir", u"C:\\Other");
  tree.SetString(kEntry, u"DisplayName", u"App");
  tree.SetString(u"HKU\\" + machine.defaultUserSid + u"\\Software\\Vendor", u"Keep", u"x");
}

// The definition that undoes it: restore the user's key, mark the state, delete App's value in
// the shared key, then App's keys and its entry in the list of installed programs.
void Define(UninstallDefinition& definition) {
  definition.Bitness64Mode = 1;
  KeyInstruction restored = Key(u"HKEY_CURRENT_USER\\Software\\Vendor\\Restored");
  definition.CreateKeyInstructions = {restored};
  ValueSetting state;
  state.KeyPath = u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor";
  state.ValueName = u"State";
  state.ValueData = u"removed";
  state.ValueType = u"STRING";
  state.IfCondition = u"install";
  definition.SetValueInstructions = {state};
  ValueDeletion appPath;
  appPath.KeyPath = u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor";
  appPath.ValueName = u"AppPath";
  definition.DeleteValueInstructions = {appPath};
  definition.DeleteKeyInstructions = {
      Key(u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor\\App"),
      Key(u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor\\App\\Settings"),
      Key(u"HKEY_LOCAL_MACHINE\\SOFTWARE\\MICROSOFT\\WINDOWS\\CURRENTVERSION\\UNINSTALL\\App")};
}

testing::Ownership Owned(const SimMachine& machine) {
  return testing::Ownership()
      .Owns(std::u16string(kVendor) + u"\\App")
      .Owns(kEntry)
      .OwnsValue(kVendor, u"AppPath")
      .MayWriteValue(kVendor, u"State")
      .MayWrite(u"HKU\\" + machine.defaultUserSid + u"\\Software\\Vendor\\Restored");
}

// A machine with the installation, the passes run in a process of qozun on it, and the
// snapshot taken before they ran.
struct InstalledMachine {
  InstalledMachine() {
    Install(machine);
    before = machine.Snapshot();
  }
  std::optional<std::uint32_t> Passes() {
    sim::SimProcess& process = machine.CreateProcess(u"C:\\Temp\\qozun.exe", u"qozun.exe");
    return process.Run([](Port& port) {
      RunContext run(port);
      Define(run.definition);
      ProcessCreateKeys(run);
      ProcessSetKeyValues(run);
      ProcessDeleteValues(run);
      ProcessDeleteKeys(run);
    });
  }
  SimMachine machine;
  sim::SimSnapshot before;
};

TEST(RegistryFaultSweep, NoFaultLeavesHarmBehind) {
  InstalledMachine clean;
  const std::uint64_t start = clean.machine.Faults().CallCount();
  EXPECT_EQ(clean.Passes(), std::nullopt);
  const std::uint64_t calls = clean.machine.Faults().CallCount() - start;
  EXPECT_TRUE(Owned(clean.machine).OwnedGone(clean.before, clean.machine.Snapshot()));
  ASSERT_GT(calls, 0u);

  std::set<std::string> callsHit;
  for (const bool kill : {false, true}) {
    for (std::uint64_t k = 1; k <= calls; ++k) {
      InstalledMachine faulty;
      SimFaults& faults = faulty.machine.Faults();
      const std::uint64_t armedAt = faults.CallCount();
      kill ? faults.KillAtCall(k) : faults.FailNthCall(k);
      const auto exitCode = faulty.Passes();
      SCOPED_TRACE((kill ? "killed at call " : "failed call ") + std::to_string(k) + ": " +
                   faults.Report());
      ASSERT_EQ(faults.Injected().size(), 1u);
      EXPECT_EQ(faults.Injected().front().callNumber, armedAt + k);
      EXPECT_EQ(exitCode, kill ? std::optional(SimFaults::kKilledExitCode) : std::nullopt);
      EXPECT_TRUE(
          Owned(faulty.machine).NothingElseTouched(faulty.before, faulty.machine.Snapshot()));
      callsHit.insert(std::string(sim::SimCallName(faults.Injected().front().call)));
    }
  }
  // The sweep reached every pass.
  for (const char* call : {"RegCreateKeyExW", "RegQueryValueExW", "RegSetValueExW",
                           "RegDeleteValueW", "RegDeleteKeyW"})
    EXPECT_TRUE(callsHit.contains(call)) << call;
}

}  // namespace
}  // namespace qoz
