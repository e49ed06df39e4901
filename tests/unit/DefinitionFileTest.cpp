// Reading the definition file on the simulated machine: every encoding the text-file layer
// knows, the attributes of the file, and the three refusals with their messages, each ending
// the run with exit code 0 and no file left open.
#include <gtest/gtest.h>

#include "base/Text.h"
#include "core/RunContext.h"
#include "platform/sim/SimFileSystem.h"
#include "platform/sim/SimMachine.h"
#include "platform/sim/SimProcess.h"
#include "tests/support/DefinitionBuilder.h"
#include "uninstall/DefinitionReader.h"
#include "uninstall/DefinitionRefusal.h"

namespace qoz {
namespace {

using testing::DefinitionBuilder;
using testing::TextFileEncoding;

// Each test writes a definition file to the simulated machine, either through the builder in a
// chosen encoding or as raw UTF-8 lines, then calls Read and checks the parsed definition, the
// default write code page, the file's attributes or the caption message. Read starts a fresh
// simulated process, builds a RunContext around it and runs the reader's stages in order inside
// that process. AnyFileOpen then confirms that every handle slot was released, whether the run
// finished or was refused.
constexpr char16_t kDefinitionPath[] = u"C:\\Program Files\\Sample\\qozun.dat";

class DefinitionFile : public ::testing::Test {
 protected:
  // Runs the reader's four stages on kDefinitionPath in a fresh process; the exit code when a
  // stage ended the run.
  std::optional<std::uint32_t> Read() {
    process_ = &machine_.CreateProcess(u"C:\\Temp\\qozun.exe", u"qozun.exe");
    run_ = std::make_unique<RunContext>(process_->port());
    run_->question.UninstallSettingsFile = kDefinitionPath;
    // Preset to a value no case expects, so the encoding test can see that reading replaced it
    // with the definition's own code page (0 in the ANSI case).
    run_->files.DefaultWriteCodePage = 4242;
    // Stages run in order: read lines, find sections, parse, free lines; a stage that refuses the
    // definition ends the process's run, and Read hands back that exit code instead of nullopt.
    return process_->Run([&](Port&) {
      ReadDefinitionFile(*run_);
      FindDefinitionSections(*run_);
      ParseDefinition(*run_);
      FreeDefinitionLines(*run_);
    });
  }

  // True as soon as one slot holds a nonzero handle; only usable after Read, because run_ is null
  // until then.
  bool AnyFileOpen() const {
    for (const auto& slot : run_->files.OpenFiles)
      if (slot.handle != 0) return true;
    return false;
  }

  sim::SimMachine machine_;
  sim::SimProcess* process_ = nullptr;
  std::unique_ptr<RunContext> run_;
};

TEST_F(DefinitionFile, EveryEncodingReadsTheSameDefinition) {
  struct Case {
    TextFileEncoding encoding;
    std::int32_t codePage;
    std::u16string name;  // what the encoding can hold
  };
  const std::u16string latin = u"Caf\u00e9 \u00dcbersetzer \u20ac";
  const std::u16string wide = latin + u" \u4e2d\u6587 \u0420\u0443\u0441";
  // The ANSI case carries only the Latin text, since it cannot hold the CJK and Cyrillic
  // characters; the Unicode cases expect code pages 65001, 1200 or 1201.
  const Case cases[] = {
      {TextFileEncoding::kAnsi, 0, latin},         {TextFileEncoding::kUtf8, 65001, wide},
      {TextFileEncoding::kUtf8Bom, 65001, wide},   {TextFileEncoding::kUtf16Le, 1200, wide},
      {TextFileEncoding::kUtf16LeBom, 1200, wide}, {TextFileEncoding::kUtf16Be, 1201, wide},
      {TextFileEncoding::kUtf16BeBom, 1201, wide},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.encoding));
    DefinitionBuilder builder;
    builder.Info(u"NAME:" + c.name)
        .Registry(u"DELETEKEY:HKCU\\Software\\" + c.name)
        .Misc(u"LANGUAGE:400")
        .File(u"C:\\Program Files\\Sample\\" + c.name + u".txt")
        .File(u"KEEP:C:\\Program Files\\Sample\\user.ini");
    builder.WriteTo(machine_, kDefinitionPath, c.encoding);
    ASSERT_EQ(Read(), std::nullopt);
    const UninstallDefinition& d = run_->definition;
    EXPECT_EQ(d.ProgramName, c.name);
    ASSERT_EQ(d.DeleteKeyInstructions.size(), 1u);
    EXPECT_EQ(d.DeleteKeyInstructions[0].KeyPath, u"HKCU\\Software\\" + c.name);
    EXPECT_EQ(d.LanguageName, u"GERMAN");
    EXPECT_EQ(d.FileEntries,
              std::vector<std::u16string>{u"C:\\Program Files\\Sample\\" + c.name + u".txt"});
    EXPECT_EQ(d.KeepEntries, std::vector<std::u16string>{u"C:\\Program Files\\Sample\\user.ini"});
    EXPECT_EQ(d.DefinitionEncoding, c.codePage);
    EXPECT_EQ(run_->files.DefaultWriteCodePage, static_cast<std::uint32_t>(c.codePage));
    EXPECT_FALSE(AnyFileOpen());
  }
}

TEST_F(DefinitionFile, AHiddenReadOnlyDefinitionIsReadAndLosesItsAttributes) {
  DefinitionBuilder builder;
  builder.Info(u"NAME:Sample").File(u"C:\\Program Files\\Sample\\a.exe");
  builder.WriteTo(machine_, kDefinitionPath);
  sim::SimNode* node = machine_.Files().Find(kDefinitionPath);
  ASSERT_NE(node, nullptr);
  // Hidden and read-only are set after writing, so the reader must clear them itself; the later
  // check of the content shows only the attributes changed.
  node->attributes = sim::kAttributeHidden | sim::kAttributeReadOnly;
  ASSERT_EQ(Read(), std::nullopt);
  EXPECT_EQ(run_->definition.ProgramName, u"Sample");
  EXPECT_EQ(node->attributes & (sim::kAttributeHidden | sim::kAttributeReadOnly), 0u);
  EXPECT_EQ(node->content, builder.Bytes(TextFileEncoding::kAnsi));  // nothing else changed
}

TEST_F(DefinitionFile, RefusalsEndTheRunWithZeroAndTheirMessage) {
  // Each list goes exactly one past its limit (kMaxDefinitionLines + 1 lines, kMaxFileEntries + 1
  // entries), the smallest input that must be refused.
  std::vector<std::u16string> tooManyLines(kMaxDefinitionLines + 1, u"comment");
  std::vector<std::u16string> tooManyEntries = {u"<PROGRAMINFO>", u"</PROGRAMINFO>",
                                                u"<UNINSTALLFILES>"};
  tooManyEntries.insert(tooManyEntries.end(), kMaxFileEntries + 1, u"C:\\a.txt");

  struct Case {
    const char* what;
    std::optional<std::vector<std::u16string>> lines;  // nullopt: no file (the first case)
    std::u16string message;
  };
  const Case cases[] = {
      {"missing", std::nullopt, kUnreadableDefinitionMessage},
      {"too many lines", tooManyLines, kUnreadableDefinitionMessage},
      {"too many file entries", tooManyEntries, kUnreadableDefinitionMessage},
      {"no program information", std::vector<std::u16string>{u"<UNINSTALLFILES>", u"C:\\a"},
       kSectionsMissingMessage},
      {"keep lines only",
       std::vector<std::u16string>{u"<PROGRAMINFO>", u"</PROGRAMINFO>", u"<UNINSTALLFILES>",
                                   u"KEEP:C:\\a"},
       kIncompleteDefinitionMessage},
      {"open task block",
       std::vector<std::u16string>{u"<PROGRAMINFO>", u"</PROGRAMINFO>", u"<MISCELLANEOUS>",
                                   u"TASKSCHEDULERITEM:RUN", u"</MISCELLANEOUS>",
                                   u"<UNINSTALLFILES>", u"C:\\a"},
       kIncompleteDefinitionMessage},
  };
  // machine_ and its files persist across cases while Read makes a new process and RunContext each
  // time; the missing-file case must come first, before any PutFile creates kDefinitionPath.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.lines)
      machine_.Files().PutFile(kDefinitionPath,
                               testing::EncodeTextLines(*c.lines, TextFileEncoding::kUtf8));
    else
      ASSERT_FALSE(machine_.Files().FileExists(kDefinitionPath));
    EXPECT_EQ(Read(), 0u);
    // Every refusal ends with exit code 0, so only the caption line tells the unreadable,
    // missing-sections and incomplete cases apart.
    EXPECT_EQ(run_->question.TheCaptionLine, c.message);
    EXPECT_FALSE(AnyFileOpen());
  }
}

}  // namespace
}  // namespace qoz
