// The uninstall sequence's table and runner: the order of the steps, the uninstall error of a
// trap step, skip steps that never stop the run, and the restart state the diagnostic options
// force.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/RunContext.h"
#include "files/FileError.h"
#include "tests/support/LanguageRun.h"
#include "uninstall/UninstallSequence.h"

namespace qoz {
namespace {

TEST(UninstallSequence, StepsInTheirOrderWithTheirErrorModes) {
  std::vector<std::string> order;
  for (const SequenceStep& step : UninstallSequenceSteps())
    order.push_back(std::string(step.errors == StepErrors::kTrap ? "trap " : "skip ") + step.name +
                    (step.run == nullptr ? " (not yet present)" : ""));
  const std::vector<std::string> expected = {
      "trap program folder",
      "trap programs folder",
      "trap VirtualStore copy",
      "skip please wait",
      "skip file redirection",
      "trap programs to run",
      "trap conflicting processes",
      "trap scheduled tasks",
      "trap access-control lines",
      "trap rights changes",
      "trap registry instructions",
      "trap installed files",
      "skip overwritten files",
      "skip system-file backups",
      "skip platform folders",
      "skip update-option files",
      "skip patch list",
      "trap remaining files",
      "trap main run list",
      "trap own executable",
      "trap association notice",
      "trap restart state for diagnosis",
  };
  EXPECT_EQ(order, expected);
}

// A trap step's error ends the run with message 17 (shown only in an interactive run), the
// locked folders scheduled for the restart, and exit 0 or 2; a skip step's error is passed over.
TEST(UninstallSequence, TrapEndsTheRunSkipGoesOn) {
  struct Case {
    const char* name;
    StepErrors failingStep;
    bool automatic;
    std::optional<std::uint32_t> exitCode;
    std::size_t noticesShown;
  };
  const Case cases[] = {
      {"trap, interactive", StepErrors::kTrap, false, 0u, 1},
      {"trap, automatic", StepErrors::kTrap, true, 2u, 0},
      {"skip", StepErrors::kSkip, false, std::nullopt, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::LanguageRun t;
    ASSERT_FALSE(t.Load(u"ENGLISH").has_value());
    t.machine.Files().MakeFolders(u"C:\\App\\Locked");
    t.run.LockedFolderList = {u"C:\\App\\Locked"};
    t.run.question.AutoUninstallMode = c.automatic ? kFlagTrue : kFlagFalse;
    static bool laterStepRan;
    laterStepRan = false;
    const SequenceStep steps[] = {
        {"failing", c.failingStep, [](RunContext&) { throw FileError(kFileErrorNotFound); }},
        {"later", StepErrors::kTrap, [](RunContext&) { laterStepRan = true; }},
    };
    const auto exitCode = t.Do([&] { RunSequenceSteps(t.run, steps); });
    EXPECT_EQ(exitCode, c.exitCode);
    EXPECT_EQ(laterStepRan, !c.exitCode.has_value());
    const auto dialogs = t.machine.User().Dialogs();
    ASSERT_EQ(dialogs.size(), c.noticesShown);
    if (c.noticesShown > 0) {
      EXPECT_EQ(dialogs[0].Control(u"Label1").text, t.run.CurrentLanguage.Text[17]);
    }
    EXPECT_EQ(t.run.LockedFolderList.empty(), c.exitCode.has_value());
  }
}

// The whole table on a definition file path without a folder: the first step's error.
TEST(UninstallSequence, ADefinitionPathWithoutAFolderIsTheUninstallError) {
  testing::LanguageRun t;
  ASSERT_FALSE(t.Load(u"ENGLISH").has_value());
  t.run.question.UninstallSettingsFile = u"qozun.dat";
  t.run.question.AutoUninstallMode = kFlagTrue;
  EXPECT_EQ(t.Do([&] { RunSequenceSteps(t.run, UninstallSequenceSteps()); }), 2u);
}

}  // namespace
}  // namespace qoz
