// Operations cut short in the middle, while they hold a handle: a file error raised by the
// stream copy with its files open, and the end of the process while a listing or a pattern
// deletion holds its search open. The unwinding closes every handle on the way out, so none
// is left behind for the rest of the run (or, for the end of the process, for the runner).
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "base/Text.h"
#include "files/FileOperations.h"
#include "files/FolderListing.h"
#include "platform/sim/SimProcess.h"
#include "tests/support/FileBed.h"

namespace qoz::testing {
namespace {

TEST(ScopedHandles, StreamCopyCutShortByAFileErrorLeavesNoFileOpen) {
  struct Case {
    const char* what;
    std::optional<sim::SimCall> failingCall;  // besides CopyFileW, which sends the copy on to
                                              // the stream copy
    std::u16string target;
    std::uint32_t number;  // the file error raised
  };
  const Case cases[] = {
      {"target folder missing (source open)", std::nullopt, u"C:\\Missing\\copy.txt",
       kFileErrorNotFound},
      {"read fails (both open)", sim::SimCall::ReadFile, u"C:\\S\\copy.txt", kFileErrorAccess},
      {"write fails (both open)", sim::SimCall::WriteFile, u"C:\\S\\copy.txt", kFileErrorAccess},
  };
  for (const Case& c : cases) {
    FileBed bed;
    bed.disk().PutText(u"C:\\S\\src.txt", "source");
    const std::size_t handles = bed.process.HandleCount();
    bed.machine.Faults().Fail(sim::SimCall::CopyFileW, winerr::kAccessDenied);
    if (c.failingCall) bed.machine.Faults().Fail(*c.failingCall, winerr::kAccessDenied);
    std::uint32_t raised = 0;
    try {
      (void)BestFileCopy(bed.run, u"C:\\S\\src.txt", c.target);
    } catch (const FileError& error) {
      raised = error.Number;
    }
    EXPECT_EQ(raised, c.number) << c.what;
    EXPECT_EQ(bed.process.HandleCount(), handles) << c.what;
  }
}

TEST(ScopedHandles, ProcessEndingDuringASearchLeavesNoSearchOpen) {
  struct Case {
    const char* what;
    std::function<void(RunContext&)> operation;
  };
  const Case cases[] = {
      {"listing",
       [](RunContext& run) {
         ListFolderContents(run, u"C:\\Dir", u"*.*", kListFiles, true, false, false, 100'000,
                            100'000);
       }},
      {"pattern deletion", [](RunContext& run) { (void)Kill(run, u"C:\\Dir\\*.txt"); }},
  };
  for (const Case& c : cases) {
    FileBed bed;
    // Enough entries that both let waiting messages run while their search is open.
    for (int i = 0; i < 150; ++i)
      bed.disk().PutText(u"C:\\Dir\\f" + FromUtf8(std::to_string(i)) + u".txt", "x");
    const std::size_t handles = bed.process.HandleCount();
    int pumps = 0;
    bed.machine.onPumpMessages = [&](sim::SimProcess& process) {
      ++pumps;
      process.port().system.ExitProcess(3);
    };
    // The test stands in for the process's runner: it sees the end of the process before
    // the machine closes what the process still held.
    std::optional<std::uint32_t> exitCode;
    try {
      c.operation(bed.run);
    } catch (const sim::SimProcessExit& exit) {
      exitCode = exit.exitCode;
    }
    EXPECT_EQ(pumps, 1) << c.what;
    EXPECT_EQ(exitCode, 3u) << c.what;
    EXPECT_EQ(bed.process.HandleCount(), handles) << c.what;
  }
}

}  // namespace
}  // namespace qoz::testing
