// The ownership checker: what an uninstall may and may not leave behind, after a run that
// completed and after one cut short.
#include <gtest/gtest.h>

#include <functional>

#include "platform/sim/SimMachine.h"
#include "tests/support/Ownership.h"

namespace qoz {
namespace {

using sim::SimMachine;

// An installation: its folder and key, beside a neighbour's files and values that share the
// folders and keys around them.
void Install(SimMachine& m) {
  // The owned folder App shares its parent with Shared and Application.txt, so a correct removal
  // must leave those neighbours as they are, and the checker must see any change to them.
  m.Files().PutText(u"C:\\Program Files\\App\\app.exe", "program");
  m.Files().PutText(u"C:\\Program Files\\App\\Data\\a.dat", "data");
  m.Files().PutText(u"C:\\Program Files\\Shared\\common.dll", "shared");
  // This name begins with the letters of the owned folder "app", so ownership has to follow whole
  // path parts; matching on a text prefix would count this file as owned and let its removal pass.
  m.Files().PutText(u"C:\\Program Files\\Application.txt", "not ours: a longer name");
  m.RegistryTree().SetString(u"HKLM\\SOFTWARE\\Vendor\\App", u"Path", u"C:\\Program Files\\App");
  m.RegistryTree().SetString(u"HKLM\\SOFTWARE\\Vendor", u"AppInstalled", u"1");
  m.RegistryTree().SetString(u"HKLM\\SOFTWARE\\Vendor", u"Other", u"keep");
  // The folder exists beforehand so that both the allowed log and the unallowed other.log can be
  // written there without creating a folder.
  m.Files().MakeFolders(u"C:\\Temp");
}

// These paths differ in case from those in Install, yet the completed case passes, so the checker
// compares paths without regard to case. Each call builds a fresh Ownership, so the two checks
// below share no state.
testing::Ownership Owned() {
  return testing::Ownership()
      .Owns(u"c:\\program files\\app")
      .Owns(u"HKLM\\SOFTWARE\\Vendor\\App")
      .OwnsValue(u"HKLM\\SOFTWARE\\Vendor", u"AppInstalled")
      .MayWrite(u"C:\\Temp\\Uninstall.log");
}

// Removes exactly what Owned() names: the folder with its contents, the key and the one value.
// Other and every unowned file stay, which is the outcome of a correct run.
void RemoveAll(SimMachine& m) {
  // The simulated tree keys children by upper-case names; the completed case only passes because
  // erasing "APP" removes the folder "App". A mixed-case key here would erase nothing.
  m.Files().Find(u"C:\\Program Files")->children.erase(u"APP");
  m.RegistryTree().Find(u"HKLM\\SOFTWARE\\Vendor")->subkeys.erase(u"APP");
  m.RegistryTree().Find(u"HKLM\\SOFTWARE\\Vendor")->values.erase(u"APPINSTALLED");
}

TEST(Ownership, WhatEachRunMayLeave) {
  struct Case {
    const char* name;
    std::function<void(SimMachine&)> run;
    bool completed;        // OwnedGone holds
    bool nothingTouched;   // NothingElseTouched holds
    const char* reported;  // a line the failure of OwnedGone names, or of NothingElseTouched
  };
  // Each case runs on a fresh machine. Several cases remove everything owned and then change
  // something else, and they still expect completed to be false. So OwnedGone also fails on any
  // change outside the owned set and names it in its message.
  const Case cases[] = {
      {"everything owned removed, a log written",
       [](SimMachine& m) {
         RemoveAll(m);
         m.Files().PutText(u"C:\\Temp\\Uninstall.log", "done");
       },
       true, true, ""},
      {"nothing done", [](SimMachine&) {}, false, true, "owned, still there: file C:\\Program"},
      {"cut short after the files",
       [](SimMachine& m) { m.Files().Find(u"C:\\Program Files")->children.erase(u"APP"); }, false,
       true, "owned, still there: key HKLM\\SOFTWARE\\Vendor\\App"},
      {"the owned value left",
       [](SimMachine& m) {
         RemoveAll(m);
         m.RegistryTree().SetString(u"HKLM\\SOFTWARE\\Vendor", u"AppInstalled", u"1");
       },
       false, true, "owned, still there: value HKLM\\SOFTWARE\\Vendor: AppInstalled"},
      {"an owned file half-written",
       [](SimMachine& m) { m.Files().PutText(u"C:\\Program Files\\App\\app.exe", "pro"); }, false,
       false, "owned, neither gone nor untouched: changed file C:\\Program Files\\App\\app.exe"},
      {"a neighbour's file with a name that starts like ours removed",
       [](SimMachine& m) {
         RemoveAll(m);
         m.Files().Find(u"C:\\Program Files")->children.erase(u"APPLICATION.TXT");
       },
       false, false, "not owned: removed file C:\\Program Files\\Application.txt"},
      {"a shared file's attributes changed",
       [](SimMachine& m) {
         RemoveAll(m);
         m.Files().Find(u"C:\\Program Files\\Shared\\common.dll")->attributes = 1;
       },
       false, false, "not owned: changed file C:\\Program Files\\Shared\\common.dll"},
      {"a neighbour's value rewritten",
       [](SimMachine& m) {
         RemoveAll(m);
         m.RegistryTree().SetString(u"HKLM\\SOFTWARE\\Vendor", u"Other", u"kept");
       },
       false, false, "not owned: changed value HKLM\\SOFTWARE\\Vendor: Other"},
      {"a new file no one allowed",
       [](SimMachine& m) {
         RemoveAll(m);
         m.Files().PutText(u"C:\\Temp\\other.log", "x");
       },
       false, false, "not owned: added file C:\\Temp\\other.log"},
      {"a neighbour's file scheduled for deletion",
       [](SimMachine& m) {
         RemoveAll(m);
         m.Files().pendingRenames.push_back({u"C:\\Program Files\\Shared\\common.dll", u""});
       },
       false, false, "not owned: added pending operation C:\\Program Files\\Shared\\common.dll"},
      {"an owned file in use, deleted at the restart",
       [](SimMachine& m) {
         // A pending rename to an empty target schedules a deletion at the restart. The file is
         // still there, so OwnedGone fails. Because the file is owned, NothingElseTouched still
         // holds, unlike the same entry for the shared DLL.
         m.Files().pendingRenames.push_back({u"C:\\Program Files\\App\\app.exe", u""});
       },
       false, true, "owned, still there: file C:\\Program Files\\App\\app.exe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SimMachine machine;
    Install(machine);
    // The snapshot taken after Install is the baseline, so the installation itself never counts as
    // a change.
    const sim::SimSnapshot before = machine.Snapshot();
    c.run(machine);
    const sim::SimSnapshot after = machine.Snapshot();
    const ::testing::AssertionResult completed = Owned().OwnedGone(before, after);
    const ::testing::AssertionResult untouched = Owned().NothingElseTouched(before, after);
    EXPECT_EQ(static_cast<bool>(completed), c.completed) << completed.message();
    EXPECT_EQ(static_cast<bool>(untouched), c.nothingTouched) << untouched.message();
    // The expected line is looked for only when OwnedGone fails, and only in its message. For the
    // half-written app.exe that line reads "neither gone nor untouched", and the same change also
    // makes NothingElseTouched fail.
    if (!c.completed) {
      EXPECT_NE(std::string(completed.message()).find(c.reported), std::string::npos)
          << completed.message();
    }
  }
}

}  // namespace
}  // namespace qoz
