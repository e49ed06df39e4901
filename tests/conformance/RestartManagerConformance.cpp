// port::RestartManager against the simulated machine and Windows: a session has a key of 32
// characters, a file this process holds open is reported with this process as its user (and
// the reason that a program cannot shut itself down), a list too small for it asks for more, a
// shutdown with nothing to shut down succeeds, and an ended session is gone.
//
// Wine differs: its Restart Manager is a stub. Every call reports success, the session key is
// not written, and a list never names a process, so the uninstaller under Wine closes programs
// only by ending the processes that run from the installed files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Text.h"
#include "tests/conformance/Target.h"

namespace qoz::testing {
namespace {

port::RestartManager& Rm() { return Target().port->restartManager; }

// This process keeps a file open for as long as it lives.
class HeldFile {
 public:
  explicit HeldFile(const std::u16string& path) : path_(path) {
    Port& port = *Target().port;
    const Result<Handle> opened = port.files.CreateFileW(
        path, port::kGenericWrite, port::kFileShareRead, port::kCreateAlways, 0);
    EXPECT_TRUE(opened.ok()) << opened.error;
    handle_ = opened.ok() ? opened.value : 0;
  }
  ~HeldFile() {
    Port& port = *Target().port;
    if (handle_ != 0) (void)port.system.CloseHandle(handle_);
    (void)port.files.DeleteFileW(path_);
  }
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;

 private:
  std::u16string path_;
  Handle handle_ = 0;
};

TEST(RestartManagerConformance, AFileThisProcessHoldsIsReportedWithThisProcess) {
  const std::u16string path = Target().scratchFolder + u"\\rm-held.txt";
  const HeldFile held(path);
  const Result<port::RmSession> session = Rm().RmStartSession(0);
  ASSERT_TRUE(session.ok()) << session.error;
  EXPECT_EQ(session.value.key.size(), Target().wine ? 0u : port::kRmSessionKeyLength);
  ASSERT_TRUE(Rm().RmRegisterResources(session.value.handle, {path}).ok());

  const port::RmList count = Rm().RmGetList(session.value.handle, 0);
  const port::RmList list = Rm().RmGetList(session.value.handle, 4);
  EXPECT_TRUE(Rm().RmEndSession(session.value.handle).ok());
  if (Target().wine) {
    // Wine's stub: nothing uses any file.
    EXPECT_EQ(count.result, 0u);
    EXPECT_EQ(count.needed, 0u);
    EXPECT_EQ(list.result, 0u);
    EXPECT_TRUE(list.processes.empty());
    EXPECT_EQ(list.rebootReasons, 0u);
    return;
  }
  EXPECT_EQ(count.result, port::rmerr::kMoreData);
  EXPECT_EQ(count.needed, 1u);
  ASSERT_EQ(list.result, 0u);
  ASSERT_EQ(list.processes.size(), 1u);
  EXPECT_EQ(list.processes[0].processId, Target().port->processes.GetCurrentProcessId());
  EXPECT_NE(list.rebootReasons & port::kRmRebootReasonDetectedSelf, 0u);
}

TEST(RestartManagerConformance, NothingToShutDownAndAnEndedSession) {
  const Result<port::RmSession> session = Rm().RmStartSession(0);
  ASSERT_TRUE(session.ok()) << session.error;
  const std::uint32_t handle = session.value.handle;
  ASSERT_TRUE(Rm().RmRegisterResources(handle, {Target().scratchFolder + u"\\none.txt"}).ok());
  EXPECT_EQ(Rm().RmShutdown(handle, 0).error, 0u);
  EXPECT_EQ(Rm().RmEndSession(handle).error, 0u);
  // Wine's stub accepts a handle that names no session.
  const std::uint32_t ended = Target().wine ? 0u : winerr::kInvalidHandle;
  EXPECT_EQ(Rm().RmEndSession(handle).error, ended);
  EXPECT_EQ(Rm().RmRegisterResources(handle, {Target().scratchFile}).error, ended);
}

}  // namespace
}  // namespace qoz::testing
