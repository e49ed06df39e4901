// The completion dialog on the simulated machine: its layout for each restart state, language
// and look; what OK, Restart Now, the close box and an end from outside do; and the restart
// request with the shutdown privilege.
#include <gtest/gtest.h>

#include "base/Text.h"
#include "core/RestartComputer.h"
#include "files/TextFiles.h"
#include "tests/support/LanguageRun.h"
#include "ui/FormControl.h"
#include "ui/UninstallComplete.h"

namespace qoz {
namespace {

using sim::SimDialog;
using sim::SimDialogAction;
using sim::WindowsRelease;
using testing::LanguageRun;

// Twips are 1/1440 inch, so at 96 dots per inch one pixel is 15 twips; for example Px(7335) is the
// 489-pixel width expected below.
constexpr int kDpi = 96;
int Px(int twips) { return TwipsToPixels(twips, kDpi); }

// A process of qozun in `language` after an uninstall of "Sample" that left `rebootState`.
std::unique_ptr<LanguageRun> Finished(const std::u16string& language, std::int16_t rebootState,
                                      WindowsRelease release = WindowsRelease::k10,
                                      const std::u16string& diagFlags = u"") {
  // Load must come back without a value, so the language loads without ending the run; the
  // definition fields and restart state are set only after it.
  auto t = std::make_unique<LanguageRun>(release);
  EXPECT_FALSE(t->Load(language).has_value());
  t->run.definition.ProgramName = u"Sample";
  t->run.definition.UninstallDiagFlags = diagFlags;
  // The cases below use 0 for nothing waiting, 1 for a recommended restart and 2 for a required
  // one.
  t->run.RebootState = rebootState;
  return t;
}

// Shows the dialog with the user's actions; the exit code it ended the process with.
std::optional<std::uint32_t> Show(LanguageRun& t, std::vector<SimDialogAction> actions) {
  // Actions are queued before the dialog exists and are used in this order once it shows.
  for (auto& action : actions) t.machine.User().ActOnDialog(action);
  // Do runs the call inside the simulated process; a value is the exit code the process ended
  // with.
  const auto exitCode = t.Do([&] { ShowUninstallComplete(t.run); });
  // An action left over means the dialog closed or never appeared before using all of them; with
  // no actions queued this always passes.
  EXPECT_TRUE(t.machine.User().Unused().empty()) << "the dialog left actions unused";
  return exitCode;
}

TEST(UninstallComplete, LayoutFollowsTheRestartStateTheLanguageAndTheLook) {
  struct Case {
    const char* what;
    std::u16string language;
    std::int16_t rebootState;
    WindowsRelease release;
    std::u16string diagFlags;
    bool band;
    // With restart state 0, reboot and restart are empty and are never compared, because the offer
    // is hidden.
    std::u16string caption, removed, ok, reboot, restart;  // reboot, restart: with the offer
    // The cases put Semibold on the removal text when a restart is recommended and on the restart
    // line when one is required.
    std::u16string labelFace, rebootFace, buttonFace;
    double labelSize, buttonSize;
    // Both sets end at 5055 twips (3120 + 1935 and 1680 + 3375), left of OK at 5280, so the wider
    // German and Japanese button grows to the left.
    int restartLeft, restartWidth;  // twips
  };
  const std::u16string removed = u"Sample has been removed from your computer.";
  const std::u16string recommended =
      u"Some components will not be removed until you next restart your computer.";
  const std::u16string required = u"The computer must be restarted to complete uninstallation.";
  const Case cases[] = {
      {"nothing waits", u"ENGLISH", 0, WindowsRelease::k10, u"", true, u"Sample Uninstalled",
       removed, u"OK", u"", u"", u"Segoe UI", u"Segoe UI", u"Segoe UI Semibold", 10, 11, 0, 0},
      {"restart recommended, English", u"ENGLISH", 1, WindowsRelease::k10, u"", true,
       u"Sample Uninstalled", removed, u"OK", recommended, u"Restart Now", u"Segoe UI Semibold",
       u"Segoe UI", u"Segoe UI Semibold", 10, 11, 3120, 1935},
      {"restart required, German", u"GERMAN", 2, WindowsRelease::k10, u"", true,
       u"Sample deinstalliert", u"Sample wurde von Ihrem Computer entfernt.", u"OK",
       u"Der Computer muss neu gestartet werden, um die Deinstallation abzuschließen.",
       u"Jetzt neu starten", u"Segoe UI", u"Segoe UI Semibold", u"Segoe UI Semibold", 10, 11, 1680,
       3375},
      {"restart required, English", u"ENGLISH", 2, WindowsRelease::k11, u"", true,
       u"Sample Uninstalled", removed, u"OK", required, u"Restart Now", u"Segoe UI",
       u"Segoe UI Semibold", u"Segoe UI Semibold", 10, 11, 3120, 1935},
      {"Japanese, larger size class", u"JAPANESE", 1, WindowsRelease::k10, u"", true,
       u"Sample のアンインストール完了", u"Sample はコンピューターから削除されました。", u"OK",
       u"一部のコンポーネントは、次回コンピューターを再起動したときに削除されます。",
       u"今すぐ再起動", u"ＭＳ Ｐゴシック", u"ＭＳ Ｐゴシック", u"ＭＳ Ｐゴシック", 12, 12, 1680,
       3375},
      {"Windows XP", u"ENGLISH", 1, WindowsRelease::kXp, u"", false, u"Sample Uninstalled", removed,
       u"OK", recommended, u"Restart Now", u"ARIAL", u"ARIAL", u"ARIAL", 10, 11, 3120, 1935},
      {"FONTXP on Windows 11", u"GERMAN", 0, WindowsRelease::k11, u"x,fontxp", false,
       u"Sample deinstalliert", u"Sample wurde von Ihrem Computer entfernt.", u"OK", u"", u"",
       u"ARIAL", u"ARIAL", u"ARIAL", 10, 11, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto t = Finished(c.language, c.rebootState, c.release, c.diagFlags);
    // Ending the session closes the dialog with exit code 0 and no click, so the layout can be
    // read from the record afterwards.
    EXPECT_EQ(Show(*t, {SimDialogAction::EndSession()}), 0u);
    const SimDialog dialog = t->machine.User().Dialogs().back();
    const port::DialogSpec& layout = dialog.layout;
    // Any nonzero state, recommended or required, brings the restart line and the Restart Now
    // button.
    const bool offer = c.rebootState != 0;
    const auto& band = dialog.Control(u"Shape1");
    const auto& label = dialog.Control(u"lblProgramUninstalled");
    const auto& reboot = dialog.Control(u"lblReboot");
    const auto& ok = dialog.Control(u"Command1");
    const auto& restart = dialog.Control(u"Command2");

    EXPECT_EQ(layout.name, u"UninstallComplete");
    EXPECT_EQ(layout.iconGroup, u"MAINSETUP");
    EXPECT_TRUE(layout.clientSize && layout.centreOnScreen);
    EXPECT_EQ(layout.width, Px(7335));
    // The offer adds 760 twips (2455 against 1695), the same amount the band grows (1315 against
    // 975) and OK moves down (1420 against 1080).
    EXPECT_EQ(layout.height, Px(offer ? 2455 : 1695));
    // outerHeight is expected true only when the offer is shown.
    EXPECT_EQ(layout.outerHeight, offer);
    EXPECT_EQ(band.visible, c.band);
    EXPECT_EQ(band.height, Px(offer ? 1315 : 975));
    EXPECT_EQ(label.formBackground, !c.band);
    EXPECT_EQ(reboot.formBackground, !c.band);
    EXPECT_EQ(reboot.visible, offer);
    EXPECT_EQ(restart.visible, offer);
    EXPECT_EQ(ok.top, Px(offer ? 1420 : 1080));
    EXPECT_EQ(ok.left, Px(5280));
    if (offer) {
      EXPECT_EQ(reboot.top, Px(780));
      EXPECT_EQ(restart.top, Px(1420));
      EXPECT_EQ(restart.left, Px(c.restartLeft));
      EXPECT_EQ(restart.width, Px(c.restartWidth));
    }

    EXPECT_EQ(layout.caption, c.caption);
    EXPECT_EQ(label.text, c.removed);
    EXPECT_EQ(ok.text, c.ok);
    if (offer) {
      EXPECT_EQ(reboot.text, c.reboot);
      EXPECT_EQ(restart.text, c.restart);
    }

    EXPECT_EQ(label.font.face, c.labelFace);
    EXPECT_EQ(reboot.font.face, c.rebootFace);
    EXPECT_EQ(label.font.sizePoints, c.labelSize);
    EXPECT_EQ(reboot.font.sizePoints, c.labelSize);
    // The Restart Now button is checked even when hidden, so its font must follow the language in
    // every case.
    for (const auto* button : {&ok, &restart}) {
      EXPECT_EQ(button->font.face, c.buttonFace);
      EXPECT_EQ(button->font.sizePoints, c.buttonSize);
      EXPECT_FALSE(button->font.bold);
    }
    // Only the controls change font with the language; the form's own font stays at 9.75 points.
    EXPECT_EQ(layout.font.sizePoints, 9.75) << "the form keeps its size";
  }
}

// A program name long enough to wrap makes the removal text as tall as its lines.
TEST(UninstallComplete, RemovalTextTakesTheHeightOfItsLines) {
  auto t = Finished(u"ENGLISH", 0);
  t->run.definition.ProgramName =
      u"Sample Professional Edition with Every Optional Component and Plug-in";
  (void)Show(*t, {SimDialogAction::EndSession()});
  const SimDialog dialog = t->machine.User().Dialogs().back();
  const port::ControlSpec& label = dialog.Control(u"lblProgramUninstalled");
  // The expected height comes from the simulated screen's line height for the label's own font, so
  // it holds for any face or size.
  const int line = t->machine.Screen().LineHeight(label.font);
  EXPECT_EQ(label.height, 2 * line);
  // The width stays at 6900 twips (460 pixels) however long the name is; only the height grows.
  EXPECT_EQ(label.width, Px(6900));
}

TEST(UninstallComplete, EveryWayOutEndsTheRunAndOnlyRestartNowRestarts) {
  using A = SimDialogAction;
  struct Case {
    const char* what;
    std::int16_t rebootState;
    std::vector<A> actions;
    bool restartAsked;
    // With a refused restart, the cases expect no entry in exitWindowsRequests, so a refused call
    // leaves no request behind.
    bool failExitWindows = false;
    bool dialogFails = false;
  };
  const Case cases[] = {
      {"OK", 1, {A::Click(u"OK")}, false},
      {"Enter presses OK, not Restart Now", 2, {A::Enter()}, false},
      {"Restart Now", 1, {A::Click(u"Restart Now")}, true},
      {"Restart Now that Windows refuses", 2, {A::Click(u"Command2")}, false, true},
      {"the close box does what OK does", 1, {A::CloseBox()}, false},
      {"closed from outside", 2, {A::EndSession()}, false},
      {"a dialog that cannot be shown", 1, {}, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto t = Finished(u"ENGLISH", c.rebootState);
    if (c.failExitWindows) t->machine.Faults().Fail(sim::SimCall::ExitWindowsEx, 1);
    // No actions are queued for this case, so the check for unused actions still passes when the
    // window is never created.
    if (c.dialogFails) t->machine.Faults().Fail(sim::SimCall::CreateWindowExW, 8);
    // A file of the file layer still open when the dialog comes up.
    ASSERT_FALSE(
        t->Do([&] { OpenForOutput(t->run, u"C:\\Windows\\Temp\\notes.txt", 3); }).has_value());
    // Slot 3 must hold a real handle, or the check after the dialog would pass without proving
    // anything.
    ASSERT_NE(t->run.files.OpenFiles[3].handle, 0u);

    EXPECT_EQ(Show(*t, c.actions), 0u);
    // Every way out, including a dialog that could not be shown, must leave slot 3 closed.
    EXPECT_EQ(t->run.files.OpenFiles[3].handle, 0u) << "open files are closed first";
    EXPECT_EQ(t->machine.User().Dialogs().size(), c.dialogFails ? 0u : 1u);
    const auto& requests = t->machine.exitWindowsRequests;
    ASSERT_EQ(requests.size(), c.restartAsked ? 1u : 0u);
    if (c.restartAsked) {
      // The request must come from this qozun process, not from another process on the machine.
      EXPECT_EQ(requests[0].pid, t->process.pid());
      EXPECT_EQ(requests[0].flags, port::kEwxReboot) << "a restart without force";
      EXPECT_EQ(requests[0].reason, 0u);
    }
  }
}

TEST(UninstallComplete, RestartComputerNeedsTheShutdownPrivilegeOnTheNtPlatform) {
  struct Case {
    const char* what;
    WindowsRelease release;
    std::function<void(LanguageRun&)> setUp;
    bool restartAsked;
    // privilegeEnabled is the token state after the call, not whether the restart was requested.
    bool privilegeEnabled;
  };
  const auto fail = [](sim::SimCall call) {
    return [call](LanguageRun& t) { t.machine.Faults().Fail(call, 5); };
  };
  const Case cases[] = {
      {"Windows 10", WindowsRelease::k10, [](LanguageRun&) {}, true, true},
      {"Windows 2000", WindowsRelease::k2000, [](LanguageRun&) {}, true, true},
      {"an account without the privilege", WindowsRelease::k10,
       [](LanguageRun& t) { t.process.withheldPrivileges.insert("SeShutdownPrivilege"); }, false,
       false},
      {"the token cannot be opened", WindowsRelease::k10, fail(sim::SimCall::OpenProcessToken),
       false, false},
      // Enabled before: only the failure stops the restart.
      {"the adjustment fails", WindowsRelease::k10,
       [](LanguageRun& t) {
         // The privilege is already enabled, so the count stays 1 even though the adjustment
         // fails; only the missing request shows the failure.
         t.process.enabledPrivileges.insert("SeShutdownPrivilege");
         t.machine.Faults().Fail(sim::SimCall::AdjustTokenPrivileges, 5);
       },
       false, true},
      {"Windows 98: no tokens, no privilege", WindowsRelease::k98, [](LanguageRun&) {}, true,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LanguageRun t(c.release);
    c.setUp(t);
    // RestartComputer must return in every case rather than end the process, even when it asks for
    // no restart.
    EXPECT_FALSE(t.Do([&] { RestartComputer(t.run); }).has_value()) << "it returns";
    // On Windows 98 the request is still made, and the privilege count stays 0 because that
    // release has no tokens.
    EXPECT_EQ(t.machine.exitWindowsRequests.size(), c.restartAsked ? 1u : 0u);
    EXPECT_EQ(t.process.enabledPrivileges.count("SeShutdownPrivilege"),
              c.privilegeEnabled ? 1u : 0u);
  }
}

}  // namespace
}  // namespace qoz
