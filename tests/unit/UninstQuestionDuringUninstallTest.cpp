// The confirmation dialog while the uninstall runs from its Yes button: "Please wait..." with
// the hourglass in place of the question and the buttons, the normal cursor again, and the
// dialog hidden before the completion dialog; and the port's calls on a running dialog that
// do it, on the simulated machine.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "base/Text.h"
#include "platform/sim/SimFaults.h"
#include "tests/support/Bed.h"
#include "tests/support/DefinitionBuilder.h"
#include "tests/support/LanguageRun.h"
#include "ui/UninstallProgress.h"
#include "uninstall/UninstQuestion.h"

namespace qoz {
namespace {

using sim::SimDialogAction;
using testing::LanguageRun;

// A process of qozun in `language` with the confirmation dialog of "Sample" as its load step
// leaves it.
struct QuestionUp : LanguageRun {
  explicit QuestionUp(const std::u16string& language = u"English") {
    EXPECT_FALSE(Load(language).has_value());
    form.SetCaptions(run.CurrentLanguage, u"Sample", u" 1.0");
  }

  // Shows the dialog; Yes runs `onYes` and the dialog stays up (the uninstall goes on behind
  // it), so that the user's next look, when given, sees what it left. The dialog's record (the
  // first dialog shown).
  sim::SimDialog Show(const std::function<void()>& onYes,
                      const std::function<void(const port::DialogSpec&)>& look = {}) {
    machine.User().ActOnDialog(SimDialogAction::Click(u"cmdUninstallYes"));
    if (look) machine.User().ActOnDialog(SimDialogAction::Look(look));
    EXPECT_FALSE(Do([&] {
                   const auto handler = [&](const port::DialogEvent& event) {
                     if (event.kind == port::DialogEvent::Kind::kButtonClicked) {
                       onYes();
                       return false;
                     }
                     return true;
                   };
                   EXPECT_TRUE(
                       run.port.dialogs.RunModalDialog(form.ToDialogSpec(96), handler).ok());
                 }).has_value());
    EXPECT_TRUE(machine.User().Unused().empty());
    const auto dialogs = machine.User().Dialogs();
    EXPECT_FALSE(dialogs.empty());
    return dialogs.empty() ? sim::SimDialog{} : dialogs.front();
  }

  UninstQuestionForm form;
};

// Please wait: the hourglass, the language's "Please wait..." in place of the question, both
// buttons hidden and the progress label and bar shown in their place, with the phase the
// sequence is in; the messages run once with all of that already on the dialog, then two
// seconds pass. The record keeps the dialog as first shown and lists the changes in order.
TEST(UninstQuestionDuringUninstall, PleaseWaitInTheLanguage) {
  const struct {
    const char16_t* language;
    const char16_t* pleaseWait;
    const char16_t* preparing;
  } cases[] = {{u"English", u"Please wait...", u"Preparing to uninstall..."},
               {u"German", u"Bitte warten...", u"Deinstallation wird vorbereitet..."}};
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.language));
    QuestionUp t(c.language);
    std::uint64_t start = 0, done = 0, pumpedAt = 0;
    std::size_t changesAtPump = 0;
    t.machine.onPumpMessages = [&](sim::SimProcess&) {
      pumpedAt = t.machine.TickCount();
      changesAtPump = t.machine.User().shown.back().dialog.changes.size();
    };
    port::DialogSpec seen;
    const sim::SimDialog dialog = t.Show(
        [&] {
          PlanProgress(t.run, 4);
          BeginProgressStep(t.run, kProgressPreparingText);
          start = t.machine.TickCount();
          ShowPleaseWait(t.run);
          done = t.machine.TickCount();
        },
        [&](const port::DialogSpec& live) { seen = live; });

    const std::string wait = ToUtf8(c.pleaseWait);
    EXPECT_EQ(
        dialog.changes,
        (std::vector<std::string>{
            "cursor: wait", "lblUninstallTitle: text \"" + wait + "\"", "cmdUninstallNo: hidden",
            "cmdUninstallYes: hidden", "lblProgress: text \"" + ToUtf8(c.preparing) + "\"",
            "prgProgress: 0 of 4", "lblProgress: shown", "prgProgress: shown"}));
    ASSERT_EQ(seen.controls.size(), 7u);
    EXPECT_EQ(seen.controls[UninstQuestionForm::kTitleIndex].name, u"lblUninstallTitle");
    EXPECT_EQ(seen.controls[UninstQuestionForm::kTitleIndex].text, c.pleaseWait);
    for (const port::ControlSpec& control : seen.controls)
      EXPECT_EQ(control.visible, control.kind != port::ControlKind::kButton)
          << ToUtf8(control.name);
    EXPECT_EQ(dialog.Control(u"lblUninstallTitle").text, t.form.lblUninstallTitle.text);
    EXPECT_TRUE(dialog.Control(u"cmdUninstallYes").visible);

    EXPECT_EQ(changesAtPump, dialog.changes.size())
        << "the messages run after the dialog is changed";
    EXPECT_EQ(pumpedAt, start + t.machine.pumpCostMs);
    EXPECT_EQ(done, pumpedAt + 2000);
  }
}

// Through the uninstall: please wait, the normal cursor again, then the dialog hidden; an
// automatic run shows no dialog and neither changes one nor waits.
TEST(UninstQuestionDuringUninstall, CursorAndHidingAndTheAutomaticRun) {
  const auto whole = [](RunContext& run) {
    ShowPleaseWait(run);
    RestoreNormalCursor(run);
    HideUninstQuestion(run);
  };
  {
    QuestionUp t;
    const sim::SimDialog dialog = t.Show([&] { whole(t.run); });
    EXPECT_EQ(dialog.changes,
              (std::vector<std::string>{
                  "cursor: wait", "lblUninstallTitle: text \"Please wait...\"",
                  "cmdUninstallNo: hidden", "cmdUninstallYes: hidden", "prgProgress: 0 of 1",
                  "lblProgress: shown", "prgProgress: shown", "cursor: arrow", "window: hidden"}));
  }
  {
    QuestionUp t;
    t.run.question.AutoUninstallMode = kFlagTrue;
    std::uint64_t start = 0, done = 0;
    const std::uint64_t pumpsBefore = t.process.pumpRounds;
    const sim::SimDialog dialog = t.Show([&] {
      start = t.machine.TickCount();
      whole(t.run);
      done = t.machine.TickCount();
    });
    EXPECT_TRUE(dialog.changes.empty());
    EXPECT_EQ(done, start);
    EXPECT_EQ(t.process.pumpRounds, pumpsBefore);
  }
}

// The port's calls act on the innermost running dialog: inside a dialog shown from the outer
// one's handler they change the inner one, and after it ends the outer one again. A bad index
// and a call with no dialog running fail.
TEST(UninstQuestionDuringUninstall, PortChangesTheInnermostRunningDialog) {
  QuestionUp t;
  port::Dialogs& dialogs = t.run.port.dialogs;
  std::vector<std::uint32_t> errors;
  port::DialogSpec inner;
  inner.name = u"Inner";
  inner.controls.push_back({});
  inner.controls[0].name = u"innerLabel";
  // The inner dialog has no button: it ends from outside, and its handler changes it then.
  const sim::SimDialog outer = t.Show([&] {
    EXPECT_TRUE(dialogs
                    .RunModalDialog(inner,
                                    [&](const port::DialogEvent&) {
                                      errors.push_back(dialogs.SetControlText(0, u"x").error);
                                      errors.push_back(dialogs.ShowControl(1, false).error);
                                      return true;
                                    })
                    .ok());
    errors.push_back(dialogs.ShowControl(UninstQuestionForm::kNoIndex, false).error);
    errors.push_back(dialogs.SetControlText(-1, u"x").error);
  });
  EXPECT_EQ(errors, (std::vector<std::uint32_t>{0, winerr::kControlIdNotFound, 0,
                                                winerr::kControlIdNotFound}));
  EXPECT_EQ(outer.changes, std::vector<std::string>{"cmdUninstallNo: hidden"});
  const auto shown = t.machine.User().Dialogs();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[1].changes, std::vector<std::string>{"innerLabel: text \"x\""});
  EXPECT_EQ(dialogs.ShowDialogWindow(false).error, winerr::kInvalidWindowHandle);
}

// The bar takes a position within its range, the nearer end for one outside it; a range that
// is not above 0 and a control that is no progress bar are refused and change nothing.
TEST(UninstQuestionDuringUninstall, ProgressBarTakesPositionsWithinItsRange) {
  const struct {
    int control;
    int position;
    int range;
    std::uint32_t error;
    const char* recorded;  // empty: nothing recorded
  } cases[] = {
      {UninstQuestionForm::kProgressBarIndex, 12, 40, 0, "prgProgress: 12 of 40"},
      {UninstQuestionForm::kProgressBarIndex, 41, 40, 0, "prgProgress: 40 of 40"},
      {UninstQuestionForm::kProgressBarIndex, -3, 40, 0, "prgProgress: 0 of 40"},
      {UninstQuestionForm::kProgressBarIndex, 0, 0, winerr::kInvalidParameter, ""},
      {UninstQuestionForm::kProgressLabelIndex, 1, 2, winerr::kInvalidParameter, ""},
      {7, 1, 2, winerr::kControlIdNotFound, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.recorded);
    QuestionUp t;
    std::uint32_t error = 0;
    port::DialogSpec seen;
    const sim::SimDialog dialog = t.Show(
        [&] { error = t.run.port.dialogs.SetProgressBar(c.control, c.position, c.range).error; },
        [&](const port::DialogSpec& live) { seen = live; });
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(dialog.changes,
              *c.recorded == 0 ? std::vector<std::string>{} : std::vector<std::string>{c.recorded});
    const port::ControlSpec& bar = seen.controls.at(UninstQuestionForm::kProgressBarIndex);
    EXPECT_EQ(bar.kind, port::ControlKind::kProgressBar);
    EXPECT_EQ(bar.position, c.error == 0 ? std::clamp(c.position, 0, c.range) : 0);
  }
}

// A close request that reaches the dialog while the uninstall runs behind it (the close box,
// Alt+F4, another program's close message) is ignored: wherever it arrives, the uninstall is
// either not begun (a close before Yes ends the run) or done whole, never stopped half-way.
TEST(UninstQuestionDuringUninstall, ACloseRequestNeverStopsTheUninstallHalfWay) {
  static constexpr char16_t kProgram[] = u"C:\\Program Files\\Sample\\sample.exe";
  static constexpr char16_t kData[] = u"C:\\Program Files\\Sample\\Data\\a.txt";
  struct CloseBed : testing::Bed {
    CloseBed() {
      InstallFile(kProgram).InstallFile(kData);
      Define(testing::DefinitionBuilder()
                 .Info(u"NAME:Sample")
                 .File(kProgram)
                 .File(kData)
                 .File(u"--SETUPCREATEDFOLDERSFLAG--")
                 .File(u"C:\\Program Files\\Sample\\Data"));
      for (const char16_t* button : {u"Yes", u"No", u"OK"})
        machine.User().ActOnDialog(SimDialogAction::Click(button));
    }
    testing::Outcome Run() { return Bed::Run(DefinitionPath() + u" /PP"); }
  };
  CloseBed clean;
  const std::uint64_t start = clean.machine.Faults().CallCount();
  ASSERT_EQ(clean.Run().exitCode, 0u);
  const std::uint64_t calls = clean.machine.Faults().CallCount() - start;

  std::uint64_t ignored = 0;
  for (std::uint64_t k = 1; k <= calls; ++k) {
    SCOPED_TRACE("a close request before call " + std::to_string(k));
    CloseBed bed;
    bool delivered = false;
    bed.machine.Faults().ActAtCall(k, [&] {
      for (const auto& process : bed.machine.Processes())
        if (process->running() && EqualsIgnoringCase(process->imagePath, bed.UninstallerPath()) &&
            !delivered) {
          delivered = true;
          if (!process->dialogs().DeliverCloseRequest()) ++ignored;
        }
    });
    (void)bed.Run();
    const bool begun = !bed.machine.Files().FileExists(kProgram);
    const bool done = !bed.machine.Files().FileExists(bed.DefinitionPath()) &&
                      !bed.machine.Files().FileExists(kData);
    EXPECT_EQ(begun, done) << "stopped half-way";
  }
  EXPECT_GT(ignored, 0u);
}

}  // namespace
}  // namespace qoz
