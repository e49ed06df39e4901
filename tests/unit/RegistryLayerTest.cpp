// The registry access layer on the simulated registry: views, values of each kind, the
// null-key behaviour, deletion, and HKEY_CURRENT_USER for the logged-on user.
#include <gtest/gtest.h>

#include "core/RunContext.h"
#include "platform/sim/SimMachine.h"
#include "platform/sim/SimProcess.h"
#include "registry/RegistryLayer.h"
#include "tests/support/Bed.h"

namespace qoz {
namespace {

using port::kHkeyCurrentUser;
using port::kHkeyLocalMachine;

// Each test builds a fresh bed: a simulated Windows 10 machine with a process running
// C:\Temp\qozun.exe. The reference members below bind to the bed's parts in declaration order, so
// bed_ has to stay declared first.
class RegistryLayerTest : public ::testing::Test {
 protected:
  testing::ProcessBed bed_{sim::WindowsRelease::k10, true, u"C:\\Temp\\qozun.exe"};
  sim::SimMachine& machine_ = bed_.machine;
  sim::SimProcess& process_ = bed_.process;
  RunContext& run_ = bed_.run;
  // The machine-wide registry, addressed by hive-prefixed paths such as HKLM\..., lets a test
  // check exactly where the layer wrote, with no view applied.
  sim::SimRegistryTree& tree_ = machine_.RegistryTree();
};

// SetDefaultRegView gives the 64-bit view only for mode 1, while SetUninstallEntryRegView gives it
// for modes 1 and 2. The 64-bit masks differ from the 32-bit ones only by 0x100 (0x13F against
// 0x3F, 0x20119 against 0x20019).
TEST_F(RegistryLayerTest, ViewSetters) {
  struct Case {
    void (*set)(RegistryState&, int);
    int mode;
    RegistryView view;
  };
  const RegistryView v64{0x13F, 0x20119, 64};
  const RegistryView v32{0x3F, 0x20019, 32};
  const Case cases[] = {{SetDefaultRegView, 0, v32},        {SetDefaultRegView, 1, v64},
                        {SetDefaultRegView, 2, v32},        {SetUninstallEntryRegView, 0, v32},
                        {SetUninstallEntryRegView, 1, v64}, {SetUninstallEntryRegView, 2, v64}};
  for (const Case& c : cases) {
    // A fresh state for each case, so the view left by one setter cannot pass an expectation for
    // the next.
    RegistryState state;
    c.set(state, c.mode);
    EXPECT_EQ(state.CurrentRegView.writeAccess, c.view.writeAccess) << c.mode;
    EXPECT_EQ(state.CurrentRegView.readAccess, c.view.readAccess) << c.mode;
    EXPECT_EQ(state.CurrentRegView.bitness, c.view.bitness) << c.mode;
  }
}

// In the 32-bit view, HKLM\SOFTWARE\Vendor\App32 lands under SOFTWARE\Wow6432Node. The 64-bit view
// writes the path as given, so a lookup there does not see the 32-bit key.
TEST_F(RegistryLayerTest, KeysLandInTheCurrentView) {
  SetRegView32(run_.registry);
  CreateRegKey(run_, kHkeyLocalMachine, u"SOFTWARE\\Vendor\\App32");
  SetRegView64(run_.registry);
  CreateRegKey(run_, kHkeyLocalMachine, u"SOFTWARE\\Vendor\\App64");
  EXPECT_TRUE(tree_.KeyExists(u"HKLM\\SOFTWARE\\Wow6432Node\\Vendor\\App32"));
  EXPECT_TRUE(tree_.KeyExists(u"HKLM\\SOFTWARE\\Vendor\\App64"));
  EXPECT_FALSE(tree_.KeyExists(u"HKLM\\SOFTWARE\\Vendor\\App32"));
  EXPECT_TRUE(RegKeyExists(run_, kHkeyLocalMachine, u"SOFTWARE\\Vendor\\App64"));
  EXPECT_FALSE(RegKeyExists(run_, kHkeyLocalMachine, u"SOFTWARE\\Vendor\\App32"));
  EXPECT_EQ(process_.registry().OpenKeyCount(), 0u);  // every key opened was closed
}

// SetRegValue takes kind by reference and may change it. A string of kind 1 with two or more
// percent signs becomes kind 2 and is stored as an expandable string. Adjacent signs count too, so
// "100%%" qualifies while "100% sure" stays kind 1. Kind 4 stores a DWORD, and kind 3 stores
// nothing yet still returns 0.
TEST_F(RegistryLayerTest, SetValueKindsAndTheExpandRule) {
  SetRegView64(run_.registry);
  CreateRegKey(run_, kHkeyLocalMachine, u"SOFTWARE\\Vendor");
  struct Case {
    const char16_t* name;
    std::variant<std::u16string, std::int32_t> data;
    int kind;
    int kindAfter;
    std::optional<std::uint32_t> stored;  // the type written, nullopt for nothing
  };
  const Case cases[] = {
      {u"Two", u"%ProgramFiles%\\App", 1, 2, port::kRegExpandSz},
      {u"Adjacent", u"100%%", 1, 2, port::kRegExpandSz},
      {u"One", u"100% sure", 1, 1, port::kRegSz},
      {u"Number", std::int32_t{-2}, 4, 4, port::kRegDword},
      {u"Other", u"x", 3, 3, std::nullopt},
  };
  for (const Case& c : cases) {
    // Copied to a mutable local because the call may rewrite it.
    int kind = c.kind;
    const std::uint32_t status =
        SetRegValue(run_, kHkeyLocalMachine, u"SOFTWARE\\Vendor", c.name, c.data, kind);
    EXPECT_EQ(status, 0u) << c.kind;
    EXPECT_EQ(kind, c.kindAfter);
    EXPECT_EQ(tree_.ValueType(u"HKLM\\SOFTWARE\\Vendor", c.name), c.stored);
  }
  // The -2 written through kind 4 is stored as an unsigned DWORD, so it reads back as 2^32 - 2 =
  // 4294967294.
  EXPECT_EQ(tree_.ValueText(u"HKLM\\SOFTWARE\\Vendor", u"Number"), u"4294967294");
  // Into a key that does not exist: the write goes to the null key and fails.
  int kind = 1;
  // SetRegValue does not create the key, so the missing path makes the write go to the null key
  // and fail.
  EXPECT_EQ(SetRegValue(run_, kHkeyLocalMachine, u"SOFTWARE\\Missing", u"X", u"y", kind),
            winerr::kInvalidHandle);
}

TEST_F(RegistryLayerTest, ReadsReportStatusAndKeepDataOnFailure) {
  // The string holds an embedded NUL and is 10 units long. The read below returns only the part
  // before that NUL.
  tree_.SetString(u"HKLM\\SOFTWARE\\Vendor", u"Text", std::u16string(u"left\0right", 10));
  tree_.SetDword(u"HKLM\\SOFTWARE\\Vendor", u"Number", 0xFFFFFFFE);
  port::RegValue binary;
  binary.type = port::kRegBinary;
  binary.data = {1, 2};
  binary.size = 2;
  // Inserted straight into the key's value map, under BLOB with the name Blob, to give a value of
  // binary type.
  tree_.MakeKey(u"HKLM\\SOFTWARE\\Vendor").values[u"BLOB"] = {u"Blob", binary};
  SetRegView64(run_.registry);

  // "text" finds the value named Text, so value names match without regard to case here.
  EXPECT_TRUE(QueryRegValue(run_, kHkeyLocalMachine, u"SOFTWARE\\Vendor", u"text"));
  EXPECT_EQ(std::get<std::u16string>(run_.registry.LastRegReadValue), u"left");
  // ReadRegValue reports only through LastRegReadStatus and LastRegReadValue. The DWORD 0xFFFFFFFE
  // comes back as the int32 -2.
  ReadRegValue(run_, kHkeyLocalMachine, u"SOFTWARE\\Vendor", u"Number");
  EXPECT_EQ(run_.registry.LastRegReadStatus, 0);
  EXPECT_EQ(std::get<std::int32_t>(run_.registry.LastRegReadValue), -2);

  struct Case {
    const char16_t* path;
    const char16_t* value;
    std::int32_t status;
  };
  const Case failures[] = {
      {u"SOFTWARE\\Vendor", u"Blob", -1},                       // neither text nor number
      {u"SOFTWARE\\Vendor", u"Missing", 2},                     // no such value
      {u"SOFTWARE\\Nowhere", u"Text", winerr::kInvalidHandle},  // the null key is asked
  };
  for (const Case& c : failures) {
    ReadRegValue(run_, kHkeyLocalMachine, c.path, c.value);
    EXPECT_EQ(run_.registry.LastRegReadStatus, c.status);
    // Every failure leaves the -2 from the Number read in place, so that read has to come before
    // this loop.
    EXPECT_EQ(std::get<std::int32_t>(run_.registry.LastRegReadValue), -2);  // unchanged
  }
}

TEST_F(RegistryLayerTest, DeletingSubkeysAndValues) {
  tree_.MakeKey(u"HKLM\\SOFTWARE\\Vendor\\App\\Child");
  tree_.SetString(u"HKLM\\SOFTWARE\\Vendor\\App", u"V", u"x");
  SetRegView64(run_.registry);
  // "v" deletes the value V. Repeating the delete returns 2 because the value is gone.
  EXPECT_EQ(DeleteRegValue(run_, kHkeyLocalMachine, u"SOFTWARE\\Vendor\\App", u"v"), 0u);
  EXPECT_EQ(DeleteRegValue(run_, kHkeyLocalMachine, u"SOFTWARE\\Vendor\\App", u"v"), 2u);
  // App still has the subkey Child, so this delete is refused. Deletion is not recursive, which is
  // why Child goes first on the next line.
  EXPECT_EQ(DeleteRegSubkey(run_, kHkeyLocalMachine, u"SOFTWARE\\Vendor", u"App"),
            winerr::kAccessDenied);
  EXPECT_EQ(DeleteRegSubkey(run_, kHkeyLocalMachine, u"SOFTWARE\\Vendor\\App", u"Child"), 0u);
  EXPECT_EQ(DeleteRegSubkey(run_, kHkeyLocalMachine, u"SOFTWARE\\Vendor", u"App"), 0u);
  EXPECT_FALSE(tree_.KeyExists(u"HKLM\\SOFTWARE\\Vendor\\App"));
  // A missing parent: the delete goes to the null key.
  EXPECT_EQ(DeleteRegSubkey(run_, kHkeyLocalMachine, u"SOFTWARE\\Gone", u"App"),
            winerr::kInvalidHandle);
  // An empty parent is the hive itself.
  tree_.MakeKey(u"HKLM\\Q");
  // An empty parent path means the hive root, so Q is deleted directly from HKLM.
  EXPECT_EQ(DeleteRegSubkey(run_, kHkeyLocalMachine, u"", u"Q"), 0u);
  EXPECT_FALSE(tree_.KeyExists(u"HKLM\\Q"));
}

// Each view deletes only its own copy: the 32-bit delete removes the Wow6432Node key and leaves
// the 64-bit one.
TEST_F(RegistryLayerTest, KeysAreDeletedInTheCurrentView) {
  tree_.MakeKey(u"HKLM\\SOFTWARE\\Vendor\\App");
  tree_.MakeKey(u"HKLM\\SOFTWARE\\Wow6432Node\\Vendor\\App");
  SetRegView32(run_.registry);
  EXPECT_EQ(DeleteRegSubkey(run_, kHkeyLocalMachine, u"SOFTWARE\\Vendor", u"App"), 0u);
  EXPECT_FALSE(tree_.KeyExists(u"HKLM\\SOFTWARE\\Wow6432Node\\Vendor\\App"));
  EXPECT_TRUE(tree_.KeyExists(u"HKLM\\SOFTWARE\\Vendor\\App"));
  SetRegView64(run_.registry);
  EXPECT_EQ(DeleteRegSubkey(run_, kHkeyLocalMachine, u"SOFTWARE\\Vendor", u"App"), 0u);
  EXPECT_FALSE(tree_.KeyExists(u"HKLM\\SOFTWARE\\Vendor\\App"));
}

// With a token given and ActForLoggedOnUser set, HKEY_CURRENT_USER resolves to HKU\<console user's
// SID> rather than the process's own hive.
TEST_F(RegistryLayerTest, CurrentUserMeansTheLoggedOnUserWhileActingForThem) {
  const std::u16string console = machine_.AddUser(u"Console");
  run_.loggedOnUser.LoggedOnUserToken = machine_.GiveUserToken(process_, console);
  run_.loggedOnUser.ActForLoggedOnUser = true;
  SetRegView32(run_.registry);

  int kind = 1;
  // As with HKLM, writing a value does not create its key.
  EXPECT_EQ(SetRegValue(run_, kHkeyCurrentUser, u"Software\\App", u"V", u"user", kind),
            winerr::kInvalidHandle)
      << "the key does not exist yet";
  CreateRegKey(run_, kHkeyCurrentUser, u"Software\\App");
  EXPECT_EQ(SetRegValue(run_, kHkeyCurrentUser, u"Software\\App", u"V", u"user", kind), 0u);
  EXPECT_EQ(tree_.ValueText(u"HKU\\" + console + u"\\Software\\App", u"V"), u"user");
  EXPECT_FALSE(tree_.KeyExists(u"HKU\\" + process_.userSid + u"\\Software\\App"));
  // Impersonation is ended once the operation finishes, and the run's flag is cleared to match.
  EXPECT_FALSE(process_.impersonatedSid.has_value());
  EXPECT_FALSE(run_.loggedOnUser.Impersonating);

  // Impersonating before the operation does not survive it either.
  ASSERT_TRUE(BeginUserImpersonation(run_.port, run_.loggedOnUser));
  EXPECT_TRUE(RegKeyExists(run_, kHkeyCurrentUser, u"Software\\App"));
  EXPECT_FALSE(process_.impersonatedSid.has_value());
  EXPECT_FALSE(run_.loggedOnUser.Impersonating);

  // When the user's hive cannot be opened, the process's own hive stands in.
  machine_.Faults().Fail(sim::SimCall::RegOpenCurrentUser, winerr::kAccessDenied);
  CreateRegKey(run_, kHkeyCurrentUser, u"Software\\Fallback");
  EXPECT_TRUE(tree_.KeyExists(u"HKU\\" + process_.userSid + u"\\Software\\Fallback"));

  // Not acting for the user: the own hive, nothing impersonated.
  run_.loggedOnUser.ActForLoggedOnUser = false;
  CreateRegKey(run_, kHkeyCurrentUser, u"Software\\Own");
  EXPECT_TRUE(tree_.KeyExists(u"HKU\\" + process_.userSid + u"\\Software\\Own"));
  // No handle is left open on any path above, the fallback included.
  EXPECT_EQ(process_.registry().OpenKeyCount(), 0u);
}

}  // namespace
}  // namespace qoz
