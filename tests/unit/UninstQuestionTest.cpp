// The confirmation dialog as whole working runs of qozun show it on the simulated machine: the
// load step's refusals and their order, the account pre-checks, the dialog's looks, and what
// No, the close box and an end from outside do.
#include <gtest/gtest.h>

#include <functional>

#include "base/Text.h"
#include "platform/FileSystem.h"
#include "tests/support/Bed.h"
#include "tests/support/SimRun.h"

namespace qoz {
namespace {

using sim::SimDialogAction;
using sim::SimMachine;
using sim::WindowsRelease;
using testing::Bed;
using testing::DefinitionBuilder;

constexpr char16_t kProgram[] = u"C:\\Program Files\\Sample\\sample.exe";

// What a run showed, each as "kind: title | text".
std::vector<std::string> Seen(const testing::Outcome& outcome) {
  std::vector<std::string> seen;
  for (const sim::SimShown& shown : outcome.shown) {
    if (shown.kind == sim::SimUiKind::kMessageBox) {
      seen.push_back("box: " + ToUtf8(shown.caption) + " | " + ToUtf8(shown.text));
    } else if (shown.kind == sim::SimUiKind::kDialog) {
      const port::DialogSpec& layout = shown.dialog.layout;
      std::string text;
      if (layout.name == u"Notice2") text = ToUtf8(shown.dialog.Control(u"Label1").text);
      if (layout.name == u"UninstQuestion")
        text = ToUtf8(shown.dialog.Control(u"lblUninstallTitle").text);
      seen.push_back(ToUtf8(layout.name) + ": " + ToUtf8(layout.caption) + " | " + text);
    } else {
      seen.push_back("elevation: " + ToUtf8(shown.text));
    }
  }
  return seen;
}

// A machine with the sample program installed; the account that runs qozun and the user at the
// console are set by each test.
struct QuestionBed : Bed {
  explicit QuestionBed(WindowsRelease release = WindowsRelease::k10, bool is64Bit = true)
      : Bed(release, is64Bit) {
    InstallFile(kProgram);
  }

  // Runs the working copy with the definition's path and `switches`.
  testing::Outcome Work(const std::u16string& switches = u"") {
    return Run(DefinitionPath() + u" /PP" + switches);
  }

  // A standard account "Anna" logged on at the console, with a shell that holds her token.
  std::u16string AnnaAtTheConsole(bool withShell) {
    const std::u16string anna = machine.AddUser(u"Anna");
    machine.consoleUserSid = anna;
    machine.Files().MakeFolders(u"C:\\Users\\Anna\\AppData\\Local\\Temp");
    if (withShell) {
      sim::SimProcess& shell = machine.CreateProcess(u"C:\\Windows\\explorer.exe", u"explorer.exe");
      shell.userSid = anna;
      shell.elevated = false;
    }
    return anna;
  }
};

TEST(UninstQuestion, LoadStepRefusalsComeInTheirOrder) {
  struct Case {
    const char* name;
    std::function<void(QuestionBed&)> setUp;
    std::u16string arguments;  // after "qozun.exe "
    std::uint32_t exitCode;
    std::vector<std::string> seen;
    bool is64BitWindows = true;
  };
  const auto define = [](std::initializer_list<const char16_t*> info) {
    return [info](QuestionBed& bed) {
      DefinitionBuilder definition;
      definition.Info(u"NAME:Sample").Info(u"VERSION:1.2").File(kProgram);
      for (const char16_t* line : info) definition.Info(line);
      bed.Define(definition);
    };
  };
  const auto standardUser = [](QuestionBed& bed) {
    bed.machine.FindUser(bed.machine.defaultUserSid)->administrator = false;
  };
  const std::string help =
      "box: Uninstaller Command-Line Help | This uninstaller was created with QOZ Setup 1.0";
  const Case cases[] = {
      {"no definition path: the module information",
       [](QuestionBed&) {},
       u"",
       0,
       {"Notice2: QOZ Setup v1.0 Uninstall Module | QOZ Setup Uninstall Module.  Do NOT delete "
        "this program as it is most likely used by one or more programs on your computer for "
        "uninstall functionality."}},
      {"/HELP with an unreadable definition: its message, not the help",
       [](QuestionBed&) {},
       u"C:\\Nowhere\\qozun.dat /PP /HELP",
       0,
       {"Notice2: Notice | Uninstall Error: The Uninstall file for the program you wish to "
        "uninstall could not be found or accessed. Your program cannot be uninstalled."}},
      {"64-bit installation on 32-bit Windows, before the account checks",
       [&](QuestionBed& bed) {
         define({u"64BITMODE:2", u"ADMINREQ:1"})(bed);
         standardUser(bed);
       },
       u" ",
       2,
       {"Notice2: Error: 64-bit OS required | Error: This program was installed under a 64-bit "
        "OS, but this uninstaller could not detect running under a 64-bit OS, specifically "
        "under WOW64. This program cannot be uninstalled."},
       false},
      {"administrator required, standard user, silent run: shown all the same",
       [&](QuestionBed& bed) {
         define({u"ADMINREQ:1"})(bed);
         standardUser(bed);
       },
       u" /SILENT",
       2,
       {"Notice2: Error: Administrator Required | Error: To uninstall this program, you must "
        "have Administrator rights (you must run this as an Administrator)."}},
      {"rights in effect required, administrator without them",
       [&](QuestionBed& bed) {
         define({u"ADMREQTHREAD:1"})(bed);
         bed.machine.startElevated = false;
       },
       u" /AUTO",
       2,
       {"Notice2: Error: Administrator Required | Error: To uninstall this program, you must "
        "have Administrator rights (you must run this as an Administrator)."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QuestionBed bed(WindowsRelease::k10, c.is64BitWindows);
    c.setUp(bed);
    // Arguments that begin with a blank are switches after the definition's path.
    const testing::Outcome outcome = !c.arguments.empty() && c.arguments[0] == u' '
                                         ? bed.Work(c.arguments)
                                         : bed.Run(c.arguments);
    EXPECT_EQ(outcome.exitCode, c.exitCode);
    EXPECT_EQ(Seen(outcome), c.seen);
  }
}

// The help names the program; it needs a readable definition and ends the run with 0.
TEST(UninstQuestion, HelpNamesTheProgramInEnglish) {
  QuestionBed bed;
  bed.Define(DefinitionBuilder().Info(u"NAME:Sample").Info(u"LANGUAGEFORCE:French").File(kProgram));
  const testing::Outcome outcome = bed.Work(u" /?");
  EXPECT_EQ(outcome.exitCode, 0u);
  const auto boxes = bed.machine.User().MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, u"Uninstaller Command-Line Help");
  EXPECT_TRUE(StartsWith(boxes[0].text,
                         u"This uninstaller was created with QOZ Setup 1.0 and is used to "
                         u"uninstall Sample and any related updates.\r\n\r\nCommand-line "
                         u"switches:\r\n\r\n/SILENT"));
  EXPECT_NE(boxes[0].type & port::kMbSystemModal, 0u);
}

// Who runs the uninstall, for whom, and whether the definition allows it: the account checks
// through the whole load step, each ending with the confirmation dialog (answered No) or a
// refusal.
TEST(UninstQuestion, AccountMatrix) {
  const std::string question =
      "UninstQuestion: Sample Uninstall | Are you sure you want to remove Sample from your "
      "computer?";
  const std::string notAllowed =
      "Notice2: Error: Administrator Not Allowed | Error: You cannot run this uninstall as an "
      "Administrator user. To uninstall this program, please re-run the uninstall under your "
      "account in the normal way (without running as administrator).";
  const std::string required =
      "Notice2: Error: Administrator Required | Error: To uninstall this program, you must have "
      "Administrator rights (you must run this as an Administrator).";
  struct Case {
    const char* name;
    WindowsRelease release;
    std::vector<std::u16string> info;  // program information lines besides the name
    bool administrator;
    bool elevated;
    // 0 the same account, 1 Anna without a shell, 2 Anna with her shell, which this process may
    // open (as with SeDebugPrivilege enabled), 3 the same, but opening it is refused.
    int console;
    std::u16string switches;
    std::uint32_t exitCode;
    std::vector<std::string> seen;
    std::int16_t overTheShoulder;
    bool actsForAnna;
  };
  const Case cases[] = {
      {"administrator required, administrator",
       WindowsRelease::k10,
       {u"ADMINREQ:1"},
       true,
       true,
       0,
       u"",
       0,
       {question},
       0,
       false},
      {"administrator required, standard user",
       WindowsRelease::k10,
       {u"ADMINREQ:1"},
       false,
       false,
       0,
       u"",
       2,
       {required},
       0,
       false},
      {"rights in effect required, filtered token",
       WindowsRelease::k7,
       {u"ADMREQTHREAD:1"},
       true,
       false,
       0,
       u"",
       2,
       {required},
       0,
       false},
      {"rights in effect required, elevated",
       WindowsRelease::k7,
       {u"ADMREQTHREAD:1"},
       true,
       true,
       0,
       u"",
       0,
       {question},
       0,
       false},
      {"over the shoulder 2, no token of Anna's",
       WindowsRelease::k10,
       {},
       true,
       true,
       1,
       u"",
       2,
       {notAllowed},
       2,
       false},
      {"over the shoulder 2, automatic run goes on",
       WindowsRelease::k10,
       {},
       true,
       true,
       1,
       u" /SILENT",
       0,
       {},
       2,
       false},
      {"over the shoulder 2 acting for Anna",
       WindowsRelease::k10,
       {},
       true,
       true,
       2,
       u"",
       0,
       {question},
       2,
       true},
      {"over the shoulder 2, her shell cannot be opened",
       WindowsRelease::k10,
       {},
       true,
       true,
       3,
       u"",
       2,
       {notAllowed},
       2,
       false},
      {"over the shoulder 1: installed for Anna, administrator required",
       WindowsRelease::k10,
       {u"USEDINSTALLMODE:1", u"ADMINREQ:1"},
       true,
       true,
       2,
       u"",
       0,
       {question},
       1,
       true},
      {"over the shoulder 1 without her token: no refusal",
       WindowsRelease::k10,
       {u"USEDINSTALLMODE:1", u"ADMINREQ:1"},
       true,
       true,
       1,
       u"",
       0,
       {question},
       1,
       false},
      {"Windows XP: administrator for a standard user",
       WindowsRelease::kXp,
       {},
       true,
       true,
       1,
       u"",
       2,
       {notAllowed},
       0,
       false},
      {"Windows XP, automatic", WindowsRelease::kXp, {}, true, true, 1, u" /AUTO", 0, {}, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QuestionBed bed(c.release, c.release >= WindowsRelease::kVista);
    DefinitionBuilder definition;
    definition.Info(u"NAME:Sample").File(kProgram);
    for (const auto& line : c.info) definition.Info(line);
    bed.Define(definition);
    bed.machine.FindUser(bed.machine.defaultUserSid)->administrator = c.administrator;
    bed.machine.startElevated = c.elevated;
    if (c.console > 0) bed.AnnaAtTheConsole(c.console >= 2);
    bed.machine.enforceProcessAccess = c.console != 2;
    if (c.seen == std::vector<std::string>{question})
      bed.machine.User().ActOnDialog(SimDialogAction::Click(u"No"));

    const testing::Outcome outcome = bed.Work(c.switches);
    EXPECT_EQ(outcome.exitCode, c.exitCode);
    EXPECT_EQ(Seen(outcome), c.seen);
    const RunContext& run = bed.LastRun().run();
    EXPECT_EQ(run.accounts.OverTheShoulderCase, c.overTheShoulder);
    EXPECT_EQ(run.loggedOnUser.ActForLoggedOnUser, c.actsForAnna);
  }
}

// The warning about the installing user comes only for a definition with an "<IMP>" line, in an
// interactive run; its No ends the run with 2.
TEST(UninstQuestion, InstallingUserWarning) {
  struct Case {
    const char* name;
    std::u16string aclLine;
    std::u16string switches;
    int answer;  // 0: no box expected
    std::uint32_t exitCode;
  };
  const Case cases[] = {
      {"important line, No", u"ACLCUSTOMLINE:x <IMP>", u"", port::kIdNo, 2},
      {"important line, Yes", u"ACLCUSTOMLINE:x <IMP>", u"", port::kIdYes, 0},
      {"ordinary line", u"ACLCUSTOMLINE:x", u"", 0, 0},
      {"automatic run", u"ACLCUSTOMLINE:x <IMP>", u" /AUTO", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QuestionBed bed;
    bed.Define(DefinitionBuilder()
                   .Info(u"NAME:Sample")
                   .Info(u"LOGGEDON_USER_ACCOUNT:OLDPC\\Anna")
                   .Misc(c.aclLine)
                   .File(kProgram));
    if (c.answer != 0) bed.Answer(c.answer);
    bed.machine.User().ActOnDialog(SimDialogAction::Click(u"No"));
    const testing::Outcome outcome = bed.Work(c.switches);
    EXPECT_EQ(outcome.exitCode, c.exitCode);
    const auto boxes = bed.machine.User().MessageBoxes();
    ASSERT_EQ(boxes.size(), c.answer != 0 ? 1u : 0u);
    if (c.answer != 0) {
      EXPECT_EQ(boxes[0].caption, u"Warning!");
      EXPECT_EQ(boxes[0].type, 292u);
      EXPECT_TRUE(StartsWith(boxes[0].text,
                             u"Warning: This program was originally installed "
                             u"by the following user: OLDPC\\Anna, but you are "
                             u"user: PC\\User."));
    }
  }
}

// The refusal's title is English only in English; in French it is the French "Error".
TEST(UninstQuestion, RefusalTitleFollowsTheLanguage) {
  QuestionBed bed;
  bed.Define(DefinitionBuilder()
                 .Info(u"NAME:Sample")
                 .Info(u"ADMINREQ:1")
                 .Misc(u"LANGUAGEFORCE:French")
                 .File(kProgram));
  bed.machine.FindUser(bed.machine.defaultUserSid)->administrator = false;
  const testing::Outcome outcome = bed.Work();
  EXPECT_EQ(outcome.exitCode, 2u);
  const auto dialogs = bed.machine.User().Dialogs();
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].layout.caption, bed.LastRun().run().CurrentLanguage.Text[26]);
  EXPECT_FALSE(bed.LastRun().run().CurrentLanguage.IsEnglish);
  EXPECT_NE(dialogs[0].layout.caption, u"Error: Administrator Required");
}

// The dialog as the user sees it: the form's size and controls at the screen's resolution, its
// captions, the question icon on the white band from Vista on and the older look before.
TEST(UninstQuestion, LooksAndCaptions) {
  struct Case {
    const char* name;
    WindowsRelease release;
    std::u16string diagFlags;
    bool band;
  };
  const Case cases[] = {
      {"Windows 10", WindowsRelease::k10, u"", true},
      {"Windows XP", WindowsRelease::kXp, u"", false},
      {"FONTXP asks for the older look", WindowsRelease::k10, u"UNINSTDIAG:fontxp", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QuestionBed bed(c.release, c.release >= WindowsRelease::kVista);
    DefinitionBuilder definition;
    definition.Info(u"NAME:Tom & Jerry").Info(u"VERSION:2.5").File(kProgram);
    if (!c.diagFlags.empty()) definition.Misc(c.diagFlags);
    bed.Define(definition);
    bed.machine.User().ActOnDialog(SimDialogAction::Click(u"No"));
    const testing::Outcome outcome = bed.Work();
    ASSERT_EQ(outcome.exitCode, 0u);
    const auto dialogs = bed.machine.User().Dialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    const sim::SimDialog& dialog = dialogs[0];
    const port::DialogSpec& layout = dialog.layout;
    EXPECT_EQ(layout.name, u"UninstQuestion");
    EXPECT_EQ(layout.caption, u"Tom & Jerry Uninstall");
    EXPECT_EQ(layout.iconGroup, u"MAINSETUP");
    // 6705 x 1755 twips of client area at 96 dots per inch, centred and brought to the front.
    EXPECT_EQ(layout.width, 447);
    EXPECT_EQ(layout.height, 117);
    EXPECT_TRUE(layout.clientSize && layout.centreOnScreen && layout.bringToFront);
    EXPECT_EQ(dialog.Control(u"lblUninstallTitle").text,
              u"Are you sure you want to remove Tom & Jerry 2.5 from your computer?");
    EXPECT_EQ(dialog.Control(u"cmdUninstallYes").text, u"Yes");
    EXPECT_EQ(dialog.Control(u"cmdUninstallNo").text, u"No");
    EXPECT_EQ(dialog.Control(u"Shape1").visible, c.band);
    const port::ControlSpec& picture = dialog.Control(u"Picture1");
    EXPECT_EQ(picture.imageType, port::ResourceId::Text(c.band ? u"WIN7QUESTION" : u"XPQUESTION"));
    EXPECT_EQ(picture.imageName, port::ResourceId::Number(c.band ? 2 : 4));
    EXPECT_EQ(picture.formBackground, !c.band);
    // The English font class: the question at 10 points, the buttons at 10 and emphasised.
    EXPECT_EQ(dialog.Control(u"lblUninstallTitle").font.sizePoints, 10);
    EXPECT_EQ(dialog.Control(u"cmdUninstallYes").font.sizePoints, 10);
  }
}

// How the dialog ends without Yes: No hides the definition file and makes it read-only again;
// the close box leaves its attributes; both, and an end from outside, delete the running copy at
// the next restart. The close box does nothing while conflicting programs are being closed.
TEST(UninstQuestion, NoCloseBoxAndEndFromOutside) {
  struct Case {
    const char* name;
    std::vector<SimDialogAction> actions;
    bool busy;
    std::uint32_t attributes;
  };
  const std::uint32_t hiddenReadOnly = port::kFileAttributeHidden | port::kFileAttributeReadOnly;
  const Case cases[] = {
      {"No", {SimDialogAction::Click(u"cmdUninstallNo")}, false, hiddenReadOnly},
      {"close box", {SimDialogAction::CloseBox()}, false, 0},
      {"end of the session", {SimDialogAction::EndSession()}, false, 0},
      {"close box while closing programs, then No",
       {SimDialogAction::CloseBox(), SimDialogAction::Click(u"No")},
       true,
       hiddenReadOnly},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QuestionBed bed;
    bed.Define(DefinitionBuilder().Info(u"NAME:Sample").File(kProgram));
    const std::u16string copy = u"C:\\Users\\User\\AppData\\Local\\Temp\\qozun.exe";
    testing::PutQozun(bed.machine, copy);
    if (c.busy) {
      bed.machine.User().ActOnDialog(SimDialogAction::Look([&](const port::DialogSpec&) {
        for (const auto& process : bed.machine.Processes())
          if (RunContext* run = testing::QozunRunOf(*process))
            run->processes.ClosingProcessesBusy = true;
      }));
    }
    for (const auto& action : c.actions) bed.machine.User().ActOnDialog(action);
    testing::QozunProcess qozun(bed.machine, copy, u"qozun.exe " + bed.DefinitionPath() + u" /PP");
    EXPECT_EQ(qozun.exitCode(), 0u);
    EXPECT_TRUE(bed.machine.User().Unused().empty());
    EXPECT_EQ(bed.machine.Files().Find(bed.DefinitionPath())->attributes & hiddenReadOnly,
              c.attributes);
    bed.machine.Restart();
    EXPECT_FALSE(bed.machine.Files().FileExists(copy)) << "the copy goes at the restart";
    EXPECT_TRUE(bed.machine.Files().FileExists(kProgram));
  }
}

}  // namespace
}  // namespace qoz
