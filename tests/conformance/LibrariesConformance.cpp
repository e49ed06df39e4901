// port::Libraries against the simulated machine and Windows: the load failures of a missing
// file and of a file that is no image, a missing entry, and a worker thread at an entry of the
// test program itself (which exports two: one that returns at once, one that never returns),
// waited for, ended and closed.
#include <gtest/gtest.h>

#include "platform/Libraries.h"
#include "platform/Programs.h"
#include "tests/conformance/Target.h"

namespace qoz::testing {
namespace {

Port& P() { return *Target().port; }
port::Libraries& Libraries() { return P().libraries; }

TEST(LibrariesConformance, LoadingFailsForAMissingFileAndForAFileThatIsNoImage) {
  const auto missing = Libraries().LoadLibraryW(Target().scratchFolder + u"\\none.dll");
  EXPECT_EQ(missing.error, winerr::kModNotFound);
  const auto inMissingFolder =
      Libraries().LoadLibraryW(Target().scratchFolder + u"\\none\\none.dll");
  EXPECT_EQ(inMissingFolder.error, winerr::kModNotFound);
  const auto text = Libraries().LoadLibraryW(Target().scratchFile);
  EXPECT_EQ(text.error, winerr::kBadExeFormat);
}

TEST(LibrariesConformance, AMissingEntryIsNotFoundAndTheLibraryFreesAgain) {
  const auto own = P().system.GetModuleFileNameW();
  ASSERT_TRUE(own.ok());
  const auto library = Libraries().LoadLibraryW(own.value);
  ASSERT_TRUE(library.ok()) << library.error;
  const auto entry = Libraries().GetProcAddress(library.value, "DllUnregisterServer");
  EXPECT_EQ(entry.error, winerr::kProcNotFound);
  // Names are exact: the entry's name in another case is another name.
  EXPECT_EQ(Libraries().GetProcAddress(library.value, "qozprobeentry").error,
            winerr::kProcNotFound);
  EXPECT_TRUE(Libraries().GetProcAddress(library.value, "QozProbeEntry").ok());
  EXPECT_TRUE(Libraries().FreeLibrary(library.value).ok());
}

TEST(LibrariesConformance, AThreadAtAnEntryEndsWhenItReturnsOrWhenItIsTerminated) {
  const auto library = Libraries().LoadLibraryW(P().system.GetModuleFileNameW().value);
  ASSERT_TRUE(library.ok()) << library.error;

  const auto quick = Libraries().GetProcAddress(library.value, "QozProbeEntry");
  ASSERT_TRUE(quick.ok()) << quick.error;
  const auto ends = Libraries().CreateThread(quick.value);
  ASSERT_TRUE(ends.ok()) << ends.error;
  EXPECT_EQ(Libraries().WaitForSingleObject(ends.value, 10000), port::kWaitObject0);
  EXPECT_TRUE(P().system.CloseHandle(ends.value).ok());

  const auto hang = Libraries().GetProcAddress(library.value, "QozProbeHang");
  ASSERT_TRUE(hang.ok()) << hang.error;
  const auto hangs = Libraries().CreateThread(hang.value);
  ASSERT_TRUE(hangs.ok()) << hangs.error;
  EXPECT_EQ(Libraries().WaitForSingleObject(hangs.value, 200), port::kWaitTimeout);
  EXPECT_TRUE(Libraries().TerminateThread(hangs.value, 0).ok());
  EXPECT_EQ(Libraries().WaitForSingleObject(hangs.value, 10000), port::kWaitObject0);
  EXPECT_TRUE(P().system.CloseHandle(hangs.value).ok());
  EXPECT_EQ(Libraries().WaitForSingleObject(hangs.value, 0), port::kWaitFailed);

  EXPECT_TRUE(Libraries().FreeLibrary(library.value).ok());
}

// The process loads libraries of its own bitness: the test program is one of them.
TEST(LibrariesConformance, TheProcessKnowsItsOwnBitness) {
  const bool is64 = Libraries().Is64BitProcess();
  if (Target().simulated)
    EXPECT_FALSE(is64);  // the simulated qozun is the shipped 32-bit program
  else
    EXPECT_EQ(is64, sizeof(void*) == 8);
}

}  // namespace
}  // namespace qoz::testing
