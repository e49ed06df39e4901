// A folder of the program swapped for a junction to someone else's folder while the uninstall
// runs, at every moment of it: for each port call k of a clean run, the run again with the swap
// made just before call k (a user who may write the folder above it moves the folder aside and
// puts the junction in its place). Whenever the swap falls between a decision to delete and the
// deletion, a deletion by name would follow the junction; deleted through a handle of its own,
// nothing behind the junction is lost, whatever k is.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "base/Text.h"
#include "platform/sim/SimFaults.h"
#include "tests/support/Bed.h"
#include "tests/support/DefinitionBuilder.h"

namespace qoz::testing {
namespace {

constexpr char16_t kData[] = u"C:\\Program Files\\Sample\\Data";
constexpr char16_t kForeign[] = u"C:\\Users\\User\\Documents\\Keep";
constexpr const char16_t* kNames[] = {u"a.txt", u"b.txt", u"c.log", u"notes.doc"};

// The sample program: files of its own in its Data folder, named one by one and by a pattern,
// a user's document beside them; a user's folder elsewhere with files of the same names.
struct RaceMachine {
  RaceMachine() {
    const std::u16string program = Bed::kProgramFolder;
    const std::u16string data = kData;
    bed.InstallFile(program + u"\\sample.exe")
        .InstallFile(data + u"\\a.txt")
        .InstallFile(data + u"\\b.txt")
        .InstallFile(data + u"\\c.log");
    bed.owned.Owns(program);
    auto& disk = bed.machine.Files();
    disk.PutText(data + u"\\notes.doc", "the user's notes, left in the program's folder");
    for (const char16_t* name : kNames)
      disk.PutText(std::u16string(kForeign) + u"\\" + name, "mine");
    bed.Define(DefinitionBuilder()
                   .Info(u"NAME:Sample")
                   .File(program + u"\\sample.exe")
                   .File(data + u"\\a.txt")
                   .File(data + u"\\b.txt")
                   .File(data + u"\\*.log")
                   .File(u"--SETUPCREATEDFOLDERSFLAG--")
                   .File(data));
    // The run makes the definition readable, and keeps the record of lowered shared counts
    // beside it while it lives.
    bed.owned.MayWrite(bed.DefinitionPath())
        .MayWrite(bed.DefinitionPath() + u".released")
        .MayWrite(bed.DefinitionPath() + u".released.tmp");
  }
  // Silent, but asking about the remaining files, and answering Yes and Yes.
  Outcome Run() {
    bed.machine.User()
        .ActOnDialog(sim::SimDialogAction::Click(u"Yes"))
        .ActOnDialog(sim::SimDialogAction::Click(u"Yes"));
    return bed.Run(bed.DefinitionPath() + u" /SILENT /PP /PR");
  }
  Bed bed;
};

TEST(DeletionRace, AFolderSwappedForAJunctionAtAnyMomentLosesNothingBehindIt) {
  RaceMachine clean;
  const std::uint64_t start = clean.bed.machine.Faults().CallCount();
  const Outcome done = clean.Run();
  const std::uint64_t calls = clean.bed.machine.Faults().CallCount() - start;
  ASSERT_EQ(done.exitCode, 0u);
  EXPECT_FALSE(clean.bed.machine.Files().FolderExists(kData)) << done.Changes();
  ASSERT_GT(calls, 50u);

  std::uint64_t swaps = 0;
  for (std::uint64_t k = 1; k <= calls; ++k) {
    RaceMachine raced;
    sim::SimMachine& machine = raced.bed.machine;
    std::optional<sim::SimSnapshot> swapped;
    machine.Faults().ActAtCall(k, [&] {
      if (machine.Files().SwapForJunction(kData, kForeign)) swapped = machine.Snapshot();
    });
    const Outcome run = raced.Run();
    SCOPED_TRACE("swapped before call " + std::to_string(k));
    if (swapped) ++swaps;
    for (const char16_t* name : kNames)
      EXPECT_EQ(machine.Files().Text(std::u16string(kForeign) + u"\\" + name), "mine")
          << ToUtf8(name);
    // The uninstaller itself goes at the restart.
    machine.Restart();
    EXPECT_TRUE(
        raced.bed.owned.NothingElseTouched(swapped ? *swapped : run.before, machine.Snapshot()));
  }
  // The swap was possible through most of the run: whenever nothing in the folder was open.
  EXPECT_GT(swaps, calls / 2);
}

}  // namespace
}  // namespace qoz::testing
