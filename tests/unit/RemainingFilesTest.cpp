// The remaining files of an uninstall: the ignorable files that go without a word, the dialog's
// list and what each answer does (interactive and automatic runs), the entries left out of the
// list (scheduled already, the ignorable ones kept with the program folder), the VirtualStore
// copy, a list too long to show, files in use, and the folders of Windows and of the user that
// are never emptied. Each checks the machine's differences.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "base/Text.h"
#include "core/SystemFolders.h"
#include "files/FileOperations.h"
#include "platform/sim/SimFaults.h"
#include "platform/sim/SimMachine.h"
#include "steps/RemainingFiles.h"
#include "tests/support/LanguageRun.h"
#include "ui/FormControl.h"
#include "ui/UninstallRemainingFilesForm.h"

namespace qoz::testing {
namespace {

using sim::SimDialog;
using A = sim::SimDialogAction;

constexpr char16_t kProgram[] = u"C:\\Program Files\\Sample";
constexpr char16_t kDocument[] = u"C:\\Program Files\\Sample\\My notes.txt";
constexpr char16_t kExtraFolder[] = u"C:\\ProgramData\\Sample Extras";
constexpr char16_t kVirtualStore[] =
    u"C:\\Users\\User\\AppData\\Local\\VirtualStore\\Program Files";

// An English qozun process whose uninstall of C:\Program Files\Sample has reached the
// remaining files: an interactive run unless a test says otherwise.
struct RemainingBed : LanguageRun {
  RemainingBed() {
    EXPECT_FALSE(Load(u"ENGLISH").has_value());
    run.files.LongPathMode = true;
    FindSystemFolders(run);
    run.folders.ProgramFilesFolder = u"C:\\Program Files";
    run.question.ActualCurDir = kProgram;
    run.definition.ProgramName = u"Sample";
    disk().MakeFolders(kProgram);
  }

  // Runs the step with the user's actions; the machine's differences.
  std::string RemoveAndDiff(const std::vector<A>& actions = {}) {
    for (const A& action : actions) machine.User().ActOnDialog(action);
    const sim::SimSnapshot before = machine.Snapshot();
    EXPECT_FALSE(Do([&] { RemoveRemainingFiles(run); }).has_value());
    EXPECT_TRUE(machine.User().Unused().empty()) << "the run left actions unused";
    return sim::DiffText(sim::Diff(before, machine.Snapshot()));
  }

  std::vector<SimDialog> Shown(const std::u16string& name) {
    std::vector<SimDialog> found;
    for (const SimDialog& dialog : machine.User().Dialogs())
      if (dialog.layout.name == name) found.push_back(dialog);
    return found;
  }
  std::vector<SimDialog> RemainingDialogs() { return Shown(u"UninstallRemainingFiles"); }
  // The list of the one remaining-files dialog shown.
  std::u16string ListText() {
    const auto dialogs = RemainingDialogs();
    EXPECT_EQ(dialogs.size(), 1u);
    return dialogs.empty() ? u"" : dialogs.front().Control(u"TextBoxW1").text;
  }
};

// A folder that cannot be read whole does not show what remains in it. A silent run keeps the
// remaining files, so it keeps them all, those it did not see too, and the program folder that
// is to go stays with them, neither emptied nor scheduled for the restart; the same when the
// folder's first entry or a later one cannot be read.
TEST(RemainingFiles, WhatAFolderThatCannotBeReadWholeHoldsStays) {
  for (const sim::SimCall call : {sim::SimCall::FindFirstFileW, sim::SimCall::FindNextFileW}) {
    SCOPED_TRACE(sim::SimCallName(call));
    RemainingBed bed;
    bed.run.question.AutoUninstallMode = kFlagTrue;
    bed.run.definition.RemoveProgramFolder = true;
    bed.disk().PutText(kDocument, "the user's");
    bed.disk().PutText(u"C:\\Program Files\\Sample\\Logs\\today.log", "log");
    bed.machine.Faults().Fail(call, 5, sim::SimFaults::kAlways);
    EXPECT_EQ(bed.RemoveAndDiff(), "");
    EXPECT_TRUE(bed.RemainingDialogs().empty());
  }
}

TEST(RemainingFiles, IgnorableFilesGoWithoutADialog) {
  RemainingBed bed;
  const std::u16string p = kProgram;
  bed.disk().PutText(p + u"\\Thumbs.db", "cache");
  bed.disk().PutText(p + u"\\desktop.ini", "[.ShellClassInfo]");
  bed.disk().Find(p + u"\\desktop.ini")->attributes = sim::kAttributeHidden | sim::kAttributeSystem;
  bed.disk().PutText(p + u"\\Help\\sample.GID", "index");
  // A folder that setup made, holding only a thumbnail cache one level down.
  bed.disk().PutText(u"C:\\ProgramData\\Sample\\Pictures\\Thumbs.db", "cache");
  bed.run.SetupCreatedFolders = {u"C:\\ProgramData\\Sample"};

  EXPECT_EQ(bed.RemoveAndDiff(),
            "removed folder C:\\Program Files\\Sample\n"
            "removed file C:\\Program Files\\Sample\\desktop.ini\n"
            "removed folder C:\\Program Files\\Sample\\Help\n"
            "removed file C:\\Program Files\\Sample\\Help\\sample.GID\n"
            "removed file C:\\Program Files\\Sample\\Thumbs.db\n"
            "removed folder C:\\ProgramData\\Sample\n"
            "removed folder C:\\ProgramData\\Sample\\Pictures\n"
            "removed file C:\\ProgramData\\Sample\\Pictures\\Thumbs.db\n");
  EXPECT_TRUE(bed.machine.User().Dialogs().empty());
  EXPECT_EQ(bed.run.RebootState, 0);
  EXPECT_TRUE(bed.run.files.FileList.empty());
}

// A name that only contains an ignorable name is the user's: it is asked about.
TEST(RemainingFiles, OnlyWholeIgnorableNamesAreIgnorable) {
  RemainingBed bed;
  const std::u16string p = kProgram;
  bed.disk().PutText(p + u"\\Thumbs.db", "cache");
  bed.disk().PutText(p + u"\\notes on thumbs.db.txt", "the user's");
  bed.disk().PutText(p + u"\\old.gid\\letter.doc", "the user's");
  EXPECT_EQ(bed.RemoveAndDiff({A::Click(u"No")}),
            "removed file C:\\Program Files\\Sample\\Thumbs.db\n");
  EXPECT_EQ(bed.ListText(), p + u"\\notes on thumbs.db.txt\r\n" + p + u"\\old.gid\r\n" + p +
                                u"\\old.gid\\letter.doc\r\n");
}

TEST(RemainingFiles, TheAnswersDecideAboutAUsersDocument) {
  struct Case {
    const char* what;
    bool automatic;
    bool promptRemaining;  // "/PR"
    std::int16_t autoKeep;
    std::vector<A> actions;
    bool dialog;
    bool deleted;
  };
  const Case cases[] = {
      {"No", false, false, 0, {A::Click(u"No")}, true, false},
      {"Yes, then Yes", false, false, 0, {A::Click(u"Yes"), A::Click(u"Yes")}, true, true},
      {"Yes, then No", false, false, 0, {A::Click(u"Yes"), A::Click(u"No")}, true, false},
      {"Yes, then the confirmation's close box",
       false,
       false,
       0,
       {A::Click(u"Yes"), A::CloseBox()},
       true,
       false},
      {"the close box", false, false, 0, {A::CloseBox()}, true, false},
      {"Enter presses No", false, false, 0, {A::Enter()}, true, false},
      {"Windows ends the dialog", false, false, 0, {A::EndSession()}, true, false},
      {"the definition keeps extra files", false, false, 1, {}, false, false},
      {"automatic without /PR", true, false, 0, {}, false, false},
      {"automatic with /PR, No", true, true, 0, {A::Click(u"No")}, true, false},
      {"automatic with /PR, Yes, Yes",
       true,
       true,
       0,
       {A::Click(u"Yes"), A::Click(u"Yes")},
       true,
       true},
  };
  const std::string deleted =
      "removed folder C:\\Program Files\\Sample\n"
      "removed folder C:\\Program Files\\Sample\\Logs\n"
      "removed file C:\\Program Files\\Sample\\Logs\\today.log\n"
      "removed file C:\\Program Files\\Sample\\My notes.txt\n"
      "removed folder C:\\ProgramData\\Sample\n"
      "removed folder C:\\ProgramData\\Sample Extras\n"
      "removed file C:\\ProgramData\\Sample\\state.bin\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RemainingBed bed;
    bed.run.question.AutoUninstallMode = c.automatic ? kFlagTrue : kFlagFalse;
    bed.run.question.PROMPTREMAINING = c.promptRemaining ? kFlagTrue : kFlagFalse;
    bed.run.definition.AutoKeepExtraFiles = c.autoKeep;
    bed.disk().PutText(kDocument, "the user's");
    bed.disk().PutText(u"C:\\Program Files\\Sample\\Logs\\today.log", "log");
    bed.disk().PutText(u"C:\\ProgramData\\Sample\\state.bin", "state");
    bed.run.SetupCreatedFolders = {u"C:\\ProgramData\\Sample"};
    bed.disk().MakeFolders(kExtraFolder);
    bed.run.definition.ProgramFoldersToRemove = {kExtraFolder};

    EXPECT_EQ(bed.RemoveAndDiff(c.actions), c.deleted ? deleted : "");
    ASSERT_EQ(bed.RemainingDialogs().size(), c.dialog ? 1u : 0u);
    EXPECT_EQ(bed.Shown(u"Notice2").size(), c.actions.size() == 2 ? 1u : 0u);
    if (c.dialog) {
      EXPECT_EQ(bed.ListText(),
                u"C:\\Program Files\\Sample\\Logs\r\n"
                u"C:\\Program Files\\Sample\\Logs\\today.log\r\n"
                u"C:\\Program Files\\Sample\\My notes.txt\r\n"
                u"C:\\ProgramData\\Sample\\state.bin\r\n");
    }
    EXPECT_EQ(bed.run.RebootState, 0);
    EXPECT_TRUE(bed.run.files.FileList.empty()) << "the lists are cleared at the end";
  }
}

// While the dialog is open, a user who may write the program folder replaces its Logs folder by
// a junction to a folder of theirs with a file of the same name. Yes and Yes then delete what is
// the program's and nothing behind the junction.
TEST(RemainingFiles, AFolderSwappedWhileTheDialogIsOpenSendsNoDeletionElsewhere) {
  constexpr char16_t kLogs[] = u"C:\\Program Files\\Sample\\Logs";
  constexpr char16_t kElsewhere[] = u"C:\\Users\\User\\Documents\\Logs";
  RemainingBed bed;
  bed.disk().PutText(kDocument, "the user's");
  bed.disk().PutText(std::u16string(kLogs) + u"\\today.log", "log");
  bed.disk().PutText(std::u16string(kElsewhere) + u"\\today.log", "theirs");
  std::optional<sim::SimSnapshot> swapped;
  const auto swap = [&](const port::DialogSpec&) {
    ASSERT_TRUE(bed.disk().SwapForJunction(kLogs, kElsewhere));
    swapped = bed.machine.Snapshot();
  };
  for (const A& action : {A::Look(swap), A::Click(u"Yes"), A::Click(u"Yes")})
    bed.machine.User().ActOnDialog(action);
  EXPECT_FALSE(bed.Do([&] { RemoveRemainingFiles(bed.run); }).has_value());
  ASSERT_TRUE(swapped);
  EXPECT_EQ(bed.disk().Text(std::u16string(kElsewhere) + u"\\today.log"), "theirs");
  // The program's own file went; the moved folder and the junction stay, and with them the
  // program folder, which is left for the restart.
  EXPECT_EQ(sim::DiffText(sim::Diff(*swapped, bed.machine.Snapshot())),
            "removed file C:\\Program Files\\Sample\\My notes.txt\n"
            "added pending operation C:\\Program Files\\Sample (delete)\n");
  EXPECT_EQ(bed.run.files.RefusedDeletions,
            (std::vector<std::u16string>{std::u16string(kLogs) + u"\\today.log", kLogs}));
}

TEST(RemainingFiles, TheDialogAndItsConfirmationAreLaidOutAsDesigned) {
  RemainingBed bed;
  bed.disk().PutText(kDocument, "the user's");
  (void)bed.RemoveAndDiff({A::Click(u"Yes"), A::Click(u"No")});
  const SimDialog dialog = bed.RemainingDialogs().at(0);
  const port::DialogSpec& layout = dialog.layout;
  const auto px = [](int twips) { return TwipsToPixels(twips, 96); };
  EXPECT_EQ(layout.caption, u"Sample Uninstall");
  EXPECT_EQ(layout.iconGroup, u"MAINSETUP");
  EXPECT_TRUE(layout.clientSize && layout.centreOnScreen);
  EXPECT_FALSE(layout.showInTaskbar);
  EXPECT_EQ(layout.width, px(8310));
  EXPECT_EQ(layout.height, px(4980));
  EXPECT_EQ(layout.font.sizePoints, 9.75) << "the form keeps its size";

  struct Expected {
    const char16_t* name;
    port::ControlKind kind;
    int left, top, width, height;
    double size;
    std::u16string text;
  };
  const Expected expected[] = {
      {u"lblRemainingTitle", port::ControlKind::kLabel, 120, 120, 8055, 1215, 10,
       u"The program itself has been removed, however some files still exist that were not "
       u"originally installed by this program. The files are shown below. You should make sure "
       u"these are files you do not want to keep before deleting them. If you delete these, it "
       u"will be permanent."},
      {u"TextBoxW1", port::ControlKind::kTextBox, 120, 1440, 8055, 1935, 10,
       std::u16string(kDocument) + u"\r\n"},
      {u"lblRemainDeleteQuestion", port::ControlKind::kLabel, 120, 3720, 8055, 495, 10,
       u"Do you want to delete these files?"},
      {u"Command1", port::ControlKind::kButton, 4680, 4200, 1575, 585, 11, u"Yes"},
      {u"Command2", port::ControlKind::kButton, 6480, 4200, 1695, 585, 11, u"No"},
  };
  for (const Expected& e : expected) {
    SCOPED_TRACE(ToUtf8(e.name));
    const port::ControlSpec& control = dialog.Control(e.name);
    EXPECT_EQ(control.kind, e.kind);
    EXPECT_EQ(control.left, px(e.left));
    EXPECT_EQ(control.top, px(e.top));
    EXPECT_EQ(control.width, px(e.width));
    EXPECT_EQ(control.height, px(e.height));
    EXPECT_EQ(control.font.sizePoints, e.size);
    EXPECT_EQ(control.text, e.text);
  }
  EXPECT_TRUE(dialog.Control(u"lblRemainDeleteQuestion").font.bold);
  EXPECT_TRUE(dialog.Control(u"Command2").font.bold);
  EXPECT_TRUE(dialog.Control(u"Command2").isDefault) << "Enter keeps the files";
  EXPECT_FALSE(dialog.Control(u"Command1").isDefault);

  const auto notices = bed.Shown(u"Notice2");
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].layout.caption, u"Sample Uninstall");
  EXPECT_EQ(bed.run.question.TheCaptionLine,
            u"Are you sure that you want to delete these files?  They cannot be restored once "
            u"they have been deleted.");
}

// A language of size class 1 gives every control size 12; the form keeps its own.
TEST(RemainingFiles, TheLargerSizeClassGivesEveryControlTwelvePoints) {
  RemainingBed bed;
  EXPECT_FALSE(bed.Load(u"JAPANESE").has_value());
  bed.disk().PutText(kDocument, "the user's");
  (void)bed.RemoveAndDiff({A::Click(u"Command2")});
  const SimDialog dialog = bed.RemainingDialogs().at(0);
  for (const char16_t* name :
       {u"lblRemainingTitle", u"TextBoxW1", u"lblRemainDeleteQuestion", u"Command1", u"Command2"})
    EXPECT_EQ(dialog.Control(name).font.sizePoints, 12) << ToUtf8(name);
  EXPECT_EQ(dialog.layout.font.sizePoints, 9.75);
  EXPECT_EQ(dialog.layout.caption, u"Sample のアンインストール");
}

// With the program folder kept, its ignorable files are the user's business: shown, not deleted.
TEST(RemainingFiles, IgnorableFilesAreShownWhileTheProgramFolderStays) {
  RemainingBed bed;
  bed.run.definition.RemoveProgramFolder = false;
  bed.disk().PutText(u"C:\\Program Files\\Sample\\Thumbs.db", "cache");
  EXPECT_EQ(bed.RemoveAndDiff({A::Click(u"No")}), "");
  EXPECT_EQ(bed.ListText(), u"C:\\Program Files\\Sample\\Thumbs.db\r\n");
}

// A shared file another program still counts on, in a folder setup created, is neither offered
// nor deleted, and its folder stays; the rest of the folder goes after Yes twice.
TEST(RemainingFiles, SharedFilesOthersCountOnStay) {
  RemainingBed bed;
  const std::u16string common = u"C:\\Program Files\\Common Files\\Sample";
  const std::u16string shared = common + u"\\shared.dll";
  bed.disk().PutText(shared, "library");
  bed.disk().PutText(common + u"\\old.log", "log");
  bed.run.SetupCreatedFolders = {common};
  bed.machine.RegistryTree().SetDword(
      u"HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs", shared, 1);
  EXPECT_EQ(bed.RemoveAndDiff({A::Click(u"Yes"), A::Click(u"Yes")}),
            "removed file C:\\Program Files\\Common Files\\Sample\\old.log\n"
            "removed folder C:\\Program Files\\Sample\n");
  EXPECT_EQ(bed.ListText(), u"C:\\Program Files\\Common Files\\Sample\\old.log\r\n");
}

// The platform's pending work is never a leftover: a backup folder that still holds its index
// (copies a restore kept) and an in-use processing folder that still holds its list (this
// run's or an earlier one's) are neither offered nor deleted, ignorable names or not, and the
// folders that hold them are not scheduled for a restart that could not remove them. An
// in-use folder whose list is gone (its helper has run) is ignorable as before, and so is a
// backup folder without its index.
TEST(RemainingFiles, ThePlatformsPendingWorkIsNeitherOfferedNorDeleted) {
  RemainingBed bed;
  const std::u16string p = kProgram;
  const std::u16string platform = u"C:\\ProgramData\\QOZ Setup Installer Platform";
  const std::u16string inUse = platform + u"\\InUseProcessing";
  bed.run.definition.RemoveProgramFolder = true;
  bed.run.SetupCreatedFolders = {platform};
  bed.run.definition.ProgramFoldersToRemove = {inUse + u"\\1"};
  bed.run.InUseFolder = inUse + u"\\2";
  bed.run.PendingAtRebootList = {p + u"\\OverwriteFileBackups\\ovindex.dat"};
  for (const std::u16string& kept :
       {p + u"\\OverwriteFileBackups\\ovindex.dat", p + u"\\OverwriteFileBackups\\a.ini",
        p + u"\\SystemFileBackups\\1\\ovindex.dat", p + u"\\SystemFileBackups\\1\\x.dll",
        inUse + u"\\1\\QOZregisf.dat", inUse + u"\\1\\QOZExtraProc.exe",
        inUse + u"\\2\\QOZregisf.dat", inUse + u"\\2\\QOZExtraProc.exe"})
    bed.disk().PutText(kept, "pending");
  bed.disk().PutText(inUse + u"\\3\\QOZExtraProc.exe", "done with");
  bed.disk().PutText(p + u"\\SystemFileBackups\\2\\y.dll", "no index");

  EXPECT_EQ(bed.RemoveAndDiff({A::Click(u"Yes"), A::Click(u"Yes")}),
            "removed folder C:\\Program Files\\Sample\\SystemFileBackups\\2\n"
            "removed file C:\\Program Files\\Sample\\SystemFileBackups\\2\\y.dll\n"
            "removed folder C:\\ProgramData\\QOZ Setup Installer Platform\\InUseProcessing\\3\n"
            "removed file C:\\ProgramData\\QOZ Setup Installer "
            "Platform\\InUseProcessing\\3\\QOZExtraProc.exe\n");
  EXPECT_EQ(bed.ListText(),
            u"C:\\Program Files\\Sample\\SystemFileBackups\\2\r\n"
            u"C:\\Program Files\\Sample\\SystemFileBackups\\2\\y.dll\r\n");
  EXPECT_EQ(bed.run.RebootState, 0);
}

// A file another program counts on, at the top of the program folder that is to go, in either
// registry view and however the count spells its path, survives the sweep of the folder's files
// and the remaining files: silently (nothing is offered, so the folder's files are swept) and
// after Yes twice to a user's document beside it. The folder stays, scheduled for the restart,
// which leaves it while it holds the file. A file with a count of 0 is a remaining file.
TEST(RemainingFiles, AFileOthersCountOnSurvivesTheSweepOfTheProgramFolder) {
  constexpr char16_t k64[] = u"HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";
  constexpr char16_t k32[] =
      u"HKLM\\SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";
  const std::u16string shared = u"C:\\Program Files\\Sample\\shared.dll";
  struct Case {
    const char16_t* key;
    std::u16string name;  // the value's name: the file's path as another installer wrote it
    std::u16string count;
    bool stays;
  };
  const Case cases[] = {
      {k32, shared, u"1", true},
      {k64, u"c:/program files/sample//SHARED.DLL.", u"3", true},
      {k32, u"C:\\PROGRA~1\\Sample\\shared.dll", u"2 programs", true},
      {k64, shared, u"0", false},
  };
  for (const Case& c : cases) {
    for (const bool silent : {true, false}) {
      SCOPED_TRACE(ToUtf8(c.name) + (silent ? " (silent)" : " (Yes twice)"));
      RemainingBed bed;
      bed.disk().PutText(shared, "another program's library");
      bed.machine.RegistryTree().SetString(c.key, c.name, c.count);
      std::vector<A> answers;
      std::string documentGoes;
      if (silent) {
        bed.run.question.AutoUninstallMode = kFlagTrue;
      } else {
        bed.disk().PutText(kDocument, "the user's");
        answers = {A::Click(u"Yes"), A::Click(u"Yes")};
        documentGoes = "removed file C:\\Program Files\\Sample\\My notes.txt\n";
      }
      const std::string diff = bed.RemoveAndDiff(answers);
      if (c.stays) {
        EXPECT_EQ(diff,
                  documentGoes + "added pending operation C:\\Program Files\\Sample (delete)\n");
        if (!silent) {
          EXPECT_EQ(bed.ListText(), std::u16string(kDocument) + u"\r\n");
        }
        bed.machine.Restart();
        EXPECT_NE(bed.disk().Find(shared), nullptr);
        EXPECT_NE(bed.disk().Find(kProgram), nullptr);
      } else if (silent) {
        EXPECT_EQ(diff, "");  // an uncounted file is a remaining file, kept by a silent run
      } else {
        EXPECT_EQ(diff, "removed folder C:\\Program Files\\Sample\n" + documentGoes +
                            "removed file C:\\Program Files\\Sample\\shared.dll\n");
        EXPECT_EQ(bed.ListText(), std::u16string(kDocument) + u"\r\n" + shared + u"\r\n");
      }
    }
  }
}

// What waits for the restart is not offered again; the "REM" option shows the dialog anyway,
// with its sample lines.
TEST(RemainingFiles, ScheduledEntriesAreLeftOutAndREMShowsTheDialog) {
  RemainingBed bed;
  const std::u16string engine = u"C:\\Program Files\\Sample\\engine.dll";
  bed.disk().PutText(engine, "in use");
  bed.run.PendingAtRebootList = {u"c:\\program files\\SAMPLE\\engine.dll"};
  bed.run.definition.UninstallDiagFlags = u"lang,rem";
  EXPECT_EQ(bed.RemoveAndDiff({A::Click(u"No")}), "");
  std::u16string samples;
  for (int i = 0; i < 30; ++i)
    samples +=
        u"C:\\My Folder\\My Subfolder is really fairly long\\My 2nd subfolder is almost as "
        u"long\\My file.exe\r\n";
  EXPECT_EQ(bed.ListText(), samples);
}

// The VirtualStore copy's files are listed with the program folder's and go with them; the
// copy's folder goes at the end.
TEST(RemainingFiles, TheVirtualStoreCopyGoesWithTheProgramFolder) {
  RemainingBed bed;
  const std::u16string copy = std::u16string(kVirtualStore) + u"\\Sample";
  bed.run.VirtualStoreRoot = kVirtualStore;
  bed.run.ProgramFolderName = u"Sample";
  bed.run.RemoveVirtualStoreCopy = true;
  bed.disk().PutText(kDocument, "the user's");
  bed.disk().PutText(copy + u"\\settings.ini", "virtualised");
  bed.disk().PutText(copy + u"\\Thumbs.db", "cache");
  bed.disk().PutText(std::u16string(kVirtualStore) + u"\\Other\\other.ini", "another program's");

  EXPECT_EQ(bed.RemoveAndDiff({A::Click(u"Yes"), A::Click(u"Yes")}),
            "removed folder C:\\Program Files\\Sample\n"
            "removed file C:\\Program Files\\Sample\\My notes.txt\n"
            "removed folder C:\\Users\\User\\AppData\\Local\\VirtualStore\\Program Files\\Sample\n"
            "removed file C:\\Users\\User\\AppData\\Local\\VirtualStore\\Program "
            "Files\\Sample\\settings.ini\n"
            "removed file C:\\Users\\User\\AppData\\Local\\VirtualStore\\Program "
            "Files\\Sample\\Thumbs.db\n");
  EXPECT_EQ(bed.ListText(), std::u16string(kDocument) + u"\r\n" + copy + u"\\settings.ini\r\n");
}

// A list past two million characters is cut with the IMPORTANT line; Yes still deletes every
// entry. Long names make it a few hundred files.
TEST(RemainingFiles, AListTooLongToShowIsCutButEverythingGoes) {
  RemainingBed bed;
  std::u16string deep = kProgram;
  for (int level = 0; level < 8; ++level) deep += u"\\" + std::u16string(240, u'a' + level);
  const int files = 1000;
  for (int i = 0; i < files; ++i)
    bed.disk().PutText(
        deep + u"\\" + FromUtf8(std::to_string(100000 + i)) + std::u16string(230, u'x'), "data");
  const sim::SimSnapshot before = bed.machine.Snapshot();
  (void)bed.RemoveAndDiff({A::Click(u"Yes"), A::Click(u"Yes")});

  const std::u16string list = bed.ListText();
  EXPECT_GT(list.size(), kRemainingListMaxChars);
  EXPECT_LT(list.size(), kRemainingListMaxChars + 3000);
  const std::u16string cut = kRemainingListCutLine;
  ASSERT_GE(list.size(), cut.size());
  EXPECT_EQ(list.substr(list.size() - cut.size()), cut);
  EXPECT_EQ(list.substr(list.size() - cut.size() - 2, 2), u"\r\n");
  EXPECT_EQ(cut,
            u"<IMPORTANT: There are more files and/or folders that cannot be shown in this window "
            u"due to reaching max memory available. They will still be deleted as well though if "
            u"you choose to delete these files.>");
  EXPECT_FALSE(bed.disk().Find(kProgram)) << "every file and folder went";
  Ownership owned;
  owned.Owns(kProgram);
  EXPECT_TRUE(owned.OwnedGone(before, bed.machine.Snapshot()));
}

// A file Windows refuses because it is loaded goes at the restart, and so does the program
// folder that still holds it.
TEST(RemainingFiles, FilesInUseGoAtTheRestart) {
  RemainingBed bed;
  const std::u16string loaded = u"C:\\Program Files\\Sample\\plugin.dll";
  bed.disk().PutText(loaded, "loaded");
  bed.disk().PutText(kDocument, "the user's");
  bed.machine.CreateProcess(u"C:\\Tools\\host.exe", u"host.exe").modules.push_back(loaded);

  const std::string changes = bed.RemoveAndDiff({A::Click(u"Yes"), A::Click(u"Yes")});
  EXPECT_EQ(bed.run.RebootState, 1);
  EXPECT_EQ(bed.run.PendingAtRebootList, std::vector<std::u16string>{loaded});
  EXPECT_TRUE(Contains(FromUtf8(changes), u"removed file C:\\Program Files\\Sample\\My notes.txt"));
  EXPECT_TRUE(bed.disk().FileExists(loaded));
  bed.machine.Restart();
  EXPECT_FALSE(bed.disk().FileExists(loaded));
  EXPECT_FALSE(bed.disk().Find(kProgram)) << "the program folder went at the restart";
}

// The extra program folders go when empty; one that something holds goes at the restart.
TEST(RemainingFiles, ExtraProgramFoldersGoNowOrAtTheRestart) {
  RemainingBed bed;
  const std::u16string held = u"C:\\ProgramData\\Sample Held";
  bed.disk().MakeFolders(kExtraFolder);
  bed.disk().PutText(held + u"\\lock.bin", "held");
  bed.run.definition.ProgramFoldersToRemove = {held, kExtraFolder};
  const std::string changes = bed.RemoveAndDiff();
  EXPECT_TRUE(Contains(FromUtf8(changes), u"removed folder C:\\ProgramData\\Sample Extras\n"));
  EXPECT_TRUE(bed.disk().FileExists(held + u"\\lock.bin"));
  EXPECT_EQ(bed.run.RebootState, 1);
}

// A program folder or a setup-created folder that is a folder of Windows or of a user is never
// emptied, whatever the answers, and nothing in it is listed.
TEST(RemainingFiles, ProtectedFoldersAreNeverEmptied) {
  const std::u16string protectedFolders[] = {
      u"C:",
      u"C:\\Users\\User\\Documents",
      u"C:\\Program Files",
      u"C:\\ProgramData",
      u"C:\\Users\\User",
      u"C:\\Windows",
  };
  for (const std::u16string& folder : protectedFolders) {
    SCOPED_TRACE(ToUtf8(folder));
    {
      // As the program folder: nothing is listed, nothing asked, nothing removed.
      RemainingBed bed;
      bed.run.question.ActualCurDir = folder;
      bed.disk().PutText(folder + u"\\precious.doc", "the user's");
      bed.disk().PutText(folder + u"\\Thumbs.db", "cache");
      bed.run.definition.ProgramFoldersToRemove = {folder};
      EXPECT_EQ(bed.RemoveAndDiff(), "");
      EXPECT_TRUE(bed.RemainingDialogs().empty());
    }
    {
      // As a folder setup created: the program's own files go, the protected folder's stay and
      // are not listed.
      RemainingBed bed;
      bed.disk().PutText(kDocument, "the user's");
      bed.disk().PutText(folder + u"\\precious.doc", "the user's");
      bed.disk().PutText(folder + u"\\Thumbs.db", "cache");
      bed.run.SetupCreatedFolders = {folder};
      bed.run.definition.ProgramFoldersToRemove = {folder};
      EXPECT_EQ(bed.RemoveAndDiff({A::Click(u"Yes"), A::Click(u"Yes")}),
                "removed folder C:\\Program Files\\Sample\n"
                "removed file C:\\Program Files\\Sample\\My notes.txt\n");
      EXPECT_EQ(bed.ListText(), std::u16string(kDocument) + u"\r\n");
    }
  }
}

// A failing call or a kill anywhere in the step, with the user answering Yes twice: whatever
// happens, nothing outside the program's folders changes, and the protected folders that the
// definition names as its own keep every file.
TEST(RemainingFiles, AFaultAnywhereTouchesNothingOutsideTheProgramsFolders) {
  const std::u16string documents = u"C:\\Users\\User\\Documents";
  const auto prepare = [&](RemainingBed& bed) {
    const std::u16string p = kProgram;
    bed.disk().PutText(kDocument, "the user's");
    bed.disk().PutText(p + u"\\Logs\\today.log", "log");
    bed.disk().PutText(p + u"\\desktop.ini", "[.ShellClassInfo]");
    bed.disk().PutText(u"C:\\ProgramData\\Sample\\Cache\\Thumbs.db", "cache");
    bed.disk().PutText(u"C:\\ProgramData\\Sample\\state.bin", "state");
    bed.disk().PutText(documents + u"\\precious.doc", "the user's");
    bed.disk().PutText(documents + u"\\Thumbs.db", "cache");
    bed.disk().MakeFolders(kExtraFolder);
    bed.run.SetupCreatedFolders = {u"C:\\ProgramData\\Sample", documents};
    bed.run.definition.ProgramFoldersToRemove = {kExtraFolder, documents};
    bed.machine.User().ActOnDialog(A::Click(u"Yes"));
    bed.machine.User().ActOnDialog(A::Click(u"Yes"));
  };
  Ownership writable;
  writable.MayWrite(kProgram).MayWrite(u"C:\\ProgramData\\Sample").MayWrite(kExtraFolder);
  // A file in use is scheduled for the restart by its short name.
  writable.MayWrite(u"C:\\PROGRA~1\\Sample");

  RemainingBed clean;
  prepare(clean);
  const sim::SimSnapshot cleanBefore = clean.machine.Snapshot();
  const std::uint64_t start = clean.machine.Faults().CallCount();
  EXPECT_FALSE(clean.Do([&] { RemoveRemainingFiles(clean.run); }).has_value());
  const std::uint64_t calls = clean.machine.Faults().CallCount() - start;
  EXPECT_FALSE(clean.disk().Find(kProgram));
  EXPECT_FALSE(clean.disk().Find(u"C:\\ProgramData\\Sample"));
  EXPECT_TRUE(writable.NothingElseTouched(cleanBefore, clean.machine.Snapshot()));
  ASSERT_GT(calls, 20u);

  for (const bool kill : {false, true}) {
    for (std::uint64_t k = 1; k <= calls; ++k) {
      RemainingBed faulty;
      prepare(faulty);
      const sim::SimSnapshot before = faulty.machine.Snapshot();
      sim::SimFaults& faults = faulty.machine.Faults();
      kill ? faults.KillAtCall(k) : faults.FailNthCall(k);
      (void)faulty.Do([&] { RemoveRemainingFiles(faulty.run); });
      SCOPED_TRACE((kill ? "killed at call " : "failed call ") + std::to_string(k) + ": " +
                   faults.Report());
      EXPECT_TRUE(writable.NothingElseTouched(before, faulty.machine.Snapshot()));
      EXPECT_TRUE(faulty.disk().FileExists(documents + u"\\precious.doc"));
      EXPECT_TRUE(faulty.disk().FileExists(documents + u"\\Thumbs.db"));
    }
  }
}

}  // namespace
}  // namespace qoz::testing
