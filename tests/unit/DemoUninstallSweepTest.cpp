// The demo program's whole uninstall under every fault it can meet (tests/support/
// DemoInstallation.h: the demo's sample with two patches). For each port call k of a clean run
// (the copying run, the working copy and the patches' uninstalls it runs), the run again with
// call k failing, and again with the process that makes call k killed there; then, as the user
// would, a second uninstall without faults of what is left, and the restarts that finish it.
// Whatever the fault:
// - nothing outside the installation is lost or changed, after the first run and after the
//   second: the user's files, the kept notes, the other program's shared DLL and its count,
//   every other file and key;
// - every file the uninstalls rewrite is its old or its new text, whole: the program's
//   definition (each patch takes its run line out), the patch list, the list of in-use system
//   files for the after-restart helper;
// - the second uninstall finishes the job: the machine ends as the clean run leaves it, but
//   that a shared count may stay one too high (never lower: no count is lowered twice). That
//   needs the definition; once the first run has deleted it (the installed-file step does), no
//   uninstall can run again, and what the later steps would have done stays undone, but only
//   on the installation's own items and on what the uninstall may write.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/Text.h"
#include "platform/sim/SimFaults.h"
#include "platform/sim/SimSnapshot.h"
#include "tests/support/DemoInstallation.h"

namespace qoz {
namespace {

using sim::SimDifference;
using sim::SimFaults;
using sim::SimSnapshot;
using testing::DemoInstallation;

constexpr char16_t kTempCopies[] = u"C:\\Users\\User\\AppData\\Local\\Temp\\qozun-";
constexpr char16_t kTempInUseRoot[] =
    u"C:\\Users\\User\\AppData\\Local\\Temp\\QOZ Setup Installer Platform\\InUseProcessing";
constexpr char kInUseEntry[] = "qozun\r\nC:\\Windows\\System32\\qozdemo-sys.dll<64BIT>\r\n";

// What a run cut short between recording that it lowers a shared count and lowering it leaves
// after the rerun: the count one too high (the rerun does not lower a recorded count again),
// and, for the count of 1, the file with it. The file stays for its other users; it is never
// taken from them.
constexpr char kSharedCountOneTooHigh[] =
    "changed value HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs: "
    "C:\\Program Files\\Common Files\\QOZ Demo\\shared_kept.dll (data 4 bytes -> 4 bytes)\n";
constexpr char kSharedDllKept[] =
    "added file C:\\Program Files\\Common Files\\QOZ Demo\\shared.dll\n"
    "added value HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs: "
    "C:\\Program Files\\Common Files\\QOZ Demo\\shared.dll\n";

// The machine once the restarts after an uninstall have done their work: the first carries out
// the pending operations and starts the after-restart helper, the second carries out what the
// helper left for it.
SimSnapshot Settled(DemoInstallation& demo) {
  demo.machine.Restart();
  demo.machine.Restart();
  return demo.machine.Snapshot();
}

// The differences between two settled machines, but for the working copies: each run makes
// its copy in a folder of a random name, which stays while in-use processing may need it.
std::string JobDifferences(const SimSnapshot& expected, const SimSnapshot& actual) {
  std::vector<SimDifference> differences;
  for (SimDifference& difference : sim::Diff(expected, actual))
    if (!StartsWith(UpperCase(difference.path), UpperCase(kTempCopies)))
      differences.push_back(std::move(difference));
  return sim::DiffText(differences);
}

// `after`, but for the attributes of the installation's files in the program folder that are
// otherwise as they were: a run clears a file's attributes before it deletes it, so a run cut
// short between the two leaves the file as it was but for them.
SimSnapshot WithoutClearedAttributes(const SimSnapshot& before, SimSnapshot after) {
  const std::u16string folder = UpperCase(DemoInstallation::kFolder) + u"\\";
  for (auto& [key, file] : after.files) {
    const auto old = before.files.find(key);
    if (old == before.files.end() || !StartsWith(key, folder) || file.isFolder ||
        key == UpperCase(DemoInstallation::kUserNotes) ||
        key == UpperCase(DemoInstallation::kNotes) || file.content != old->second.content)
      continue;
    file.attributes = old->second.attributes;
  }
  return after;
}

std::optional<std::string> Text(DemoInstallation& demo, const std::u16string& path) {
  if (!demo.machine.Files().FileExists(path)) return std::nullopt;
  return demo.machine.Files().Text(path);
}

// The file is gone or holds one of the texts, whole.
::testing::AssertionResult GoneOrOneOf(DemoInstallation& demo, const std::u16string& path,
                                       const std::vector<std::string>& texts) {
  const std::optional<std::string> text = Text(demo, path);
  if (!text) return ::testing::AssertionSuccess();
  for (const std::string& whole : texts)
    if (*text == whole) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << ToUtf8(path) << " holds:\n" << *text;
}

// Every list of in-use system files on the machine names the folder it was made under, the
// uninstaller, and the system file that waits for the restart: whole.
::testing::AssertionResult InUseListsWhole(DemoInstallation& demo) {
  std::string broken;
  for (const std::u16string& root :
       {std::u16string(DemoInstallation::kInUseRoot), std::u16string(kTempInUseRoot)}) {
    for (int number = 1; number <= 4; ++number) {
      const std::u16string list =
          root + u"\\" + FromUtf8(std::to_string(number)) + u"\\QOZregisf.dat";
      const std::optional<std::string> text = Text(demo, list);
      if (!text) continue;
      const std::string base = ToUtf8(root.substr(0, root.find(u"\\QOZ Setup")));
      if (*text != base + "\r\n" + kInUseEntry) broken += ToUtf8(list) + " holds:\n" + *text;
    }
  }
  if (broken.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << broken;
}

TEST(DemoUninstallSweep, NoFaultOrKillLosesAnythingAndARerunFinishesTheJob) {
  // The clean run: the whole installation goes but what the user and other programs keep.
  DemoInstallation clean;
  sim::SimFileSystem& cleanDisk = clean.machine.Files();
  const std::uint64_t start = clean.machine.Faults().CallCount();
  EXPECT_EQ(clean.Uninstall(), 0u);
  const std::uint64_t calls = clean.machine.Faults().CallCount() - start;
  EXPECT_TRUE(InUseListsWhole(clean));
  EXPECT_TRUE(
      cleanDisk.FileExists(std::u16string(DemoInstallation::kInUseRoot) + u"\\1\\QOZregisf.dat"));
  // What waits for the restart: the DLL a program outside keeps loaded, the backup of the
  // system file in use, which replaces it then.
  const std::u16string heldLibrary =
      std::u16string(DemoInstallation::kFolder) + u"\\demo_library.dll";
  const std::u16string backups = std::u16string(DemoInstallation::kFolder) + u"\\SystemFileBackups";
  EXPECT_TRUE(cleanDisk.FileExists(heldLibrary));
  EXPECT_TRUE(cleanDisk.FolderExists(backups));
  const SimSnapshot done = Settled(clean);
  EXPECT_FALSE(cleanDisk.FileExists(heldLibrary));
  EXPECT_FALSE(cleanDisk.FolderExists(backups));
  EXPECT_EQ(cleanDisk.Text(DemoInstallation::kSystemFile), "MZ old");
  EXPECT_EQ(clean.machine.RegistryTree().ValueText(u"HKLM\\SOFTWARE\\QOZ Demo Shared", u"Theme"),
            u"Classic");
  EXPECT_TRUE(clean.owned.OwnedGone(clean.installed, done));
  EXPECT_EQ(cleanDisk.Text(DemoInstallation::kNotes), "The user keeps this file.\r\n");
  EXPECT_TRUE(cleanDisk.FileExists(DemoInstallation::kUserNotes));
  EXPECT_TRUE(cleanDisk.FileExists(DemoInstallation::kSharedKept));
  EXPECT_EQ(clean.machine.RegistryTree().ValueText(DemoInstallation::kSharedCounts,
                                                   DemoInstallation::kSharedKept),
            u"1");
  EXPECT_EQ(cleanDisk.Text(DemoInstallation::kSharedCfg), "The settings before QOZ Demo App\r\n");
  EXPECT_FALSE(cleanDisk.FileExists(DemoInstallation::kDefinition));
  EXPECT_FALSE(cleanDisk.FileExists(DemoInstallation::kPatchList));
  ASSERT_GT(calls, 1000u);

  const std::vector<std::string> definitions = {
      DemoInstallation::Definition(true, true), DemoInstallation::Definition(true, false),
      DemoInstallation::Definition(false, true), DemoInstallation::Definition(false, false)};
  const std::vector<std::string> patchLists = {DemoInstallation::PatchList(true, true),
                                               DemoInstallation::PatchList(true, false),
                                               DemoInstallation::PatchList(false, true)};
  std::set<std::string> callsHit;
  for (const bool kill : {false, true}) {
    for (std::uint64_t k = 1; k <= calls; ++k) {
      DemoInstallation faulty;
      SimFaults& faults = faulty.machine.Faults();
      kill ? faults.KillAtCall(k) : faults.FailNthCall(k);
      (void)faulty.Uninstall();
      SCOPED_TRACE((kill ? "killed at call " : "failed call ") + std::to_string(k) + ": " +
                   faults.Report());
      ASSERT_EQ(faults.Injected().size(), 1u);
      callsHit.insert(std::string(sim::SimCallName(faults.Injected().front().call)));

      // Nothing foreign lost; the rewritten files old or new, whole.
      const SimSnapshot first = faulty.machine.Snapshot();
      EXPECT_TRUE(faulty.owned.NothingElseTouched(
          faulty.installed, WithoutClearedAttributes(faulty.installed, first)));
      const auto count = faulty.machine.RegistryTree().ValueText(DemoInstallation::kSharedCounts,
                                                                 DemoInstallation::kSharedKept);
      EXPECT_TRUE(count == u"2" || count == u"1") << (count ? ToUtf8(*count) : "(no count)");
      EXPECT_TRUE(GoneOrOneOf(faulty, DemoInstallation::kDefinition, definitions));
      EXPECT_TRUE(GoneOrOneOf(faulty, DemoInstallation::kPatchList, patchLists));
      EXPECT_TRUE(InUseListsWhole(faulty));

      // The user uninstalls again what is left, and restarts.
      const bool definitionLeft = faulty.machine.Files().FileExists(DemoInstallation::kDefinition);
      faults.ClearAll();
      (void)faulty.Uninstall();
      const SimSnapshot end = Settled(faulty);
      EXPECT_TRUE(faulty.owned.NothingElseTouched(faulty.installed,
                                                  WithoutClearedAttributes(faulty.installed, end)));
      EXPECT_TRUE(InUseListsWhole(faulty));
      const auto countAtEnd = faulty.machine.RegistryTree().ValueText(
          DemoInstallation::kSharedCounts, DemoInstallation::kSharedKept);
      EXPECT_TRUE(countAtEnd == u"2" || countAtEnd == u"1");
      EXPECT_TRUE(faulty.machine.Files().FileExists(DemoInstallation::kSharedKept));
      if (definitionLeft) {
        const std::string left = JobDifferences(done, end);
        EXPECT_TRUE(left.empty() || left == kSharedCountOneTooHigh || left == kSharedDllKept)
            << left;
      }
    }
  }
  // The sweep reached every kind of work the uninstall does.
  for (const char* call : {"CreateProcessW", "ShellExecuteExW", "RegDeleteKeyW", "RegSetValueExW",
                           "CreateFileW", "GetFinalPathNameByHandleW", "SetFileInformationByHandle",
                           "MoveFileExW", "WriteFile", "ReadFile", "FindFirstFileW"})
    EXPECT_TRUE(callsHit.contains(call)) << call;
}

}  // namespace
}  // namespace qoz
