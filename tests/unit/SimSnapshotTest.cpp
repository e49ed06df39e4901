// Snapshots of the simulated machine and their differences.
#include <gtest/gtest.h>

#include "base/Text.h"
#include "platform/sim/SimMachine.h"
#include "platform/sim/SimSnapshot.h"

namespace qoz::sim {
namespace {

TEST(SimSnapshot, DiffNamesEveryKindOfChange) {
  SimMachine machine;
  SimFileSystem& files = machine.Files();
  SimRegistryTree& registry = machine.RegistryTree();
  files.PutText(u"C:\\App\\same.txt", "same");
  files.PutText(u"C:\\App\\content.txt", "old");
  files.PutText(u"C:\\App\\flags.txt", "x");
  files.PutText(u"C:\\App\\gone.txt", "x");
  files.PutExecutable(u"C:\\App\\app.exe", 1, 0);
  files.MakeFolders(u"C:\\App\\Old");
  registry.SetString(u"HKLM\\SOFTWARE\\Vendor", u"Same", u"1");
  registry.SetString(u"HKLM\\SOFTWARE\\Vendor", u"Text", u"old");
  registry.SetString(u"HKLM\\SOFTWARE\\Vendor", u"Gone", u"x");
  registry.SetDword(u"HKLM\\SOFTWARE\\Wow6432Node\\Vendor", u"Kind", 1);
  registry.MakeKey(u"HKLM\\SOFTWARE\\Vendor\\Old");
  files.pendingRenames.push_back({u"C:\\App\\kept.tmp", u""});
  files.pendingRenames.push_back({u"C:\\App\\dropped.tmp", u""});
  const SimSnapshot before = machine.Snapshot();

  files.PutText(u"C:\\App\\content.txt", "newer");
  // 0x1 is kAttributeReadOnly as the diff prints it, and 0x20 is what PutText gave the file.
  files.Find(u"C:\\App\\flags.txt")->attributes = kAttributeReadOnly;
  // PutExecutable(path, 1, 0) set fileVersionMS to 0x00010000. This change makes the major part 2,
  // which prints as 2.0.0.0.
  files.Find(u"C:\\App\\app.exe")->versionResource->fileVersionMS = 0x00020000;
  // Children are keyed by the upper-case name, so the erase must use "GONE.TXT", while the node
  // itself keeps "gone.txt".
  files.Find(u"C:\\App")->children.erase(u"GONE.TXT");
  files.PutText(u"C:\\App\\New\\new.txt", "n");
  files.Find(u"C:\\App")->children.erase(u"OLD");
  registry.SetString(u"HKLM\\SOFTWARE\\Vendor", u"Text", u"new!");
  registry.Find(u"HKLM\\SOFTWARE\\Vendor")->values.erase(u"GONE");
  // Rewriting the DWORD as the string "1" changes the value's type but not its size.
  registry.SetString(u"HKLM\\SOFTWARE\\Wow6432Node\\Vendor", u"Kind", u"1");
  registry.Find(u"HKLM\\SOFTWARE\\Vendor")->subkeys.erase(u"OLD");
  registry.SetString(u"HKU\\" + machine.defaultUserSid + u"\\New", u"", u"v");
  // This drops dropped.tmp and keeps kept.tmp, so only one removal and one addition appear below.
  files.pendingRenames.erase(files.pendingRenames.begin() + 1);
  files.pendingRenames.push_back({u"C:\\App\\a.dll", u"C:\\App\\b.dll"});

  const std::string user = ToUtf8(machine.defaultUserSid);
  // The text lists files first, then keys and values, then pending operations, each in path order
  // with case ignored. Content goes from "old" to "newer", 3 bytes to 5. The registry strings take
  // two bytes per character plus a terminator: (3+1)*2 = 8, (4+1)*2 = 10, and "1" gives (1+1)*2 =
  // 4, the DWORD's size. An empty target prints as "(delete)" and an empty value name as
  // "(default)". Unchanged items, same.txt and Same, give no line.
  EXPECT_EQ(DiffText(Diff(before, machine.Snapshot())),
            "changed file C:\\App\\app.exe (version 1.0.0.0 -> 2.0.0.0)\n"
            "changed file C:\\App\\content.txt (content 3 bytes -> 5 bytes)\n"
            "changed file C:\\App\\flags.txt (attributes 0x20 -> 0x1)\n"
            "removed file C:\\App\\gone.txt\n"
            "added folder C:\\App\\New\n"
            "added file C:\\App\\New\\new.txt\n"
            "removed folder C:\\App\\Old\n"
            "removed value HKLM\\SOFTWARE\\Vendor: Gone\n"
            "changed value HKLM\\SOFTWARE\\Vendor: Text (data 8 bytes -> 10 bytes)\n"
            "removed key HKLM\\SOFTWARE\\Vendor\\Old\n"
            "changed value HKLM\\SOFTWARE\\Wow6432Node\\Vendor: Kind (type 4 -> 1, data 4 bytes "
            "-> 4 bytes)\n"
            "added key HKU\\" +
                user +
                "\\New\n"
                "added value HKU\\" +
                user +
                "\\New: (default)\n"
                "removed pending operation C:\\App\\dropped.tmp (delete)\n"
                "added pending operation C:\\App\\a.dll (-> C:\\App\\b.dll)\n");
}

TEST(SimSnapshot, AnUnchangedMachineHasNoDifferences) {
  SimMachine machine;
  machine.Files().PutText(u"C:\\App\\a.txt", "a");
  machine.RegistryTree().SetDword(u"HKLM\\SOFTWARE\\Vendor", u"N", 1);
  const SimSnapshot before = machine.Snapshot();
  // Content equal to the old content is no change, whatever was written in between.
  machine.Files().PutText(u"C:\\App\\a.txt", "b");
  machine.Files().PutText(u"C:\\App\\a.txt", "a");
  EXPECT_EQ(DiffText(Diff(before, machine.Snapshot())), "");
  EXPECT_FALSE(before.files.empty());
  // Snapshot keys are stored in upper case, so the lookup uses the upper-cased path.
  EXPECT_TRUE(before.keys.contains(u"HKLM\\SOFTWARE\\VENDOR"));
}

}  // namespace
}  // namespace qoz::sim
