// The definition's refusals as the user sees them: the notice dialog with the message, shown
// or not shown, in the chosen language.
#include <gtest/gtest.h>

#include "base/Text.h"
#include "platform/sim/SimFileSystem.h"
#include "tests/support/DefinitionBuilder.h"
#include "tests/support/LanguageRun.h"
#include "uninstall/DefinitionReader.h"
#include "uninstall/DefinitionRefusal.h"

namespace qoz {
namespace {

using testing::DefinitionBuilder;
using testing::LanguageRun;
using testing::TextFileEncoding;

// The definition path each read uses, which the cases below create or leave absent.
constexpr char16_t kDefinitionPath[] = u"C:\\Program Files\\Sample\\qozun.dat";

class DefinitionRefusalNotice : public ::testing::Test {
 protected:
  // Loading must report no error, so the language texts read by the tests are the English ones.
  DefinitionRefusalNotice() { EXPECT_FALSE(t_.Load(u"ENGLISH").has_value()); }

  // Runs the reader's four stages on kDefinitionPath; the exit code when a stage ended the run.
  std::optional<std::uint32_t> Read(bool automatic = false) {
    // Both the path and the automatic mode must be set before the reader runs, since they decide
    // which file is read and whether a refusal shows a notice.
    t_.run.question.UninstallSettingsFile = kDefinitionPath;
    t_.run.question.AutoUninstallMode = ToFlag16(automatic);
    // The stages run in this order inside the sandbox, which returns the exit code only when one
    // of them ended the run.
    return t_.Do([&] {
      ReadDefinitionFile(t_.run);
      FindDefinitionSections(t_.run);
      ParseDefinition(t_.run);
      FreeDefinitionLines(t_.run);
    });
  }

  // The messages of the notice dialogs shown so far.
  std::vector<std::u16string> NoticesShown() {
    // Only dialogs built from the Notice2 layout count, and the message is read from their Label1
    // control.
    std::vector<std::u16string> shown;
    for (const auto& dialog : t_.machine.User().Dialogs())
      if (dialog.layout.name == u"Notice2") shown.push_back(dialog.Control(u"Label1").text);
    return shown;
  }

  // Checks that a refusal leaves no file handle open in the run's file table.
  bool AnyFileOpen() const {
    for (const auto& slot : t_.run.files.OpenFiles)
      if (slot.handle != 0) return true;
    return false;
  }

  LanguageRun t_;
};

TEST_F(DefinitionRefusalNotice, RefusalsShowTheirMessageOrNotAndEndTheRunWithZero) {
  // The unreadable message comes from the loaded language's text table, not from a constant.
  const std::u16string unreadable = t_.run.CurrentLanguage.Text[11];
  ASSERT_FALSE(unreadable.empty());
  // One line over kMaxDefinitionLines is refused with the same message as a missing file.
  std::vector<std::u16string> tooManyLines(kMaxDefinitionLines + 1, u"comment");

  struct Case {
    const char* what;
    std::optional<std::vector<std::u16string>> lines;  // nullopt: no file (the first cases)
    bool automatic;
    std::u16string message;
    bool shown;
  };
  // Automatic mode hides only the missing-file notice. The notices for missing sections and
  // incomplete definitions show even in automatic mode.
  const Case cases[] = {
      {"missing, interactive", std::nullopt, false, unreadable, true},
      {"missing, automatic", std::nullopt, true, unreadable, false},
      {"too many lines", tooManyLines, false, unreadable, true},
      {"no program information", std::vector<std::u16string>{u"<UNINSTALLFILES>", u"C:\\a"}, true,
       kSectionsMissingMessage, true},
      {"keep lines only",
       std::vector<std::u16string>{u"<PROGRAMINFO>", u"</PROGRAMINFO>", u"<UNINSTALLFILES>",
                                   u"KEEP:C:\\a"},
       true, kIncompleteDefinitionMessage, true},
      {"open task block",
       std::vector<std::u16string>{u"<PROGRAMINFO>", u"</PROGRAMINFO>", u"<MISCELLANEOUS>",
                                   u"TASKSCHEDULERITEM:RUN", u"</MISCELLANEOUS>",
                                   u"<UNINSTALLFILES>", u"C:\\a"},
       false, kIncompleteDefinitionMessage, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Resets what the simulated user has been shown, so each case is judged on its own notices.
    t_.machine.User().shown.clear();
    if (c.lines)
      t_.machine.Files().PutFile(kDefinitionPath,
                                 testing::EncodeTextLines(*c.lines, TextFileEncoding::kUtf8));
    else
      ASSERT_FALSE(t_.machine.Files().FileExists(kDefinitionPath));  // the first cases
    // Every refusal ends the run with exit code 0 and leaves its message in TheCaptionLine.
    EXPECT_EQ(Read(c.automatic), 0u);
    EXPECT_EQ(t_.run.question.TheCaptionLine, c.message);
    EXPECT_EQ(NoticesShown(),
              c.shown ? std::vector<std::u16string>{c.message} : std::vector<std::u16string>{});
    EXPECT_FALSE(AnyFileOpen());
  }
}

TEST_F(DefinitionRefusalNotice, TheUnreadableMessageIsInTheChosenLanguage) {
  ASSERT_FALSE(t_.Load(u"GERMAN").has_value());
  const std::u16string german = t_.run.CurrentLanguage.Text[11];
  // Makes sure the German text really differs from the built-in message, so the check below proves
  // the language was used.
  EXPECT_NE(german, kUnreadableDefinitionMessage);
  EXPECT_EQ(Read(), 0u);  // there is no definition file
  EXPECT_EQ(t_.run.question.TheCaptionLine, german);
  EXPECT_EQ(NoticesShown(), std::vector<std::u16string>{german});
}

}  // namespace
}  // namespace qoz
