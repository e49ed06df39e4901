// The backed-up files restore on the simulated machine: the overwritten files put back from an
// index in any encoding, targets in use left to the restart, a copy that fails half-way; the
// system files restored under the redirection of their bitness or thrown away, as the user, the
// automatic run and "/NS" decide, with the question dialog SysBackupFiles; and a sweep of every
// fault a restore can meet. Each looks at the machine's differences.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "base/Text.h"
#include "core/FileRedirection.h"
#include "core/OwnProgram.h"
#include "core/RunContext.h"
#include "core/SystemFolders.h"
#include "files/CopyIntoPlace.h"
#include "files/InstallationTime.h"
#include "platform/sim/SimFaults.h"
#include "steps/OverwrittenFiles.h"
#include "steps/SystemFileBackups.h"
#include "tests/support/DefinitionBuilder.h"
#include "tests/support/LanguageRun.h"
#include "tests/support/Ownership.h"
#include "ui/FormControl.h"

namespace qoz::testing {
namespace {

using sim::SimDialogAction;

constexpr char16_t kProgram[] = u"C:\\Program Files\\Sample";
constexpr char16_t kOverwriteParent[] = u"C:\\Program Files\\Sample\\OverwriteFileBackups";
constexpr char16_t kSystemParent[] = u"C:\\Program Files\\Sample\\SystemFileBackups";
constexpr char16_t kSystemFolder1[] = u"C:\\Program Files\\Sample\\SystemFileBackups\\1";
constexpr char16_t kRegsvr32[] = u"C:\\Windows\\System32\\regsvr32.exe";

std::vector<std::uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

// The machine with a qozun process that has loaded English and stands where the sequence has
// reached the restore: the program folder known, the Windows folders found.
struct BackupsBed : LanguageRun {
  static constexpr char kInstalled[] = "installed";
  explicit BackupsBed(sim::WindowsRelease release = sim::WindowsRelease::k10)
      : LanguageRun(release) {
    EXPECT_FALSE(Load(u"ENGLISH").has_value());
    machine.consoleUserSid = machine.defaultUserSid;
    GetOwnPathAndVersion(run.port.system, run.own);
    FindSystemFolders(run);
    run.accounts.CurrentUserAccount = u"PC\\User";
    run.question.ActualCurDir = kProgram;
    run.definition.ProgramName = u"Sample";
    run.files.LongPathMode = true;
    owned.Owns(kOverwriteParent).Owns(kSystemParent);
  }

  // The index of a backup folder, and the folder.
  void PutIndex(const std::u16string& folder, const std::vector<std::u16string>& lines,
                TextFileEncoding encoding = TextFileEncoding::kAnsi) {
    disk().MakeFolders(folder);
    disk().PutFile(folder + u"\\ovindex.dat", EncodeTextLines(lines, encoding));
  }
  // A file the installation replaced: its old copy in the backup folder, and the installed one
  // in its place, which the restore may change.
  void PutReplaced(const std::u16string& copy, const std::u16string& target) {
    disk().PutText(copy, OldText(copy));
    disk().PutText(target, kInstalled);
    owned.MayWrite(target).MayWrite(WaitingNameBeside(target));
  }
  // What the old file kept as `copy` holds.
  static std::string OldText(const std::u16string& copy) { return "old " + ToUtf8(copy); }
  std::optional<std::string> Text(const std::u16string& path) {
    if (!disk().FileExists(path)) return std::nullopt;
    return disk().Text(path);
  }
  // An operation pending at the restart, the source by its long path.
  bool Pending(const std::u16string& source, const std::u16string& target) {
    const sim::SimSnapshot now = machine.Snapshot();
    for (std::size_t i = 0; i < now.pendingRenames.size(); ++i)
      if (EqualsIgnoringCase(now.pendingSources[i], source) &&
          EqualsIgnoringCase(now.pendingRenames[i].target, target))
        return true;
    return false;
  }
  std::optional<std::uint32_t> Step(void (*step)(RunContext&)) {
    return Do([&] { step(run); });
  }
  // The installation ends: the installer writes the definition file, whose time the run reads
  // as the uninstall sequence does. Then `later` milliseconds pass.
  void FinishInstallation(std::uint64_t later = 0) {
    run.question.UninstallSettingsFile = std::u16string(kProgram) + u"\\qozun.dat";
    disk().PutText(run.question.UninstallSettingsFile, "[definition]");
    owned.Owns(run.question.UninstallSettingsFile);
    FindInstallationFinished(run);
    machine.Advance(later);
  }

  Ownership owned;
};

// --- Overwritten files ---

// Every encoding the index may come in is read alike: each line with "<TO>" in any case puts its
// copy back with its name and target as they stand; a line without it is passed over. The
// folders go, and stay listed for the restart so that they are never offered as remaining.
TEST(OverwrittenFilesRestore, AnIndexInAnyEncodingPutsEveryCopyBack) {
  const std::u16string folder = kOverwriteParent;
  const TextFileEncoding encodings[] = {TextFileEncoding::kAnsi, TextFileEncoding::kUtf8,
                                        TextFileEncoding::kUtf8Bom, TextFileEncoding::kUtf16LeBom,
                                        TextFileEncoding::kUtf16BeBom};
  for (const TextFileEncoding encoding : encodings) {
    SCOPED_TRACE(static_cast<int>(encoding));
    BackupsBed bed;
    bed.PutReplaced(folder + u"\\a.ini", u"C:\\Data\\a.ini");
    bed.PutReplaced(folder + u"\\Grüße.txt", u"C:\\Data\\Grüße.txt");
    bed.disk().PutText(u"C:\\Data\\c.ini", "installed");
    bed.PutIndex(folder,
                 {u"a.ini<TO>C:\\Data\\a.ini", u"", u"c.ini to C:\\Data\\c.ini",
                  u"Grüße.txt<to>C:\\Data\\Grüße.txt"},
                 encoding);
    const sim::SimSnapshot before = bed.machine.Snapshot();
    EXPECT_EQ(bed.Step(RestoreOverwrittenFiles), std::nullopt);

    EXPECT_EQ(bed.Text(u"C:\\Data\\a.ini"), "old " + ToUtf8(folder) + "\\a.ini");
    EXPECT_EQ(bed.Text(u"C:\\Data\\Grüße.txt"), "old " + ToUtf8(folder) + "\\Grüße.txt");
    EXPECT_EQ(bed.Text(u"C:\\Data\\c.ini"), "installed");
    EXPECT_TRUE(bed.owned.OwnedGone(before, bed.machine.Snapshot()));
    EXPECT_EQ(bed.run.PendingAtRebootList,
              (std::vector<std::u16string>{folder + u"\\ovindex.dat", folder, folder}));
    EXPECT_EQ(bed.run.RebootState, 0);
    EXPECT_TRUE(bed.disk().pendingRenames.empty());
  }
}

// A numbered backup folder goes; its parent holds another one and waits for the restart. A line
// whose copy is missing leaves its target alone.
TEST(OverwrittenFilesRestore, NumberedFolderAndAMissingCopy) {
  BackupsBed bed;
  const std::u16string folder = std::u16string(kOverwriteParent) + u"\\2";
  const std::u16string other = std::u16string(kOverwriteParent) + u"\\1\\kept.ini";
  bed.run.definition.OverwriteBackupFolderNumber = 2;
  bed.PutReplaced(folder + u"\\a.ini", u"C:\\Data\\a.ini");
  bed.disk().PutText(u"C:\\Data\\b.ini", "installed");
  bed.disk().PutText(other, "another installation's");
  bed.PutIndex(folder, {u"b.ini<TO>C:\\Data\\b.ini", u"a.ini<TO>C:\\Data\\a.ini"});
  const sim::SimSnapshot before = bed.machine.Snapshot();
  EXPECT_EQ(bed.Step(RestoreOverwrittenFiles), std::nullopt);

  EXPECT_EQ(bed.Text(u"C:\\Data\\a.ini"), "old " + ToUtf8(folder) + "\\a.ini");
  EXPECT_EQ(bed.Text(u"C:\\Data\\b.ini"), "installed");
  EXPECT_EQ(bed.Text(other), "another installation's");
  EXPECT_FALSE(bed.disk().FolderExists(folder));
  EXPECT_TRUE(bed.Pending(kOverwriteParent, u""));
  EXPECT_EQ(bed.run.RebootState, 0);
  EXPECT_EQ(sim::DiffText(sim::Diff(before, bed.machine.Snapshot())),
            "changed file C:\\Data\\a.ini (content 9 bytes -> 56 bytes)\n"
            "removed folder C:\\Program Files\\Sample\\OverwriteFileBackups\\2\n"
            "removed file C:\\Program Files\\Sample\\OverwriteFileBackups\\2\\a.ini\n"
            "removed file C:\\Program Files\\Sample\\OverwriteFileBackups\\2\\ovindex.dat\n"
            "added pending operation C:\\Program Files\\Sample\\OverwriteFileBackups (delete)\n");
}

// Without the folder or without its index nothing is touched and nothing is listed.
TEST(OverwrittenFilesRestore, NothingWithoutTheFolderAndItsIndex) {
  for (const bool folderThere : {false, true}) {
    BackupsBed bed;
    if (folderThere) bed.PutReplaced(std::u16string(kOverwriteParent) + u"\\a.ini", u"C:\\a.ini");
    const sim::SimSnapshot before = bed.machine.Snapshot();
    EXPECT_EQ(bed.Step(RestoreOverwrittenFiles), std::nullopt);
    EXPECT_EQ(sim::DiffText(sim::Diff(before, bed.machine.Snapshot())), "");
    EXPECT_TRUE(bed.run.PendingAtRebootList.empty());
  }
}

// A target that a program has loaded, or has open without sharing, gets its copy at the restart;
// the copy and the folder stay until then. The restart finishes the work.
TEST(OverwrittenFilesRestore, ATargetInUseGetsItsCopyAtTheRestart) {
  for (const bool loaded : {true, false}) {
    SCOPED_TRACE(loaded ? "loaded" : "open");
    BackupsBed bed;
    const std::u16string folder = kOverwriteParent;
    const std::u16string copy = folder + u"\\engine.dll";
    const std::u16string target = u"C:\\Program Files\\Other\\engine.dll";
    bed.PutReplaced(copy, target);
    bed.PutIndex(folder, {u"engine.dll<TO>" + target});
    std::shared_ptr<sim::SimOpenFile> open;
    if (loaded)
      bed.machine.CreateProcess(u"C:\\Program Files\\Other\\other.exe", u"other.exe")
          .modules.push_back(target);
    else
      open = bed.disk().Occupy(target, port::kGenericRead, 0);
    EXPECT_EQ(bed.Step(RestoreOverwrittenFiles), std::nullopt);

    EXPECT_EQ(bed.Text(target), "installed");
    EXPECT_FALSE(bed.disk().FileExists(WaitingNameBeside(target)));
    EXPECT_TRUE(bed.disk().FileExists(copy));
    EXPECT_TRUE(bed.Pending(copy, target));
    EXPECT_TRUE(bed.Pending(folder + u"\\ovindex.dat", u""));
    EXPECT_TRUE(bed.Pending(folder, u""));
    EXPECT_EQ(bed.run.RebootState, 1);
    EXPECT_EQ(bed.run.PendingAtRebootList,
              (std::vector<std::u16string>{copy, folder + u"\\ovindex.dat", folder, folder}));

    open.reset();
    bed.process.Terminate(0);
    bed.machine.Restart();
    EXPECT_EQ(bed.Text(target), "old " + ToUtf8(copy));
    EXPECT_FALSE(bed.disk().FolderExists(folder));
  }
}

// A copy that fails half-way never costs the installed file: it is still there, whole, and so is
// the copy. A write that fails (a full disk) counts as the target being busy and waits for the
// restart; a rename refused for another reason leaves the copy for the next try, which works.
TEST(OverwrittenFilesRestore, ACopyThatFailsHalfWayLosesNothing) {
  const std::u16string folder = kOverwriteParent;
  const std::u16string copy = folder + u"\\a.ini";
  const std::u16string target = u"C:\\Data\\a.ini";
  {
    BackupsBed bed;
    bed.PutReplaced(copy, target);
    bed.PutIndex(folder, {u"a.ini<TO>" + target});
    bed.machine.Faults().Fail(sim::SimCall::CopyFileW, 112);  // the disk is full
    bed.machine.Faults().Fail(sim::SimCall::WriteFile, 112);
    EXPECT_EQ(bed.Step(RestoreOverwrittenFiles), std::nullopt);
    EXPECT_EQ(bed.Text(target), "installed");
    EXPECT_EQ(bed.Text(copy), "old " + ToUtf8(copy));
    EXPECT_FALSE(bed.disk().FileExists(WaitingNameBeside(target)));
    EXPECT_TRUE(bed.Pending(copy, target));
    EXPECT_EQ(bed.run.RebootState, 1);
  }
  {
    BackupsBed bed;
    bed.PutReplaced(copy, target);
    bed.PutIndex(folder, {u"a.ini<TO>" + target});
    bed.machine.Faults().Fail(sim::SimCall::MoveFileExW, winerr::kGenFailure);
    EXPECT_EQ(bed.Step(RestoreOverwrittenFiles), std::nullopt);
    EXPECT_EQ(bed.Text(target), "installed");
    EXPECT_EQ(bed.Text(copy), "old " + ToUtf8(copy));
    EXPECT_FALSE(bed.disk().FileExists(WaitingNameBeside(target)));
    EXPECT_FALSE(bed.Pending(copy, target));
    EXPECT_EQ(bed.run.RebootState, 0);

    EXPECT_EQ(bed.Step(RestoreOverwrittenFiles), std::nullopt);
    EXPECT_EQ(bed.Text(target), "old " + ToUtf8(copy));
    EXPECT_FALSE(bed.disk().FolderExists(folder));
  }
}

// A line whose copy name is not one plain file name in the backup folder is passed over: as
// written it would copy another file (the user's) over the target and then delete it. The good
// line of the same index is restored.
TEST(OverwrittenFilesRestore, ACopyNameThatIsNotOneFileNameIsPassedOver) {
  BackupsBed bed;
  const std::u16string folder = kOverwriteParent;
  bed.disk().PutText(u"C:\\Data\\user.txt", "the user's");
  bed.disk().PutText(folder + u"\\sub\\a.ini", "old sub");
  bed.PutReplaced(folder + u"\\good.ini", u"C:\\Data\\good.ini");
  const std::vector<std::u16string> bad = {u"..\\..\\..\\Data\\user.txt",
                                           u"sub\\a.ini",
                                           u"sub/a.ini",
                                           u"C:\\Data\\user.txt",
                                           u"good.ini:stream",
                                           u"*.ini",
                                           u"good.in?",
                                           u"..",
                                           u".",
                                           u""};
  std::vector<std::u16string> lines;
  for (std::size_t i = 0; i < bad.size(); ++i) {
    const std::u16string target = u"C:\\Data\\t" + FromUtf8(std::to_string(i)) + u".ini";
    bed.disk().PutText(target, "installed");
    lines.push_back(bad[i] + u"<TO>" + target);
  }
  lines.push_back(u"good.ini<TO>C:\\Data\\good.ini");
  bed.PutIndex(folder, lines);
  const sim::SimSnapshot before = bed.machine.Snapshot();
  EXPECT_EQ(bed.Step(RestoreOverwrittenFiles), std::nullopt);

  EXPECT_EQ(bed.Text(u"C:\\Data\\good.ini"), "old " + ToUtf8(folder) + "\\good.ini");
  EXPECT_EQ(bed.Text(u"C:\\Data\\user.txt"), "the user's");
  EXPECT_EQ(bed.Text(folder + u"\\sub\\a.ini"), "old sub");
  for (std::size_t i = 0; i < bad.size(); ++i)
    EXPECT_EQ(bed.Text(u"C:\\Data\\t" + FromUtf8(std::to_string(i)) + u".ini"), "installed")
        << ToUtf8(bad[i]);
  EXPECT_TRUE(bed.owned.NothingElseTouched(before, bed.machine.Snapshot()));
}

// A target written after the installation finished is the user's newer work: it stays as it
// is, and its copy stays in the backup folder with the index, for nothing is lost and nothing
// can be done at a restart. The definition's time marks the end of the installation; a target
// written within the file systems' two seconds of it counts as the installer's. Without the
// definition's time, nothing says a target changed since.
TEST(OverwrittenFilesRestore, ATargetWrittenAfterTheInstallationStaysAndSoDoesItsCopy) {
  struct Case {
    const char* what;
    std::uint64_t laterMs;
    bool timeKnown;
    bool restored;
  };
  const Case cases[] = {
      {"written with the definition", 0, true, true},
      {"a second later", 1000, true, true},
      {"three seconds later", 3000, true, false},
      {"a day later", 86'400'000, true, false},
      {"a day later, the definition's time unknown", 86'400'000, false, true},
  };
  const std::u16string folder = kOverwriteParent;
  const std::u16string copy = folder + u"\\a.ini";
  const std::u16string target = u"C:\\Data\\a.ini";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BackupsBed bed;
    bed.PutReplaced(copy, target);
    bed.PutIndex(folder, {u"a.ini<TO>" + target});
    bed.FinishInstallation(c.laterMs);
    if (!c.timeKnown) bed.run.InstallationFinished = 0;
    bed.disk().PutText(target, "the user's newer");
    const sim::SimSnapshot before = bed.machine.Snapshot();
    EXPECT_EQ(bed.Step(RestoreOverwrittenFiles), std::nullopt);

    EXPECT_EQ(bed.Text(target), c.restored ? BackupsBed::OldText(copy) : "the user's newer");
    EXPECT_EQ(bed.disk().FileExists(copy), !c.restored);
    EXPECT_EQ(bed.disk().FileExists(folder + u"\\ovindex.dat"), !c.restored);
    EXPECT_EQ(bed.run.RebootState, 0);
    EXPECT_TRUE(bed.disk().pendingRenames.empty());
    EXPECT_EQ(bed.run.PendingAtRebootList,
              (std::vector<std::u16string>{folder + u"\\ovindex.dat", folder, folder}));
    if (!c.restored) {
      EXPECT_EQ(sim::DiffText(sim::Diff(before, bed.machine.Snapshot())),
                "changed file C:\\Program Files\\Sample\\OverwriteFileBackups\\ovindex.dat "
                "(attributes 0x20 -> 0x0)\n");
    }
  }
}

// One copy waits for the restart, another stays because its target is newer: the index stays
// with the kept copy, and only the replacement is scheduled.
TEST(OverwrittenFilesRestore, AKeptCopyKeepsItsIndexWhileAnotherWaitsForTheRestart) {
  BackupsBed bed;
  const std::u16string folder = kOverwriteParent;
  const std::u16string engine = u"C:\\Program Files\\Other\\engine.dll";
  bed.PutReplaced(folder + u"\\engine.dll", engine);
  bed.PutReplaced(folder + u"\\a.ini", u"C:\\Data\\a.ini");
  bed.PutIndex(folder, {u"engine.dll<TO>" + engine, u"a.ini<TO>C:\\Data\\a.ini"});
  bed.FinishInstallation(86'400'000);
  bed.disk().PutText(u"C:\\Data\\a.ini", "the user's newer");
  sim::SimProcess& other =
      bed.machine.CreateProcess(u"C:\\Program Files\\Other\\other.exe", u"other.exe");
  other.modules.push_back(engine);
  EXPECT_EQ(bed.Step(RestoreOverwrittenFiles), std::nullopt);

  EXPECT_TRUE(bed.Pending(folder + u"\\engine.dll", engine));
  EXPECT_EQ(bed.disk().pendingRenames.size(), 1u);
  EXPECT_EQ(bed.run.RebootState, 1);
  bed.process.Terminate(0);
  other.Terminate(0);
  bed.machine.Restart();
  EXPECT_EQ(bed.Text(engine), BackupsBed::OldText(folder + u"\\engine.dll"));
  EXPECT_EQ(bed.Text(u"C:\\Data\\a.ini"), "the user's newer");
  EXPECT_EQ(bed.Text(folder + u"\\a.ini"), BackupsBed::OldText(folder + u"\\a.ini"));
  EXPECT_TRUE(bed.disk().FileExists(folder + u"\\ovindex.dat"));
}

constexpr char16_t kFonts64[] = u"HKLM\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Fonts";
constexpr char16_t kFonts32[] =
    u"HKLM\\SOFTWARE\\Wow6432Node\\Microsoft\\Windows NT\\CurrentVersion\\Fonts";

// A font put back is loaded and registered again.
TEST(OverwrittenFilesRestore, AFontIsInstalledAgain) {
  BackupsBed bed;
  const std::u16string folder = kOverwriteParent;
  const std::u16string target = u"C:\\Windows\\Fonts\\sample.ttf";
  bed.machine.PutFont(folder + u"\\sample.ttf", u"Sample Sans");
  bed.machine.RegistryTree().MakeKey(kFonts64);
  bed.machine.RegistryTree().MakeKey(kFonts32);
  bed.disk().PutText(target, "installed");
  bed.PutIndex(folder, {u"sample.ttf<TO>" + target});
  EXPECT_EQ(bed.Step(RestoreOverwrittenFiles), std::nullopt);
  EXPECT_TRUE(bed.machine.loadedFonts.contains(UpperCase(target)));
  for (const char16_t* key : {kFonts64, kFonts32})
    EXPECT_EQ(bed.machine.RegistryTree().ValueText(key, u"Sample Sans (TrueType)"), u"sample.ttf");
}

// --- System files ---

constexpr char16_t kTarget32[] = u"C:\\Windows\\System32\\shared32.dll";  // as the index names it
constexpr char16_t kPlaced32[] = u"C:\\Windows\\SysWOW64\\shared32.dll";  // where it lies
constexpr char16_t kTarget64[] = u"C:\\Windows\\System32\\shared64.dll";
constexpr char16_t kRegistered32[] = u"HKLM\\SOFTWARE\\Wow6432Node\\Sample\\Registered";
constexpr char16_t kUnregistered32[] = u"HKLM\\SOFTWARE\\Wow6432Node\\Sample\\Unregistered";

// A registration entry that leaves a key behind.
sim::SimExport MakesKey(const std::u16string& key) {
  sim::SimExport entry;
  entry.run = [key](sim::SimProcess& process) {
    const auto made =
        process.port().registry.RegCreateKeyExW(port::kHkeyLocalMachine, key, 0, port::kKeyWrite);
    if (made.ok()) (void)process.port().registry.RegCloseKey(made.value);
  };
  return entry;
}

// The system-file backups of folder number 1: a 32-bit server that the index names in the
// System folder (which the 32-bit process sees as SysWOW64) and a 64-bit one.
struct SystemBed : BackupsBed {
  explicit SystemBed(sim::WindowsRelease release = sim::WindowsRelease::k10) : BackupsBed(release) {
    run.definition.SystemBackupFolderNumber = 1;
    run.question.SFBFolder = kSystemFolder1;
    const std::u16string folder = kSystemFolder1;
    PutServer(folder + u"\\shared32.dll", kPlaced32, false);
    PutServer(folder + u"\\shared64.dll", kTarget64, true);
    machine.AddExport(folder + u"\\shared32.dll", "DllRegisterServer",
                      MakesKey(u"SOFTWARE\\Sample\\Registered"));
    machine.AddExport(kPlaced32, "DllUnregisterServer",
                      MakesKey(u"SOFTWARE\\Sample\\Unregistered"));
    machine.ScriptProgram(kRegsvr32, 0, 100);
    PutIndex(folder, {u"shared32.dll<TO>" + std::u16string(kTarget32),
                      u"shared64.dll<TO>" + std::u16string(kTarget64) + u"<64bit>"});
    owned.MayWrite(u"HKLM\\SOFTWARE\\Wow6432Node\\Sample");  // what the entry points write
  }
  // Libraries: their bytes start as an image's do.
  static constexpr char kInstalled[] = "MZ installed";
  static std::string OldText(const std::u16string& copy) { return "MZ old " + ToUtf8(copy); }
  void PutServer(const std::u16string& copy, const std::u16string& target, bool is64) {
    machine.PutLibrary(copy, is64).content = Bytes(OldText(copy));
    machine.PutLibrary(target, is64).content = Bytes(kInstalled);
    owned.MayWrite(target).MayWrite(WaitingNameBeside(target));
  }
  std::optional<std::string> Old(const std::u16string& name) {
    return OldText(std::u16string(kSystemFolder1) + u"\\" + name);
  }
  bool Restored() {
    return Text(kPlaced32) == Old(u"shared32.dll") && Text(kTarget64) == Old(u"shared64.dll");
  }
  bool Untouched() { return Text(kPlaced32) == kInstalled && Text(kTarget64) == kInstalled; }
  // The command lines of the regsvr32 runs.
  std::vector<std::u16string> Regsvr32Runs() {
    std::vector<std::u16string> runs;
    for (sim::SimProcess* started : Started())
      if (EqualsIgnoringCase(started->imagePath, kRegsvr32)) runs.push_back(started->commandLine);
    return runs;
  }
};

// Each file is restored under the redirection its bitness needs, whatever the state the run is
// in, and that state is the same afterwards: the 64-bit one is unregistered and registered
// through the System folder's regsvr32, the 32-bit one through its own entry points.
TEST(SystemFileBackupsRestore, EachBitnessUnderItsRedirectionWhichIsSetBackAfter) {
  for (const bool offAtStart : {false, true}) {
    SCOPED_TRACE(offAtStart ? "redirection off" : "redirection on");
    SystemBed bed;
    if (offAtStart) {
      ASSERT_NE(DisableFileRedirection(bed.run.port.system, bed.run.redirection), 0);
    }
    const sim::SimSnapshot before = bed.machine.Snapshot();
    EXPECT_EQ(bed.Step(RestoreSystemFileBackups), std::nullopt);

    EXPECT_TRUE(bed.Restored());
    EXPECT_EQ(bed.run.redirection.FsRedirectionOff, offAtStart);
    const std::u16string quoted = u"\"" + std::u16string(kTarget64) + u"\"";
    const std::vector<std::u16string> runs = bed.Regsvr32Runs();
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_TRUE(runs[0].find(u"/u /s " + quoted) != std::u16string::npos) << ToUtf8(runs[0]);
    EXPECT_TRUE(runs[1].find(u"/s " + quoted) != std::u16string::npos) << ToUtf8(runs[1]);
    EXPECT_TRUE(bed.machine.RegistryTree().KeyExists(kUnregistered32));
    EXPECT_TRUE(bed.machine.RegistryTree().KeyExists(kRegistered32));
    EXPECT_TRUE(bed.owned.OwnedGone(before, bed.machine.Snapshot()));
    EXPECT_EQ(bed.run.RebootState, 0);
    EXPECT_TRUE(bed.disk().pendingRenames.empty());
  }
}

// A 64-bit file whose redirection cannot be switched off is not put back at all: its name would
// lead into SysWOW64. Its copy stays, with the index, for another try.
TEST(SystemFileBackupsRestore, NoRestoreWithoutTheRedirectionItNeeds) {
  SystemBed bed;
  bed.machine.Faults().Fail(sim::SimCall::Wow64DisableWow64FsRedirection, winerr::kAccessDenied);
  EXPECT_EQ(bed.Step(RestoreSystemFileBackups), std::nullopt);
  EXPECT_EQ(bed.Text(kPlaced32), bed.Old(u"shared32.dll"));
  EXPECT_EQ(bed.Text(kTarget64), SystemBed::kInstalled);
  EXPECT_FALSE(bed.disk().FileExists(u"C:\\Windows\\SysWOW64\\shared64.dll"));
  EXPECT_EQ(bed.Text(std::u16string(kSystemFolder1) + u"\\shared64.dll"), bed.Old(u"shared64.dll"));
  EXPECT_TRUE(bed.disk().FileExists(std::u16string(kSystemFolder1) + u"\\ovindex.dat"));
  EXPECT_TRUE(bed.Regsvr32Runs().empty());
  EXPECT_FALSE(bed.run.redirection.FsRedirectionOff);
  // The folder that keeps the copy cannot go at a restart either: none is asked for.
  EXPECT_EQ(bed.run.RebootState, 0);
  EXPECT_TRUE(bed.disk().pendingRenames.empty());
}

// A copy name that is not one plain file name is passed over: as written, the user's document
// would be put in place of the system file, registered, and deleted.
TEST(SystemFileBackupsRestore, ACopyNameThatIsNotOneFileNameIsPassedOver) {
  SystemBed bed;
  const std::u16string thesis = u"C:\\Users\\User\\Documents\\thesis.docx";
  bed.disk().PutText(thesis, "the user's");
  bed.PutIndex(kSystemFolder1, {u"..\\..\\..\\..\\Users\\User\\Documents\\thesis.docx<TO>" +
                                    std::u16string(kTarget32),
                                u"shared64.dll<TO>" + std::u16string(kTarget64) + u"<64bit>"});
  const sim::SimSnapshot before = bed.machine.Snapshot();
  EXPECT_EQ(bed.Step(RestoreSystemFileBackups), std::nullopt);
  EXPECT_EQ(bed.Text(thesis), "the user's");
  EXPECT_EQ(bed.Text(kPlaced32), SystemBed::kInstalled);
  EXPECT_EQ(bed.Text(kTarget64), bed.Old(u"shared64.dll"));
  EXPECT_FALSE(bed.machine.RegistryTree().KeyExists(kUnregistered32));
  EXPECT_TRUE(bed.owned.NothingElseTouched(before, bed.machine.Snapshot()));
}

// A system file written after the installation finished (a later program's or an update's
// version) stays, registered as it is; its copy and the index stay, and no restart is asked
// for. The other file is restored.
TEST(SystemFileBackupsRestore, ATargetWrittenAfterTheInstallationStaysRegisteredAsItIs) {
  SystemBed bed;
  bed.FinishInstallation(86'400'000);
  bed.disk().PutFile(kTarget64, Bytes("MZ newer"));
  EXPECT_EQ(bed.Step(RestoreSystemFileBackups), std::nullopt);
  EXPECT_EQ(bed.Text(kPlaced32), bed.Old(u"shared32.dll"));
  EXPECT_EQ(bed.Text(kTarget64), "MZ newer");
  EXPECT_EQ(bed.Text(std::u16string(kSystemFolder1) + u"\\shared64.dll"), bed.Old(u"shared64.dll"));
  EXPECT_TRUE(bed.disk().FileExists(std::u16string(kSystemFolder1) + u"\\ovindex.dat"));
  EXPECT_TRUE(bed.Regsvr32Runs().empty());
  EXPECT_EQ(bed.run.RebootState, 0);
  EXPECT_TRUE(bed.disk().pendingRenames.empty());
}

// A system file that a program has loaded is replaced at the restart and registered after it;
// until then it stays in place, whole, and its copy stays too.
TEST(SystemFileBackupsRestore, AFileInUseWaitsForTheRestartWithRestartRequired) {
  SystemBed bed;
  bed.machine.CreateProcess(u"C:\\Program Files\\Other\\other.exe", u"other.exe")
      .modules.push_back(kPlaced32);
  const std::u16string copy = std::u16string(kSystemFolder1) + u"\\shared32.dll";
  EXPECT_EQ(bed.Step(RestoreSystemFileBackups), std::nullopt);

  EXPECT_EQ(bed.Text(kPlaced32), SystemBed::kInstalled);
  EXPECT_EQ(bed.Text(kTarget64), bed.Old(u"shared64.dll"));
  EXPECT_EQ(bed.Text(copy), bed.Old(u"shared32.dll"));
  EXPECT_FALSE(bed.disk().FileExists(WaitingNameBeside(kPlaced32)));
  EXPECT_EQ(bed.run.RebootState, 2);
  EXPECT_TRUE(bed.Pending(copy, kPlaced32));
  EXPECT_TRUE(bed.Pending(kSystemFolder1, u""));
  EXPECT_NE(FromUtf8(bed.disk().Text(bed.run.InUseFolder + u"\\QOZregisf.dat")).find(kTarget32),
            std::u16string::npos);

  bed.process.Terminate(0);
  bed.machine.Restart();
  EXPECT_EQ(bed.Text(kPlaced32), bed.Old(u"shared32.dll"));
  EXPECT_FALSE(bed.disk().FolderExists(kSystemFolder1));
}

// Restore or discard: the automatic run restores unless "/NS" says not to; the interactive run
// asks, and the close box counts as No. Either way the backup folders go.
TEST(SystemFileBackupsHandling, AutomaticRunAndTheUsersAnswerDecide) {
  struct Case {
    const char* what;
    bool automatic;
    bool noSystemRestore;
    std::optional<SimDialogAction> answer;
    bool restored;
  };
  const Case cases[] = {
      {"automatic", true, false, std::nullopt, true},
      {"automatic with /NS", true, true, std::nullopt, false},
      {"Yes", false, false, SimDialogAction::Click(u"cmdRestore"), true},
      {"No", false, false, SimDialogAction::Click(u"cmdNoRestore"), false},
      {"close box", false, false, SimDialogAction::CloseBox(), false},
      {"Enter", false, false, SimDialogAction::Enter(), false},
      {"Yes, /NS only counts in an automatic run", false, true,
       SimDialogAction::Click(u"cmdRestore"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SystemBed bed;
    bed.run.question.SFBFolder.clear();
    bed.run.question.AutoUninstallMode = c.automatic ? kFlagTrue : kFlagFalse;
    bed.run.question.NOSYSRESTMODE = c.noSystemRestore ? kFlagTrue : kFlagFalse;
    if (c.answer) bed.machine.User().ActOnDialog(*c.answer);
    const sim::SimSnapshot before = bed.machine.Snapshot();
    EXPECT_EQ(bed.Step(HandleSystemFileBackups), std::nullopt);

    EXPECT_EQ(bed.run.question.SFBFolder, kSystemFolder1);
    EXPECT_EQ(bed.machine.User().Dialogs().size(), c.automatic ? 0u : 1u);
    EXPECT_TRUE(bed.machine.User().Unused().empty());
    EXPECT_EQ(bed.Restored(), c.restored);
    EXPECT_EQ(bed.Untouched(), !c.restored);
    EXPECT_EQ(bed.Regsvr32Runs().size(), c.restored ? 2u : 0u);
    EXPECT_TRUE(bed.owned.OwnedGone(before, bed.machine.Snapshot()));
    EXPECT_TRUE(bed.run.files.FileList.empty());
  }
}

// No files: no question, unless "SYS" is among the diagnostic flags. The empty folder goes, and
// its parent with it when the folder's number is 1; any other number leaves the parent.
TEST(SystemFileBackupsHandling, NoFilesNoQuestionUnlessDiagnosed) {
  struct Case {
    const char* what;
    bool folderThere;
    const char16_t* diagFlags;
    std::int16_t number;
    bool asked;
    bool parentStays;
  };
  const Case cases[] = {
      {"empty folder", true, u"", 1, false, false},
      {"empty folder, number 2", true, u"", 2, false, true},
      {"empty folder, SYS", true, u"lang,sys", 1, true, false},
      {"no folder, SYS", false, u"SYS", 1, true, false},
      {"empty folder, SYS, number 2", true, u"SYS", 2, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BackupsBed bed;
    bed.run.definition.SystemBackupFolderNumber = c.number;
    bed.run.definition.UninstallDiagFlags = c.diagFlags;
    const std::u16string folder =
        std::u16string(kSystemParent) + u"\\" + FromUtf8(std::to_string(c.number));
    bed.disk().MakeFolders(c.folderThere ? folder : std::u16string(kSystemParent));
    if (c.asked) bed.machine.User().ActOnDialog(SimDialogAction::Click(u"cmdNoRestore"));
    const sim::SimSnapshot before = bed.machine.Snapshot();
    EXPECT_EQ(bed.Step(HandleSystemFileBackups), std::nullopt);

    EXPECT_EQ(bed.machine.User().Dialogs().size(), c.asked ? 1u : 0u);
    EXPECT_TRUE(bed.machine.User().Unused().empty());
    EXPECT_FALSE(bed.disk().FolderExists(folder));
    EXPECT_EQ(bed.disk().FolderExists(kSystemParent), c.parentStays);
    EXPECT_EQ(bed.run.RebootState, 0);
    if (!c.parentStays) {
      EXPECT_TRUE(bed.owned.OwnedGone(before, bed.machine.Snapshot()));
    }
  }
}

// The question in the language of the run: its texts, fonts by size class and place.
TEST(SysBackupFilesDialog, LayoutFollowsTheLanguage) {
  struct Case {
    std::u16string language;
    std::u16string caption, yes, no;
    std::u16string face;
    double size;
  };
  const Case cases[] = {
      {u"ENGLISH", u"Sample Uninstall", u"Yes", u"No", u"Segoe UI", 10},
      {u"GERMAN", u"Sample deinstallieren", u"Ja", u"Nein", u"Segoe UI", 10},
      {u"JAPANESE", u"Sample のアンインストール", u"はい", u"いいえ", u"ＭＳ Ｐゴシック", 12},
  };
  constexpr int kDpi = 96;
  const auto px = [](int twips) { return TwipsToPixels(twips, kDpi); };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.language));
    BackupsBed bed;
    ASSERT_FALSE(bed.Load(c.language).has_value());
    bed.disk().MakeFolders(kSystemFolder1);
    bed.run.definition.SystemBackupFolderNumber = 1;
    bed.run.definition.UninstallDiagFlags = u"SYS";
    bed.machine.User().ActOnDialog(SimDialogAction::CloseBox());
    EXPECT_EQ(bed.Step(HandleSystemFileBackups), std::nullopt);
    ASSERT_EQ(bed.machine.User().Dialogs().size(), 1u);
    const sim::SimDialog dialog = bed.machine.User().Dialogs().back();
    const port::DialogSpec& layout = dialog.layout;
    const LanguageRecord& language = bed.run.CurrentLanguage;

    EXPECT_EQ(layout.name, u"SysBackupFiles");
    EXPECT_EQ(layout.iconGroup, u"MAINSETUP");
    EXPECT_FALSE(layout.showInTaskbar);
    EXPECT_TRUE(layout.clientSize && layout.centreOnScreen);
    EXPECT_EQ(layout.width, px(8625));
    EXPECT_EQ(layout.height, px(3045));
    EXPECT_EQ(layout.caption, c.caption);
    EXPECT_EQ(dialog.Control(u"cmdRestore").text, c.yes);
    EXPECT_EQ(dialog.Control(u"cmdNoRestore").text, c.no);
    EXPECT_EQ(dialog.Control(u"Label1").text, language.Text[9]);
    EXPECT_EQ(dialog.Control(u"Label2").text, language.Text[10]);

    struct Placed {
      const char16_t* name;
      int left, top, width, height;
      bool bold;
    };
    const Placed placed[] = {{u"Label1", 120, 120, 8415, 1695, false},
                             {u"Label2", 120, 1800, 8355, 660, true},
                             {u"cmdRestore", 5040, 2280, 1575, 615, false},
                             {u"cmdNoRestore", 6840, 2280, 1695, 615, true}};
    for (const Placed& p : placed) {
      const port::ControlSpec& control = dialog.Control(p.name);
      EXPECT_EQ(control.left, px(p.left)) << ToUtf8(p.name);
      EXPECT_EQ(control.top, px(p.top)) << ToUtf8(p.name);
      EXPECT_EQ(control.width, px(p.width)) << ToUtf8(p.name);
      EXPECT_EQ(control.height, px(p.height)) << ToUtf8(p.name);
      EXPECT_EQ(control.font.face, c.face) << ToUtf8(p.name);
      EXPECT_EQ(control.font.sizePoints, c.size) << ToUtf8(p.name);
      EXPECT_EQ(control.font.bold, p.bold) << ToUtf8(p.name);
    }
    EXPECT_TRUE(dialog.Control(u"cmdNoRestore").isDefault);
    EXPECT_FALSE(dialog.Control(u"cmdRestore").isDefault);
    EXPECT_EQ(layout.font.sizePoints, 9.75) << "the form keeps its size";
    EXPECT_EQ(layout.font.face, c.face);
  }
}

// --- Whole uninstalls ---

// The sample program overwrote a settings file and replaced a system file: through Main, a
// silent uninstall restores both unless "/NS" is given; an interactive one asks after Yes, and
// its answer decides for the system file. The completion dialog follows the question. Once the
// machine has restarted, the program and both backup folders are gone, and only the restored
// files differ from before.
TEST(BackupsUninstall, TheSequenceRestoresAndAsks) {
  struct Case {
    const char* what;
    const char16_t* switches;
    std::vector<SimDialogAction> actions;
    bool systemRestored;
  };
  const Case cases[] = {
      {"silent", u" /SILENT", {}, true},
      {"silent with /NS", u" /SILENT /NS", {}, false},
      {"Yes",
       u"",
       {SimDialogAction::Click(u"Yes"), SimDialogAction::Click(u"cmdRestore"),
        SimDialogAction::Click(u"Command2"), SimDialogAction::Click(u"OK")},
       true},
      {"No",
       u"",
       {SimDialogAction::Click(u"Yes"), SimDialogAction::Click(u"cmdNoRestore"),
        SimDialogAction::Click(u"Command2"), SimDialogAction::Click(u"OK")},
       false},
      {"close box",
       u"",
       {SimDialogAction::Click(u"Yes"), SimDialogAction::CloseBox(),
        SimDialogAction::Click(u"Command2"), SimDialogAction::Click(u"OK")},
       false},
  };
  const std::u16string overwritten = std::u16string(kOverwriteParent) + u"\\settings.ini";
  const std::u16string system = std::u16string(kSystemFolder1) + u"\\shared32.dll";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bed bed;
    bed.InstallFile(u"C:\\Program Files\\Sample\\sample.exe")
        .InstallFile(overwritten, "old settings")
        .InstallFile(system, "old library")
        .InstallFile(std::u16string(kOverwriteParent) + u"\\ovindex.dat",
                     "settings.ini<TO>C:\\Data\\settings.ini\r\n")
        .InstallFile(std::u16string(kSystemFolder1) + u"\\ovindex.dat",
                     "shared32.dll<TO>C:\\Windows\\System32\\shared32.dll\r\n")
        .Define(DefinitionBuilder()
                    .Info(u"NAME:Sample")
                    .Misc(u"SFBFOLDERNUM:1")
                    .File(u"C:\\Program Files\\Sample\\sample.exe"));
    bed.machine.Files().PutText(u"C:\\Data\\settings.ini", "new settings");
    bed.machine.Files().PutText(kPlaced32, "new library");
    for (const SimDialogAction& action : c.actions) bed.machine.User().ActOnDialog(action);

    const Outcome run = bed.Run(bed.DefinitionPath() + c.switches);
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_TRUE(bed.machine.User().Unused().empty());
    std::vector<std::u16string> dialogs;
    for (const sim::SimDialog& dialog : bed.machine.User().Dialogs())
      dialogs.push_back(dialog.layout.name);
    if (c.actions.empty()) {
      EXPECT_TRUE(dialogs.empty());
    } else {
      // The uninstaller beside the program remains, and No keeps it.
      EXPECT_EQ(dialogs,
                (std::vector<std::u16string>{u"UninstQuestion", u"SysBackupFiles",
                                             u"UninstallRemainingFiles", u"UninstallComplete"}));
      // The hourglass gives way to the normal cursor before the question (the progress shown
      // meanwhile left out).
      const sim::SimDialog question = bed.machine.User().Dialogs()[0];
      std::vector<std::string> changes;
      for (const std::string& change : question.changes)
        if (change.rfind("lblProgress:", 0) != 0 && change.rfind("prgProgress:", 0) != 0)
          changes.push_back(change);
      ASSERT_GE(changes.size(), 3u);
      EXPECT_EQ(changes[0], "cursor: wait");
      EXPECT_EQ(std::vector<std::string>(changes.end() - 2, changes.end()),
                (std::vector<std::string>{"cursor: arrow", "window: hidden"}));
    }
    bed.machine.Restart();
    std::string expected =
        "changed file C:\\Data\\settings.ini (content 12 bytes -> 12 bytes)\n"
        "removed folder C:\\Program Files\\Sample\\OverwriteFileBackups\n"
        "removed file C:\\Program Files\\Sample\\OverwriteFileBackups\\ovindex.dat\n"
        "removed file C:\\Program Files\\Sample\\OverwriteFileBackups\\settings.ini\n"
        "removed file C:\\Program Files\\Sample\\qozun.dat\n"
        "removed file C:\\Program Files\\Sample\\sample.exe\n"
        "removed folder C:\\Program Files\\Sample\\SystemFileBackups\n"
        "removed folder C:\\Program Files\\Sample\\SystemFileBackups\\1\n"
        "removed file C:\\Program Files\\Sample\\SystemFileBackups\\1\\ovindex.dat\n"
        "removed file C:\\Program Files\\Sample\\SystemFileBackups\\1\\shared32.dll\n";
    if (c.systemRestored)
      expected +=
          "changed file C:\\Windows\\SysWOW64\\shared32.dll (content 11 bytes -> 11 bytes)\n";
    EXPECT_EQ(sim::DiffText(sim::Diff(run.before, bed.machine.Snapshot())), expected);
    EXPECT_EQ(bed.machine.Files().Text(u"C:\\Data\\settings.ini"), "old settings");
    EXPECT_EQ(bed.machine.Files().Text(kPlaced32),
              c.systemRestored ? "old library" : "new library");
  }
}

// The user changed a file the installation had overwritten: the uninstall, silent or
// interactive, leaves the newer file, keeps the old copy and its index in the program folder,
// never offers them as remaining files and schedules nothing for them (only the uninstaller
// itself goes at the restart, as always). The log says why.
TEST(BackupsUninstall, ANewerFileStaysAndItsCopyIsNeitherOfferedNorScheduled) {
  const std::u16string folder = kOverwriteParent;
  for (const bool silent : {true, false}) {
    SCOPED_TRACE(silent ? "silent" : "interactive");
    Bed bed;
    bed.InstallFile(u"C:\\Program Files\\Sample\\sample.exe")
        .InstallFile(folder + u"\\settings.ini", "old settings")
        .InstallFile(folder + u"\\ovindex.dat", "settings.ini<TO>C:\\Data\\settings.ini\r\n")
        .Define(DefinitionBuilder()
                    .Info(u"NAME:Sample")
                    .File(u"C:\\Program Files\\Sample\\sample.exe"));
    bed.machine.Files().PutText(u"C:\\Data\\settings.ini", "installed settings");
    bed.machine.Advance(86'400'000);
    bed.machine.Files().PutText(u"C:\\Data\\settings.ini", "the user's settings");
    bed.machine.Files().MakeFolders(u"C:\\Logs");
    if (!silent) {
      for (const char16_t* button : {u"Yes", u"Command2", u"OK"})
        bed.machine.User().ActOnDialog(SimDialogAction::Click(button));
    }

    const Outcome run = bed.Run(bed.DefinitionPath() + std::u16string(silent ? u" /SILENT" : u"") +
                                u" /PP /JOURNAL:C:\\Logs\\uninstall.log");
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_TRUE(bed.machine.User().Unused().empty());
    // The uninstaller beside the program is offered (and kept with No); the backup is not.
    for (const sim::SimDialog& dialog : bed.machine.User().Dialogs())
      if (dialog.layout.name == u"UninstallRemainingFiles") {
        EXPECT_EQ(dialog.Control(u"TextBoxW1").text, u"C:\\Program Files\\Sample\\qozun.exe\r\n");
      }
    EXPECT_EQ(run.Changes(),
              "added file C:\\Logs\\uninstall.log\n"
              "changed file C:\\Program Files\\Sample\\OverwriteFileBackups\\ovindex.dat "
              "(attributes 0x20 -> 0x0)\n"
              "removed file C:\\Program Files\\Sample\\qozun.dat\n"
              "removed file C:\\Program Files\\Sample\\sample.exe\n"
              "added pending operation C:\\Program Files\\Sample\\qozun.exe (delete)\n");
    const std::string log = bed.machine.Files().Text(u"C:\\Logs\\uninstall.log");
    EXPECT_NE(log.find("overwritten files | kept as written after the installation | "
                       "C:\\Data\\settings.ini | written after the installation finished: not "
                       "restored, the old copy stays as C:\\Program Files\\Sample\\"
                       "OverwriteFileBackups\\settings.ini\r\n"),
              std::string::npos)
        << log;
  }
}

// A restored system file that waits for the restart is registered after it, even when the
// definition names the platform's own folder among the folders setup created: the pending
// work of the in-use processing is not an ignorable leftover.
TEST(BackupsUninstall, ASystemFileInUseIsRegisteredAfterTheRestartWhateverTheDefinitionSays) {
  Bed bed;
  const std::u16string copy = std::u16string(kSystemFolder1) + u"\\shared32.dll";
  bed.InstallFile(u"C:\\Program Files\\Sample\\sample.exe")
      .InstallFile(std::u16string(kSystemFolder1) + u"\\ovindex.dat",
                   "shared32.dll<TO>C:\\Windows\\System32\\shared32.dll\r\n")
      .Define(DefinitionBuilder()
                  .Info(u"NAME:Sample")
                  .Misc(u"SFBFOLDERNUM:1")
                  .File(u"C:\\Program Files\\Sample\\sample.exe")
                  .File(u"--SETUPCREATEDFOLDERSFLAG--")
                  .File(u"C:\\ProgramData\\QOZ Setup Installer Platform"));
  bed.machine.PutLibrary(copy).content = Bytes("MZ old library");
  bed.machine.AddExport(copy, "DllRegisterServer", MakesKey(u"SOFTWARE\\Sample\\Registered"));
  bed.machine.PutLibrary(kPlaced32).content = Bytes("MZ new library");
  sim::SimProcess& other =
      bed.machine.CreateProcess(u"C:\\Program Files\\Other\\other.exe", u"other.exe");
  other.modules.push_back(kPlaced32);

  const Outcome run = bed.Run(bed.DefinitionPath() + u" /SILENT");
  EXPECT_EQ(run.exitCode, 0u);
  const std::u16string list =
      u"C:\\ProgramData\\QOZ Setup Installer Platform\\InUseProcessing\\1\\QOZregisf.dat";
  EXPECT_TRUE(bed.machine.Files().FileExists(list));
  EXPECT_TRUE(bed.machine.Files().FileExists(
      u"C:\\ProgramData\\QOZ Setup Installer Platform\\InUseProcessing\\1\\QOZExtraProc.exe"));

  other.Terminate(0);
  bed.LastRun().process().Terminate(0);
  bed.machine.Restart();
  EXPECT_EQ(bed.machine.Files().Text(kPlaced32), "MZ old library");
  EXPECT_TRUE(bed.machine.RegistryTree().KeyExists(kRegistered32));
  EXPECT_FALSE(bed.machine.Files().FileExists(list));
}

// --- Faults ---

// For every port call k of a clean restore: the restore again with call k failing, and again
// with the process killed at call k. Every target is the installed file or the restored one,
// whole; while it is the installed one, its copy is still there; nothing else changes.
template <typename Make, typename Targets>
void SweepRestore(Make make, Targets targets, void (*step)(RunContext&)) {
  std::uint64_t calls = 0;
  {
    auto clean = make();
    const std::uint64_t start = clean->machine.Faults().CallCount();
    EXPECT_EQ(clean->Step(step), std::nullopt);
    calls = clean->machine.Faults().CallCount() - start;
    for (const auto& [copy, target] : targets) EXPECT_EQ(clean->Text(target), clean->OldText(copy));
  }
  ASSERT_GT(calls, 10u);
  for (const bool kill : {false, true}) {
    for (std::uint64_t k = 1; k <= calls; ++k) {
      auto faulty = make();
      sim::SimFaults& faults = faulty->machine.Faults();
      // The copies' attributes are cleared before they are used; what must hold for the copies
      // is checked below.
      faulty->owned.MayWrite(kOverwriteParent).MayWrite(kSystemParent);
      const sim::SimSnapshot before = faulty->machine.Snapshot();
      kill ? faults.KillAtCall(k) : faults.FailNthCall(k);
      const std::optional<std::uint32_t> exit = faulty->Step(step);
      SCOPED_TRACE((kill ? "killed at call " : "failed call ") + std::to_string(k) + ": " +
                   faults.Report());
      if (!kill) {
        EXPECT_EQ(exit, std::nullopt);
      }
      for (const auto& [copy, target] : targets) {
        const std::optional<std::string> now = faulty->Text(target);
        const std::string old = faulty->OldText(copy);
        EXPECT_TRUE(now == faulty->kInstalled || now == old) << (now ? *now : "(no file)");
        if (now != old) {
          EXPECT_EQ(faulty->Text(copy), old) << "the copy of a file not restored is kept";
        }
      }
      EXPECT_TRUE(faulty->owned.NothingElseTouched(before, faulty->machine.Snapshot()));
    }
  }
}

TEST(BackupsFaultSweep, AnOverwrittenFileIsNeverLost) {
  const std::u16string copy = std::u16string(kOverwriteParent) + u"\\a.ini";
  const std::u16string target = u"C:\\Data\\a.ini";
  SweepRestore(
      [&] {
        auto bed = std::make_unique<BackupsBed>();
        bed->PutReplaced(copy, target);
        bed->PutIndex(kOverwriteParent, {u"a.ini<TO>" + target});
        return bed;
      },
      std::vector<std::pair<std::u16string, std::u16string>>{{copy, target}},
      RestoreOverwrittenFiles);
}

TEST(BackupsFaultSweep, ASystemFileIsNeverLost) {
  const std::u16string folder = kSystemFolder1;
  SweepRestore(
      [] {
        auto bed = std::make_unique<SystemBed>();
        bed->run.question.AutoUninstallMode = kFlagTrue;
        // What the in-use processing may write when a fault looks like a file in use.
        bed->owned.MayWrite(u"C:\\ProgramData");
        return bed;
      },
      std::vector<std::pair<std::u16string, std::u16string>>{
          {folder + u"\\shared32.dll", kPlaced32}, {folder + u"\\shared64.dll", kTarget64}},
      HandleSystemFileBackups);
}

}  // namespace
}  // namespace qoz::testing
