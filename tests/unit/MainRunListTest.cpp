// Patches on top of a main program go in the reverse order of their installation: the check of
// the main definition's run list before the confirmation, the refusal the user sees, and the
// rewrite of the run list when a patch goes, which no fault can leave half done.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/Text.h"
#include "core/RunContext.h"
#include "platform/sim/SimFaults.h"
#include "steps/MainRunList.h"
#include "tests/support/Bed.h"
#include "tests/support/DefinitionBuilder.h"

namespace qoz::testing {
namespace {

using Lines = std::vector<std::u16string>;

constexpr char16_t kMain[] = u"C:\\Program Files\\Main\\qozun.dat";
constexpr char16_t kPatchA[] = u"C:\\Program Files\\Main\\Patch A\\qozun.dat";
constexpr char16_t kPatchB[] = u"C:\\Program Files\\Main\\Patch B\\qozun.dat";
constexpr char16_t kFolderA[] = u"C:\\Program Files\\Main\\Patch A";
constexpr char16_t kRewrite[] = u"C:\\Program Files\\Main\\Patch A\\untemp.dat";
// A 32-bit patch: its entry in the 32-bit view, which the start leaves current.
constexpr char16_t kEntryA[] =
    u"HKLM\\SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Patch A 1.0";

const std::u16string kLineA =
    u"C:\\Program Files\\Main\\Patch A\\qozun.exe C:\\Program Files\\Main\\Patch A\\qozun.dat "
    u"/AUTO";
const std::u16string kLineB =
    u"C:\\Program Files\\Main\\Patch B\\qozun.exe C:\\Program Files\\Main\\Patch B\\qozun.dat "
    u"/AUTO";

// The main program's definition with its run list, patch B installed after patch A.
Lines MainDefinition(const Lines& runList) {
  Lines lines = {u"<PROGRAMINFO>", u"NAME:Main", u"</PROGRAMINFO>", u"<RUNPROGRAMS>"};
  lines.insert(lines.end(), runList.begin(), runList.end());
  lines.insert(lines.end(), {u"</RUNPROGRAMS>", u"[FILES]", u"C:\\Program Files\\Main\\main.exe"});
  return lines;
}

// Patch A's run on a machine with the main program, patch B's definition and A's entry.
struct PatchBed : ProcessBed {
  PatchBed() {
    run.question.UninstallSettingsFile = kPatchA;
    run.question.ActualCurDir = kFolderA;
    run.definition.ProgramName = u"Patch A";
    run.definition.ProgramVersionText = u" 1.0";
    disk().MakeFolders(kFolderA);
    machine.RegistryTree().SetString(
        kEntryA, u"UninstallString",
        u"C:\\Program Files\\Main\\Patch A\\qozun.exe " + std::u16string(kPatchA));
    machine.RegistryTree().SetString(kEntryA, u"DisplayName", u"Patch A");
  }
  void PutLines(const std::u16string& path, const Lines& lines,
                TextFileEncoding encoding = TextFileEncoding::kAnsi) {
    const std::size_t slash = path.rfind(u'\\');
    disk().MakeFolders(path.substr(0, slash));
    disk().PutFile(path, EncodeTextLines(lines, encoding));
  }
};

TEST(MainRunList, OnlyTheNewestPatchMayGo) {
  struct Case {
    const char* what;
    Lines mainRunList;                 // empty with `mainMissing`
    std::optional<Lines> definitionB;  // nullopt: B's definition is not there
    bool mayGo;
    const char16_t* blocking;
    bool entryGone = false;
    bool mainMissing = false;
  };
  const Lines namedB = {u"NAME:Patch B", u"VERSION:2.0", u"MANUALUNINSTALLSUPPORT:YES"};
  const Case cases[] = {
      {"A is the newest", {kLineA, kLineB}, namedB, true, u""},
      {"B first: B named with its version", {kLineB, kLineA}, namedB, false, u"Patch B 2.0"},
      {"blank lines before the first run line",
       {u"", u"   ", kLineB, kLineA},
       namedB,
       false,
       u"Patch B 2.0"},
      {"odd spacing and letter case",
       {u"  c:\\program files\\main\\patch b\\QOZUN.EXE   C:\\Program Files\\Main\\Patch "
        u"B\\qozun.dat    /auto  ",
        kLineA},
       namedB,
       false,
       u"Patch B 2.0"},
      {"quoted paths",
       {u"\"C:\\Program Files\\Main\\Patch B\\qozun.exe\" \"C:\\Program Files\\Main\\Patch "
        u"B\\qozun.dat\" /AUTO"},
       namedB,
       false,
       u"Patch B 2.0"},
      {"this patch's path in another letter case",
       {u"C:\\PROGRAM FILES\\MAIN\\PATCH A\\QOZUN.EXE C:\\PROGRAM FILES\\MAIN\\PATCH A\\QOZUN.DAT "
        u"/AUTO"},
       namedB,
       true,
       u""},
      {"B without a version",
       {kLineB},
       Lines{u"NAME:Patch B", u"MANUALUNINSTALLSUPPORT:YES"},
       false,
       u"Patch B"},
      {"B without a name",
       {kLineB},
       Lines{u"VERSION:2.0", u"MANUALUNINSTALLSUPPORT:YES"},
       false,
       u""},
      {"B cannot go alone: A never can, and loses its entry",
       {kLineB, kLineA},
       Lines{u"NAME:Patch B", u"VERSION:2.0"},
       false,
       u"*",
       true},
      {"B's support value not exactly YES",
       {kLineB},
       Lines{u"NAME:Patch B", u"MANUALUNINSTALLSUPPORT: YES"},
       false,
       u"*",
       true},
      {"B's definition missing: B stays unknown", {kLineB, kLineA}, std::nullopt, false, u""},
      {"a definition line without the program",
       {u"C:\\x\\qozun.dat /AUTO", kLineA},
       namedB,
       false,
       u""},
      {"another program first", {u"C:\\Tools\\cleanup.exe /quiet", kLineA}, namedB, false, u""},
      {"an empty section", {}, namedB, false, u""},
      {"the main definition missing", {}, namedB, false, u"", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PatchBed bed;
    if (!c.mainMissing) bed.PutLines(kMain, MainDefinition(c.mainRunList));
    if (c.definitionB) bed.PutLines(kPatchB, *c.definitionB);
    bed.run.BlockingPatchName = u"stale";
    EXPECT_EQ(CheckPatchRemovalOrder(bed.run, u"  " + std::u16string(kMain) + u" "), c.mayGo);
    EXPECT_EQ(bed.run.BlockingPatchName, c.blocking);
    EXPECT_EQ(bed.machine.RegistryTree().KeyExists(kEntryA), !c.entryGone);
  }
}

// Patch A's own entry goes only when it runs A's definition, from the machine's or from the
// user's list of installed programs.
TEST(MainRunList, APatchThatCanNeverGoLosesOnlyItsOwnEntry) {
  const Lines unsupported = {u"NAME:Patch B"};
  {
    PatchBed bed;
    bed.machine.RegistryTree().SetString(kEntryA, u"UninstallString",
                                         u"C:\\Other\\qozun.exe C:\\Other\\qozun.dat");
    bed.PutLines(kMain, MainDefinition({kLineB}));
    bed.PutLines(kPatchB, unsupported);
    EXPECT_FALSE(CheckPatchRemovalOrder(bed.run, kMain));
    EXPECT_TRUE(bed.machine.RegistryTree().KeyExists(kEntryA));
  }
  {
    PatchBed bed;
    const std::u16string userEntry =
        u"HKU\\" + bed.machine.defaultUserSid +
        u"\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Patch A 1.0";
    bed.machine.RegistryTree().SetString(kEntryA, u"UninstallString", u"");
    bed.machine.RegistryTree().SetString(
        userEntry, u"UninstallString",
        u"C:\\Program Files\\Main\\Patch A\\QOZUN.exe  " + std::u16string(kPatchA) + u" ");
    bed.PutLines(kMain, MainDefinition({kLineB}));
    bed.PutLines(kPatchB, unsupported);
    EXPECT_FALSE(CheckPatchRemovalOrder(bed.run, kMain));
    EXPECT_EQ(bed.run.BlockingPatchName, u"*");
    EXPECT_FALSE(bed.machine.RegistryTree().KeyExists(userEntry));
    EXPECT_TRUE(bed.machine.RegistryTree().KeyExists(kEntryA));
  }
}

// The removal takes this patch's lines out of the run list only, and keeps the file's encoding,
// byte-order mark and attributes; the rewrite file does not stay.
TEST(MainRunList, RemovalTakesOutOnlyThisPatchsRunLines) {
  for (const TextFileEncoding encoding :
       {TextFileEncoding::kAnsi, TextFileEncoding::kUtf8Bom, TextFileEncoding::kUtf16LeBom}) {
    PatchBed bed;
    // Its line in another letter case is its line too, as the order check reads it.
    Lines before =
        MainDefinition({kLineB, kLineA, LowerCase(kLineA), u"C:\\Tools\\cleanup.exe /quiet"});
    before.push_back(u"; kept outside the run list: " + std::u16string(kPatchA));
    bed.PutLines(kMain, before, encoding);
    bed.disk().Find(kMain)->attributes = port::kFileAttributeHidden | port::kFileAttributeReadOnly;
    const std::uint64_t installed = bed.disk().Find(kMain)->lastWriteTime;
    const sim::SimSnapshot start = bed.machine.Snapshot();
    bed.machine.Advance(86'400'000);

    RemoveFromMainRunList(bed.run, kMain);
    // Its last write time still says when the main installation finished.
    EXPECT_EQ(bed.disk().Find(kMain)->lastWriteTime, installed);

    Lines after = MainDefinition({kLineB, u"C:\\Tools\\cleanup.exe /quiet"});
    after.push_back(before.back());
    EXPECT_EQ(bed.disk().Find(kMain)->content, EncodeTextLines(after, encoding));
    EXPECT_EQ(sim::DiffText(sim::Diff(start, bed.machine.Snapshot())),
              "changed file C:\\Program Files\\Main\\qozun.dat (content " +
                  std::to_string(EncodeTextLines(before, encoding).size()) + " bytes -> " +
                  std::to_string(EncodeTextLines(after, encoding).size()) + " bytes)\n");
  }
}

std::vector<std::uint8_t> BytesOf(std::string_view text) { return {text.begin(), text.end()}; }

// Only a definition file that holds one of this patch's run lines is rewritten: any other file
// the patch names stays byte for byte, however it is made.
TEST(MainRunList, OnlyADefinitionWithThisPatchsRunLineIsRewritten) {
  using namespace std::string_literals;
  const std::string lineA = ToUtf8(kLineA);
  const struct {
    const char* what;
    std::vector<std::uint8_t> bytes;
  } cases[] = {
      {"another program's binary data",
       {0x51, 0x44, 0x42, 0x00, 0x02, 0x00, 0x0D, 0x0A, 0x00, 0xFF, 0xFE, 0x00, 0x10}},
      {"a text file with LF line ends that holds the run line",
       BytesOf("<RUNPROGRAMS>\n" + lineA + "\n</RUNPROGRAMS>\nlast line")},
      {"a definition without this patch's run line",
       EncodeTextLines(MainDefinition({kLineB, u"C:\\Tools\\cleanup.exe"}),
                       TextFileEncoding::kUtf8Bom)},
      {"a definition the reader refuses: no end of the program information",
       BytesOf("<PROGRAMINFO>\r\nNAME:Main\r\n<RUNPROGRAMS>\r\n" + lineA +
               "\r\n</RUNPROGRAMS>\r\n")},
      {"a definition with a line that is no text",
       BytesOf("<PROGRAMINFO>\r\n</PROGRAMINFO>\r\n<RUNPROGRAMS>\r\n" + lineA +
               "\r\n</RUNPROGRAMS>\r\nabc\0defghij\r\nC:\\Main\\main.exe\r\n"s)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PatchBed bed;
    bed.disk().PutFile(kMain, c.bytes);
    const sim::SimSnapshot start = bed.machine.Snapshot();
    RemoveFromMainRunList(bed.run, kMain);
    EXPECT_EQ(sim::DiffText(sim::Diff(start, bed.machine.Snapshot())), "");
    EXPECT_EQ(bed.disk().Find(kRewrite), nullptr);
  }
}

// The new main definition has the old one's security, not what a file made in the patch's
// folder gets: a list of its own, protected or added to what it inherits, and its owner.
TEST(MainRunList, TheRewrittenMainDefinitionKeepsItsSecurity) {
  port::SecurityDescriptor administratorsOnly;
  administratorsOnly.owner = u"S-1-5-18";
  administratorsOnly.group = u"S-1-5-18";
  administratorsOnly.daclProtected = true;
  administratorsOnly.dacl =
      std::vector<port::Ace>{{0, 0, 0x1F01FF, u"S-1-5-32-544"}, {0, 0, 0x1F01FF, u"S-1-5-18"}};
  port::SecurityDescriptor usersDenied;
  usersDenied.owner = u"S-1-5-32-544";
  usersDenied.group = u"S-1-5-18";
  usersDenied.dacl = std::vector<port::Ace>{{1, 0, 0x116, u"S-1-5-32-545"}};
  for (const port::SecurityDescriptor& own : {administratorsOnly, usersDenied}) {
    PatchBed bed;
    bed.PutLines(kMain, MainDefinition({kLineA, kLineB}));
    bed.disk().Find(kMain)->security = own;
    const sim::SimSnapshot start = bed.machine.Snapshot();
    RemoveFromMainRunList(bed.run, kMain);
    EXPECT_EQ(bed.disk().Find(kMain)->content,
              EncodeTextLines(MainDefinition({kLineB}), TextFileEncoding::kAnsi));
    const std::string diff = sim::DiffText(sim::Diff(start, bed.machine.Snapshot()));
    EXPECT_EQ(diff.find("security"), std::string::npos) << diff;
  }
}

// A rewrite that cannot happen leaves the main definition untouched: it is missing, or the
// rewrite file cannot be made since this patch's folder is gone already.
TEST(MainRunList, RemovalThatCannotBeDoneChangesNothing) {
  PatchBed missing;
  const sim::SimSnapshot start = missing.machine.Snapshot();
  RemoveFromMainRunList(missing.run, kMain);
  EXPECT_EQ(sim::DiffText(sim::Diff(start, missing.machine.Snapshot())), "");

  PatchBed folderGone;
  folderGone.PutLines(kMain, MainDefinition({kLineA}));
  folderGone.run.question.ActualCurDir = u"C:\\Program Files\\Main\\Gone";
  const sim::SimSnapshot before = folderGone.machine.Snapshot();
  RemoveFromMainRunList(folderGone.run, kMain);
  EXPECT_EQ(sim::DiffText(sim::Diff(before, folderGone.machine.Snapshot())), "");
}

// A failing call or a kill anywhere in the rewrite: the main definition is the old file or the
// new one, whole.
TEST(MainRunList, AFaultAnywhereLeavesTheOldMainDefinitionOrTheNewOne) {
  const auto oldBytes = EncodeTextLines(MainDefinition({kLineB, kLineA}), TextFileEncoding::kAnsi);
  const auto newBytes = EncodeTextLines(MainDefinition({kLineB}), TextFileEncoding::kAnsi);
  auto removal = [](PatchBed& bed) {
    return bed.process.Run([&bed](Port&) { RemoveFromMainRunList(bed.run, kMain); });
  };
  PatchBed clean;
  clean.PutLines(kMain, MainDefinition({kLineB, kLineA}));
  const std::uint64_t start = clean.machine.Faults().CallCount();
  EXPECT_EQ(removal(clean), std::nullopt);
  EXPECT_EQ(clean.disk().Find(kMain)->content, newBytes);
  const std::uint64_t calls = clean.machine.Faults().CallCount() - start;
  ASSERT_GT(calls, 5u);
  std::set<std::string> hit;
  for (const bool kill : {false, true}) {
    for (std::uint64_t k = 1; k <= calls; ++k) {
      PatchBed faulty;
      faulty.PutLines(kMain, MainDefinition({kLineB, kLineA}));
      sim::SimFaults& faults = faulty.machine.Faults();
      kill ? faults.KillAtCall(k) : faults.FailNthCall(k);
      (void)removal(faulty);
      SCOPED_TRACE((kill ? "killed at call " : "failed call ") + std::to_string(k) + ": " +
                   faults.Report());
      const sim::SimNode* main = faulty.disk().Find(kMain);
      ASSERT_NE(main, nullptr);
      EXPECT_TRUE(main->content == oldBytes || main->content == newBytes);
      if (!kill) {
        EXPECT_EQ(faulty.disk().Find(kRewrite), nullptr);
      }
      if (!faults.Injected().empty())
        hit.insert(std::string(sim::SimCallName(faults.Injected().front().call)));
    }
  }
  for (const char* call : {"CreateFileW", "WriteFile", "FlushFileBuffers", "MoveFileExW"})
    EXPECT_TRUE(hit.contains(call)) << call;
}

// The sample program is patch A of the main program, and patch B came after it.
struct PatchedProgram {
  explicit PatchedProgram(const Lines& definitionB) {
    bed.InstallFile(kSampleFile);
    const std::u16string lineA =
        u"C:\\Program Files\\Sample\\qozun.exe " + bed.DefinitionPath() + u" /AUTO";
    bed.machine.Files().MakeFolders(u"C:\\Program Files\\Main\\Patch B");
    bed.machine.Files().PutFile(
        kMain, EncodeTextLines(MainDefinition({kLineB, lineA}), TextFileEncoding::kUtf16LeBom));
    bed.machine.Files().PutFile(kPatchB, EncodeTextLines(definitionB, TextFileEncoding::kAnsi));
    bed.Define(DefinitionBuilder()
                   .Info(u"NAME:Patch A")
                   .Info(u"VERSION:1.0")
                   .Info(u"TYPE:Patch")
                   .Misc(u"ADDEDAUTORUNUNINSTALLTO:" + std::u16string(kMain))
                   .File(kSampleFile));
    bed.owned.MayWrite(kMain).MayWrite(u"C:\\Program Files\\Sample\\untemp.dat");
  }
  static constexpr char16_t kSampleFile[] = u"C:\\Program Files\\Sample\\fixa.dll";
  Bed bed;
};

// Asked to remove patch A while B is there, the user is told to remove B first, and nothing
// changes but the definition file, hidden and read-only again.
TEST(MainRunList, AnOlderPatchIsRefusedBeforeTheConfirmation) {
  const struct {
    Lines definitionB;
    std::u16string message;
  } cases[] = {
      {{u"NAME:Patch B", u"VERSION:2.0", u"MANUALUNINSTALLSUPPORT:YES"},
       u"You cannot remove this patch without first removing the following patch:\r\n\r\nPatch B "
       u"2.0"},
      {{u"MANUALUNINSTALLSUPPORT:YES"},
       u"You cannot remove this patch without first removing one of the other patches that "
       u"exists."},
      {{u"NAME:Patch B"},
       u"This patch can no longer be removed. If you want to remove it, you must remove the entire "
       u"program."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.message));
    PatchedProgram program(c.definitionB);
    Bed& bed = program.bed;
    bed.machine.User().ActOnDialog(sim::SimDialogAction::Click(u"OK"));
    const Outcome run = bed.Run(bed.DefinitionPath());
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_TRUE(bed.machine.User().Unused().empty());
    const auto dialogs = bed.machine.User().Dialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].layout.name, u"Notice2");
    EXPECT_EQ(dialogs[0].Control(u"Label1").text, c.message);
    // The working copy goes at the restart, with its folder.
    bed.machine.Restart();
    EXPECT_EQ(sim::DiffText(sim::Diff(run.before, bed.machine.Snapshot())),
              "changed file C:\\Program Files\\Sample\\qozun.dat (attributes 0x20 -> 0x3)\n");
  }
}

// The main program's uninstall runs its patches with "/AUTO": never refused, and each takes its
// line out of the main definition, which keeps its encoding.
TEST(MainRunList, AnAutomaticPatchUninstallIsNeverRefusedAndLeavesTheRunList) {
  PatchedProgram program({u"NAME:Patch B", u"VERSION:2.0", u"MANUALUNINSTALLSUPPORT:YES"});
  Bed& bed = program.bed;
  const Outcome run = bed.Run(bed.DefinitionPath() + u" /AUTO");
  EXPECT_EQ(run.exitCode, 0u);
  EXPECT_TRUE(bed.machine.User().Dialogs().empty());
  EXPECT_FALSE(bed.machine.Files().FileExists(PatchedProgram::kSampleFile));
  EXPECT_EQ(bed.machine.Files().Find(kMain)->content,
            EncodeTextLines(MainDefinition({kLineB}), TextFileEncoding::kUtf16LeBom));
  EXPECT_FALSE(bed.machine.Files().FileExists(u"C:\\Program Files\\Sample\\untemp.dat"));
  bed.machine.Restart();
  EXPECT_TRUE(bed.owned.NothingElseTouched(run.before, bed.machine.Snapshot()));
}

// The main program's own uninstall, as the list of installed programs starts it silently, runs
// its patch's uninstall through its working copy (which lives in a folder of its own in the
// temporary folder): the patch's file, its definition, its line in the patch list and its
// uninstall entry go with the patch's run, before the main program's files.
TEST(MainRunList, TheMainProgramsUninstallRunsItsPatchThroughItsWorkingCopy) {
  constexpr char16_t kPatchDefinition[] = u"C:\\Program Files\\Sample\\qozun-update.dat";
  constexpr char16_t kPatchFile[] = u"C:\\Program Files\\Sample\\update.txt";
  constexpr char16_t kPatchList[] = u"C:\\Program Files\\Sample\\qozpatch.dat";
  constexpr char16_t kPatchEntry[] =
      u"HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Sample Update 1.1";
  constexpr char16_t kProgramFile[] = u"C:\\Program Files\\Sample\\sample.exe";
  Bed bed;
  bed.InstallFile(kProgramFile).InstallFile(kPatchFile).InstallFile(kPatchList);
  bed.InstallKey(kPatchEntry);
  bed.machine.Files().PutFile(kPatchList,
                              EncodeTextLines({u"Sample Update/*\\1.1"}, TextFileEncoding::kAnsi));
  DefinitionBuilder()
      .Info(u"NAME:Sample Update")
      .Info(u"VERSION:1.1")
      .Info(u"TYPE:PATCH")
      .Info(u"64BITMODE:1")
      .Info(u"MANUALUNINSTALLSUPPORT:YES")
      .Misc(u"ADDEDAUTORUNUNINSTALLTO:" + bed.DefinitionPath())
      .Registry(
          u"DELETEKEY:HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\"
          u"Uninstall\\Sample Update 1.1")
      .File(kPatchFile)
      .WriteTo(bed.machine, kPatchDefinition);
  bed.owned.MayWrite(kPatchDefinition).MayWrite(u"C:\\Program Files\\Sample\\untemp.dat");
  bed.Define(DefinitionBuilder()
                 .Info(u"NAME:Sample")
                 .RunProgram(u"C:\\Program Files\\Sample\\qozun.exe " +
                             std::u16string(kPatchDefinition) + u" /AUTO")
                 .File(kProgramFile));

  const Outcome run = bed.Run(bed.DefinitionPath() + u" /SILENT");
  EXPECT_EQ(run.exitCode, 0u);
  for (const char16_t* gone : {kPatchFile, kPatchDefinition, kPatchList, kProgramFile})
    EXPECT_FALSE(bed.machine.Files().FileExists(gone)) << ToUtf8(gone);
  EXPECT_FALSE(bed.machine.RegistryTree().KeyExists(kPatchEntry));
  // The patch's uninstall is the working copy itself, started once more.
  const sim::SimProcess& copy = *bed.machine.StartedBy(bed.LastRun().process().pid()).at(0);
  const auto patchRuns = bed.machine.StartedBy(copy.pid());
  ASSERT_EQ(patchRuns.size(), 1u);
  EXPECT_EQ(patchRuns[0]->imagePath, copy.imagePath);
  EXPECT_TRUE(Contains(patchRuns[0]->commandLine,
                       std::u16string(kPatchDefinition) + u" /AUTO /PP /RUNFROMUN"));
  EXPECT_EQ(patchRuns[0]->exitCode(), 0u);
  bed.machine.Restart();
  EXPECT_TRUE(bed.owned.NothingElseTouched(run.before, bed.machine.Snapshot()));
}

}  // namespace
}  // namespace qoz::testing
