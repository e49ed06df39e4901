// The search for the console user's token on the simulated machine: the same account, another
// account, shells before other processes, the candidate limit, the user's temporary folder,
// and a failed RevertToSelf.
#include <gtest/gtest.h>

#include <string>

#include "accounts/LoggedOnUserEnvironment.h"
#include "accounts/LoggedOnUserSearch.h"
#include "base/Text.h"
#include "core/RunContext.h"
#include "platform/sim/SimMachine.h"
#include "platform/sim/SimProcess.h"
#include "tests/support/Bed.h"

namespace qoz {
namespace {

// The run belongs to Admin. Profile folders exist for Admin and Anna, so the kept user's profile
// is there when the search looks at it.
class LoggedOnUserSearchTest : public ::testing::Test {
 protected:
  LoggedOnUserSearchTest() {
    // The search reads other accounts' processes; these tests follow it on a machine that lets
    // every process be opened, as if SeDebugPrivilege were enabled throughout.
    machine_.enforceProcessAccess = false;
    admin_ = machine_.AddUser(u"Admin", true);
    anna_ = machine_.AddUser(u"Anna");
    // Because Admin owns this run, Admin's processes count as the same account and never give a
    // token.
    process_.userSid = admin_;
    machine_.Files().MakeFolders(u"C:\\Users\\Admin");
    machine_.Files().MakeFolders(u"C:\\Users\\Anna");
  }

  // A process of the account in the session, listed as a names-only listing would list it.
  sim::SimProcess& Start(const std::u16string& image, const std::u16string& sid,
                         std::uint32_t session = 1) {
    // The image serves as both path and command line. The process is listed by the name after its
    // last backslash, with its pid in decimal. For an image with no backslash, rfind gives npos
    // and npos + 1 wraps to 0, so the whole image is listed.
    sim::SimProcess& started = machine_.CreateProcess(image, image);
    started.userSid = sid;
    started.sessionId = session;
    started.elevated = false;
    const auto slash = image.rfind(u'\\');
    run_.processes.ProcessList.push_back(
        {image.substr(slash + 1), FromUtf8(std::to_string(started.pid()))});
    return started;
  }

  // The user whose token is held, or empty.
  std::u16string TokenUser() {
    // The held handle is looked up in this process's handle table; a zero handle or an object that
    // is not a token gives an empty user.
    const auto* token = dynamic_cast<const sim::SimToken*>(
        process_.Object(run_.loggedOnUser.LoggedOnUserToken).get());
    return token == nullptr ? u"" : token->userSid;
  }

  testing::ProcessBed bed_{sim::WindowsRelease::k10, true, u"C:\\Temp\\qozun.exe"};
  sim::SimMachine& machine_ = bed_.machine;
  sim::SimProcess& process_ = bed_.process;
  RunContext& run_ = bed_.run;
  std::u16string admin_;
  std::u16string anna_;
};

TEST_F(LoggedOnUserSearchTest, AnotherAccountsShellGivesTheToken) {
  Start(u"C:\\Windows\\System32\\svchost.exe", admin_);
  const sim::SimProcess& explorer = Start(u"C:\\Windows\\explorer.exe", anna_);
  const std::size_t handles = process_.HandleCount();

  // Admin's svchost is skipped as the same account. Anna's explorer gives a primary token at
  // identification level, her temporary folder and a writable profile, and the search ends without
  // impersonating.
  EXPECT_EQ(FindLoggedOnUserToken(run_), kLoggedOnUserTokenKept);
  EXPECT_EQ(TokenUser(), explorer.userSid);
  const auto* token = dynamic_cast<const sim::SimToken*>(
      process_.Object(run_.loggedOnUser.LoggedOnUserToken).get());
  ASSERT_NE(token, nullptr);
  EXPECT_EQ(token->tokenType, port::kTokenPrimary);
  EXPECT_EQ(token->impersonationLevel, port::kSecurityIdentification);
  EXPECT_EQ(run_.loggedOnUser.LoggedOnUserTemp, u"C:\\Users\\Anna\\AppData\\Local\\Temp");
  EXPECT_TRUE(run_.loggedOnUser.LoggedOnUserProfileWritable);
  EXPECT_FALSE(run_.loggedOnUser.Impersonating);
  EXPECT_FALSE(process_.impersonatedSid.has_value());
  EXPECT_EQ(process_.HandleCount(), handles + 1) << "only the kept token stays open";

  // Releasing gives back exactly the one handle the search kept.
  ReleaseLoggedOnUserToken(run_.port, run_.loggedOnUser);
  EXPECT_EQ(process_.HandleCount(), handles);
}

TEST_F(LoggedOnUserSearchTest, TheSameAccountAtTheConsoleKeepsNothing) {
  Start(u"C:\\Windows\\explorer.exe", admin_);
  Start(u"C:\\Windows\\notepad.exe", admin_);
  const std::size_t handles = process_.HandleCount();
  // Only Admin's processes are in the console session, so no token is held, no temporary folder is
  // found and no handle stays open.
  EXPECT_EQ(FindLoggedOnUserToken(run_), kNoLoggedOnUserToken);
  EXPECT_EQ(run_.loggedOnUser.LoggedOnUserToken, 0u);
  EXPECT_TRUE(run_.loggedOnUser.LoggedOnUserTemp.empty());
  EXPECT_EQ(process_.HandleCount(), handles);
}

TEST_F(LoggedOnUserSearchTest, ShellsComeFirstAndOtherProcessesSecond) {
  const std::u16string bob = machine_.AddUser(u"Bob");
  // Bob's tool is listed before Anna's shell, but the shells are tried first.
  Start(u"C:\\Tools\\tool.exe", bob);
  Start(u"C:\\Windows\\explorer.exe", anna_);
  EXPECT_EQ(FindLoggedOnUserToken(run_), kLoggedOnUserTokenKept);
  EXPECT_EQ(TokenUser(), anna_);
}

TEST_F(LoggedOnUserSearchTest, WithoutAShellTheUsersOtherProcessesAreTried) {
  Start(u"C:\\Windows\\System32\\svchost.exe", admin_);
  // othershell.exe counts as an ordinary process; it is tried only because no shell is listed.
  Start(u"C:\\Shell\\othershell.exe", anna_);
  EXPECT_EQ(FindLoggedOnUserToken(run_), kLoggedOnUserTokenKept);
  EXPECT_EQ(TokenUser(), anna_);
}

TEST_F(LoggedOnUserSearchTest, OnlyTheConsoleSessionCounts) {
  // Anna's shell is in session 2, while the console session holds only Admin's processes, so no
  // other account is at the console.
  Start(u"C:\\Windows\\explorer.exe", anna_, 2);
  Start(u"C:\\Windows\\explorer.exe", admin_, 1);
  EXPECT_EQ(FindLoggedOnUserToken(run_), kNoLoggedOnUserToken);

  // No session attached to the console: nothing is in it.
  run_.processes.ProcessList.clear();
  // With no session attached to the console, even session 1 falls outside it.
  machine_.consoleSessionId = port::kNoConsoleSession;
  Start(u"C:\\Windows\\explorer.exe", anna_, 1);
  EXPECT_EQ(FindLoggedOnUserToken(run_), kNoLoggedOnUserToken);
}

TEST_F(LoggedOnUserSearchTest, AShellFoundLateReplacesAnOrdinaryCandidate) {
  // 120 of Admin's processes fill the candidate list before Anna's shell is listed, yet the shell
  // still takes the place of one of them.
  for (int i = 0; i < 120; ++i) Start(u"C:\\Windows\\System32\\svchost.exe", admin_);
  Start(u"C:\\Windows\\explorer.exe", anna_);
  EXPECT_EQ(FindLoggedOnUserToken(run_), kLoggedOnUserTokenKept);
  EXPECT_EQ(TokenUser(), anna_);

  // A late process that is not a shell gets no place.
  ReleaseLoggedOnUserToken(run_.port, run_.loggedOnUser);
  // The list is emptied so that the second round sees only its own processes.
  run_.processes.ProcessList.clear();
  for (int i = 0; i < 120; ++i) Start(u"C:\\Windows\\System32\\svchost.exe", admin_);
  Start(u"C:\\Tools\\tool.exe", anna_);
  // Anna's tool is listed after the list is full and is not a shell, so it is never tried and
  // nothing is found.
  EXPECT_EQ(FindLoggedOnUserToken(run_), kNoLoggedOnUserToken);
}

TEST_F(LoggedOnUserSearchTest, AFailedRevertStopsTheSearch) {
  Start(u"C:\\Windows\\explorer.exe", anna_);
  Start(u"C:\\Windows\\notepad.exe", anna_);
  // The revert fails after impersonating Anna, so the search stops with the failure recorded and
  // no token kept.
  machine_.Faults().Fail(sim::SimCall::RevertToSelf, winerr::kAccessDenied);
  EXPECT_EQ(FindLoggedOnUserToken(run_), kImpersonationRevertFailed);
  EXPECT_TRUE(run_.loggedOnUser.ImpersonationRevertFailed);
  EXPECT_EQ(run_.loggedOnUser.LoggedOnUserToken, 0u);

  // It stays reported on a later search, even when that search finds the user.
  EXPECT_EQ(FindLoggedOnUserToken(run_), kImpersonationRevertFailed);
}

TEST_F(LoggedOnUserSearchTest, FailuresWhileTakingTheTokenKeepNothing) {
  Start(u"C:\\Windows\\explorer.exe", anna_);
  // A profile folder that cannot be read counts as no other account.
  for (const sim::SimCall call :
       {sim::SimCall::DuplicateTokenEx, sim::SimCall::ImpersonateLoggedOnUser,
        sim::SimCall::SHGetSpecialFolderLocation}) {
    // kAlways keeps the call failing on every attempt until the Clear below, so the search cannot
    // get past it.
    machine_.Faults().Fail(call, winerr::kAccessDenied, sim::SimFaults::kAlways);
    const std::size_t handles = process_.HandleCount();
    SCOPED_TRACE(sim::SimCallName(call));
    EXPECT_EQ(FindLoggedOnUserToken(run_), kNoLoggedOnUserToken);
    EXPECT_EQ(run_.loggedOnUser.LoggedOnUserToken, 0u);
    EXPECT_FALSE(process_.impersonatedSid.has_value());
    EXPECT_EQ(process_.HandleCount(), handles);
    machine_.Faults().Clear(call);
  }
  // Once every fault is cleared, the same machine gives the token, so the failed rounds left
  // nothing behind that blocks it.
  EXPECT_EQ(FindLoggedOnUserToken(run_), kLoggedOnUserTokenKept);
}

TEST_F(LoggedOnUserSearchTest, TheUsersTemporaryFolder) {
  Start(u"C:\\Windows\\explorer.exe", anna_);
  ASSERT_EQ(FindLoggedOnUserToken(run_), kLoggedOnUserTokenKept);
  LoggedOnUserState& user = run_.loggedOnUser;

  struct Case {
    std::optional<std::u16string> tmp;
    std::optional<std::u16string> temp;
    std::u16string expected;
  };
  // TMP wins over TEMP and a trailing backslash is dropped. With neither set, the held folder is
  // left as it was.
  const Case cases[] = {
      {u"D:\\Tmp\\", u"D:\\Temp", u"D:\\Tmp"},
      {std::nullopt, u"D:\\Temp\\", u"D:\\Temp"},
      {std::nullopt, std::nullopt, u"unchanged"},
  };
  for (const Case& c : cases) {
    sim::SimUser* anna = machine_.FindUser(anna_);
    anna->environment[u"TMP"] = c.tmp;
    anna->environment[u"TEMP"] = c.temp;
    // Setting a marker before each call shows whether FindLoggedOnUserTemp touched the folder.
    user.LoggedOnUserTemp = u"unchanged";
    FindLoggedOnUserTemp(run_.port, user);
    EXPECT_EQ(user.LoggedOnUserTemp, c.expected);
  }
  // Variables expand in Anna's environment; an unset name or a failed expansion gives
  // kNoUserVariable.
  EXPECT_EQ(ExpandForLoggedOnUser(run_.port, user, u"USERPROFILE"), u"C:\\Users\\Anna");
  EXPECT_EQ(ExpandForLoggedOnUser(run_.port, user, u"NOT_SET"), kNoUserVariable);
  machine_.Faults().Fail(sim::SimCall::ExpandEnvironmentStringsForUserW, winerr::kAccessDenied);
  EXPECT_EQ(ExpandForLoggedOnUser(run_.port, user, u"USERPROFILE"), kNoUserVariable);
}

}  // namespace
}  // namespace qoz
