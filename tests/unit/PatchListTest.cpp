// The patch list of the program folder as removing a patch rewrites it, and what a crash at any
// moment of the rewrite leaves: the old list or the new one, whole.
#include <gtest/gtest.h>

#include <optional>
#include <set>

#include "base/Text.h"
#include "core/RunContext.h"
#include "files/TextEncoding.h"
#include "platform/sim/SimMachine.h"
#include "platform/sim/SimProcess.h"
#include "steps/PatchList.h"
#include "tests/support/DefinitionBuilder.h"

namespace qoz {
namespace {

using sim::SimMachine;
using testing::EncodeTextLines;
using testing::TextFileEncoding;

constexpr char16_t kFolder[] = u"C:\\Program Files\\Sample";
constexpr char16_t kList[] = u"C:\\Program Files\\Sample\\qozpatch.dat";
// The temporary file is the list's name with ".tmp" added. After a run that ends normally or
// through a failed call, no copy of it may remain.
constexpr char16_t kTemporary[] = u"C:\\Program Files\\Sample\\qozpatch.dat.tmp";

struct Removal {
  std::u16string programType = u"Patch";
  std::u16string programName = u"Fix B";
  std::u16string versionText = u" 1.1";
  std::u16string patchesIncluded;
};

// A machine with the list; RewritePatchList runs in a process of qozun on it. The exit code
// when the process was killed.
struct ListMachine {
  // The folder is made first so the list has a parent. The lines are then written as one encoded
  // file, ANSI unless another encoding is given.
  explicit ListMachine(const std::vector<std::u16string>& lines,
                       TextFileEncoding encoding = TextFileEncoding::kAnsi) {
    machine.Files().MakeFolders(kFolder);
    machine.Files().PutFile(kList, EncodeTextLines(lines, encoding));
  }
  // Each call fills a fresh RunContext from the removal, so runs share nothing. The current folder
  // is set to the program folder, where the list is looked for.
  std::optional<std::uint32_t> Remove(const Removal& removal) {
    sim::SimProcess& process = machine.CreateProcess(u"C:\\Temp\\qozun.exe", u"qozun.exe");
    return process.Run([&](Port& port) {
      RunContext run(port);
      run.question.ActualCurDir = kFolder;
      run.definition.ProgramType = removal.programType;
      run.definition.ProgramName = removal.programName;
      run.definition.ProgramVersionText = removal.versionText;
      run.definition.PatchesIncluded = removal.patchesIncluded;
      RewritePatchList(run);
    });
  }
  // The list's lines, or nullopt when it is gone.
  std::optional<std::vector<std::u16string>> Lines(const std::u16string& path = kList) {
    const sim::SimNode* node = machine.Files().Find(path);
    if (node == nullptr) return std::nullopt;
    return SplitLines(node->content);
  }
  // Decodes the list the two ways it is stored here. Bytes starting with the FF FE byte-order mark
  // are read as UTF-16 little-endian pairs; anything else becomes one char16_t per byte, which
  // covers the ASCII lines used.
  static std::vector<std::u16string> SplitLines(const std::vector<std::uint8_t>& bytes) {
    std::u16string text;
    if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
      // Decoding starts after the two-byte mark, and a final odd byte is dropped because i + 1
      // must still lie inside the buffer.
      for (std::size_t i = 2; i + 1 < bytes.size(); i += 2)
        text += static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
    } else {
      for (const std::uint8_t byte : bytes) text += static_cast<char16_t>(byte);
    }
    std::vector<std::u16string> lines;
    std::size_t start = 0;
    // Splits on CRLF only. Text after the last CRLF becomes a line only when it is non-empty, so
    // "A\r\nB\r\n" gives {"A", "B"} and a trailing CRLF adds no empty line.
    for (std::size_t end = text.find(u"\r\n"); end != std::u16string::npos;
         end = text.find(u"\r\n", start)) {
      lines.push_back(text.substr(start, end - start));
      start = end + 2;
    }
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
  }
  SimMachine machine;
};

const std::vector<std::u16string> kThreePatches = {u"Fix A/*\\ 1.0", u"Fix B/*\\ 1.1",
                                                   u"Fix C/*\\ 2.0"};

TEST(PatchList, RemovingAPatchTakesOutItsLineAndThoseOfThePatchesItIncludes) {
  using Lines = std::vector<std::u16string>;
  struct Case {
    const char* name;
    Lines before;
    Removal removal;
    std::optional<Lines> after;  // nullopt: the list is gone
  };
  // Removing Fix D at " 3.0" with "fix a, Fix C" included takes out its own line and both named
  // lines. The names are matched per comma-separated item and without regard to case, which leaves
  // only Fix B.
  Removal includesTwo;
  includesTwo.programName = u"Fix D";
  includesTwo.versionText = u" 3.0";
  includesTwo.patchesIncluded = u"fix a, Fix C";
  // An application named Sample has no line of its own, but the patch it brings, Fix B, is removed
  // as if it were the program's own patch.
  Removal application;
  application.programType = u"Application";
  application.programName = u"Sample";
  application.patchesIncluded = u"Fix B";
  // An application that includes no patches is not patch-related. Its default name Fix B is never
  // looked for, so the list stays as it was.
  Removal notPatchRelated;
  notPatchRelated.programType = u"Application";
  const Case cases[] = {
      {"the only line: the list goes", {u"Fix B/*\\ 1.1"}, Removal(), std::nullopt},
      {"its line among others, order kept", kThreePatches, Removal(),
       Lines{u"Fix A/*\\ 1.0", u"Fix C/*\\ 2.0"}},
      {"two included patches and its own line",
       {u"Fix A/*\\ 1.0", u"Fix B/*\\ 1.1", u"Fix C/*\\ 2.0", u"Fix D/*\\ 3.0"},
       includesTwo,
       Lines{u"Fix B/*\\ 1.1"}},
      {"the same patch in another version stays",
       {u"Fix B/*\\ 1.0", u"Fix A/*\\ 1.0"},
       Removal(),
       Lines{u"Fix B/*\\ 1.0", u"Fix A/*\\ 1.0"}},
      {"names and versions compared trimmed, in any case",
       {u"  fix b /*\\1.1  ", u"Fix A/*\\ 1"},
       Removal(),
       Lines{u"Fix A/*\\ 1"}},
      {"a line without separator goes with the line before it",
       {u"Fix B/*\\ 1.1", u"continued", u"Fix A/*\\ 1.0"},
       Removal(),
       Lines{u"Fix A/*\\ 1.0"}},
      {"an application bringing a patch", kThreePatches, application,
       Lines{u"Fix A/*\\ 1.0", u"Fix C/*\\ 2.0"}},
      {"a run that is not patch-related leaves it", kThreePatches, notPatchRelated, kThreePatches},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ListMachine list(c.before);
    // nullopt means the process was not killed and RewritePatchList ran to its end.
    EXPECT_EQ(list.Remove(c.removal), std::nullopt);
    EXPECT_EQ(list.Lines(), c.after);
    EXPECT_EQ(list.machine.Files().Find(kTemporary), nullptr);
  }
}

// The rewritten list keeps the list's encoding and starts with its byte-order mark.
TEST(PatchList, TheListKeepsItsEncoding) {
  // The list starts out as UTF-16 with its mark. SplitLines would hide a lost mark, so the result
  // is compared byte for byte against the two remaining lines in the same encoding.
  ListMachine list(kThreePatches, TextFileEncoding::kUtf16LeBom);
  EXPECT_EQ(list.Remove(Removal()), std::nullopt);
  const sim::SimNode* node = list.machine.Files().Find(kList);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->content,
            EncodeTextLines({u"Fix A/*\\ 1.0", u"Fix C/*\\ 2.0"}, TextFileEncoding::kUtf16LeBom));
}

// A crash or a failing call at any point of the rewrite: the list is the old one or the new
// one, whole, never missing or cut short.
TEST(PatchList, AFaultAnywhereLeavesTheOldListOrTheNewOne) {
  const std::vector<std::u16string> rewritten = {u"Fix A/*\\ 1.0", u"Fix C/*\\ 2.0"};
  ListMachine clean(kThreePatches);
  // Counts the simulated calls of one removal without faults, so each k from 1 to calls puts the
  // fault on a different call of the same sequence.
  const std::uint64_t start = clean.machine.Faults().CallCount();
  ASSERT_EQ(clean.Remove(Removal()), std::nullopt);
  const std::uint64_t calls = clean.machine.Faults().CallCount() - start;
  ASSERT_GT(calls, 5u);
  std::set<std::string> hit;
  for (const bool kill : {false, true}) {
    for (std::uint64_t k = 1; k <= calls; ++k) {
      ListMachine faulty(kThreePatches);
      sim::SimFaults& faults = faulty.machine.Faults();
      // Either the k-th call fails with an error, or the process is killed at that call.
      kill ? faults.KillAtCall(k) : faults.FailNthCall(k);
      (void)faulty.Remove(Removal());
      SCOPED_TRACE((kill ? "killed at call " : "failed call ") + std::to_string(k) + ": " +
                   faults.Report());
      const auto lines = faulty.Lines();
      ASSERT_TRUE(lines.has_value());
      // Only the whole old list or the whole new one is accepted. A missing list has already
      // failed the assertion above.
      EXPECT_TRUE(*lines == kThreePatches || *lines == rewritten);
      // A kill may leave the temporary file behind, so its absence is required only when a call
      // failed instead.
      if (!kill) {
        EXPECT_EQ(faulty.machine.Files().Find(kTemporary), nullptr);
      }
      // Records the name of the first call that received the injected fault.
      if (!faults.Injected().empty()) {
        hit.insert(std::string(sim::SimCallName(faults.Injected().front().call)));
      }
    }
  }
  // The faults must have landed on creating, writing, flushing and moving the file, so every step
  // of the rewrite was covered.
  for (const char* call : {"CreateFileW", "WriteFile", "FlushFileBuffers", "MoveFileExW"})
    EXPECT_TRUE(hit.contains(call)) << call;
}

}  // namespace
}  // namespace qoz
