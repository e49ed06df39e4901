// The ACL command lines of the definition on the simulated machine: which account runs each
// line, from which copy of the tool, and that no copy is left; the tool's own folder, and a
// planted file that is not the carried tool.
#include <gtest/gtest.h>

#include "base/Text.h"
#include "core/SystemFolders.h"
#include "platform/sim/SimObjectSecurity.h"
#include "processes/AclCommandLines.h"
#include "tests/support/AclToolProgram.h"
#include "tests/support/Bed.h"

namespace qoz::testing {
namespace {

constexpr char16_t kGrantUsers[] =
    u" -on \"C:\\Data\" -ot file -actn ace -ace \"n:S-1-5-32-545;s:y;p:change\" -silent";

struct AclBed : ProcessBed {
  AclBed() {
    FindSystemFolders(run);
    InstallAclTool(machine, kImage);
    machine.Files().MakeFolders(u"C:\\Data");
    alice = machine.AddUser(u"Alice", false);
    machine.Files().MakeFolders(u"C:\\Users\\Alice\\AppData\\Local\\Temp");
  }
  void Line(const std::u16string& arguments, bool important = false) {
    run.definition.AclCommandLines.push_back({arguments, important});
  }
  // Acting for Alice at the console, with her token and her temporary folder.
  void ActForAlice(const std::u16string& temp = u"C:\\Users\\Alice\\AppData\\Local\\Temp") {
    run.loggedOnUser.ActForLoggedOnUser = true;
    run.loggedOnUser.LoggedOnUserToken = machine.GiveUserToken(process, alice);
    run.loggedOnUser.LoggedOnUserTemp = temp;
    run.accounts.ConsoleUserName = u"PC\\Alice";
  }
  std::vector<sim::SimProcess*> Tools() { return AclToolProcesses(machine); }
  // What the step changed on the machine.
  std::string Run() {
    const sim::SimSnapshot before = machine.Snapshot();
    RunAclCommandLines(run);
    return sim::DiffText(sim::Diff(before, machine.Snapshot()));
  }
  std::u16string UsersEntryOnData() {
    auto read = process.port().security.GetNamedSecurityInfoW(u"C:\\Data", port::kSeFileObject,
                                                              port::kDaclSecurityInformation);
    for (const port::Ace& ace : *read.value.dacl)
      if (!ace.Inherited() && ace.sid == u"S-1-5-32-545") return u"Users";
    return u"";
  }
  std::u16string alice;
};

TEST(AclCommandLines, ALineRunsHiddenFromTheToolsOwnFolderAndNoCopyStays) {
  AclBed bed;
  bed.Line(kGrantUsers);
  bed.Line(u"");  // an empty line is left out
  const std::string changes = bed.Run();
  ASSERT_EQ(bed.Tools().size(), 1u);
  sim::SimProcess& tool = *bed.Tools()[0];
  EXPECT_EQ(tool.exitCode(), 0u) << ToUtf8(AclToolRunOf(tool)->result.err);
  EXPECT_EQ(tool.startupShowWindow, 0);  // SW_HIDE
  EXPECT_EQ(tool.userSid, bed.process.userSid);
  EXPECT_TRUE(
      StartsWith(UpperCase(tool.imagePath), UpperCase(bed.run.folders.TempFolder + u"\\QOZACL-")))
      << ToUtf8(tool.imagePath);
  EXPECT_TRUE(tool.imagePath.ends_with(u"\\QOZ-SetACL.exe"));
  EXPECT_EQ(bed.UsersEntryOnData(), u"Users");
  // The tool and its folder are gone again: the one change is the folder's security.
  EXPECT_EQ(changes,
            "changed folder C:\\Data (security default -> \"O:S-1-5-32-544 G:S-1-5-18 "
            "D:(A;0x3;0x1301bf;S-1-5-32-545)\")\n");
}

// Only SYSTEM, Administrators and the folder's owner may change what is in the tool's folder;
// users may read and run it; nothing comes from the temporary folder above.
TEST(AclCommandLines, TheToolsFolderIsProtected) {
  AclBed bed;
  bed.Line(kGrantUsers);
  bed.Run();
  ASSERT_EQ(bed.Tools().size(), 1u);
  const auto& folder = AclToolRunOf(*bed.Tools()[0])->folderSecurity;
  ASSERT_TRUE(folder.has_value());
  EXPECT_TRUE(folder->daclProtected);
  for (const port::Ace& ace : *folder->dacl) {
    EXPECT_FALSE(ace.Inherited()) << ToUtf8(ace.sid);
    const bool mayChange = (ace.mask & 0x10116) != 0;  // write, append, attributes, delete
    if (mayChange) {
      EXPECT_TRUE(ace.sid == u"S-1-5-18" || ace.sid == u"S-1-5-32-544" || ace.sid == u"S-1-3-4")
          << ToUtf8(ace.sid);
    }
  }
}

TEST(AclCommandLines, CurrentUserAndImportantLinesWithoutALoggedOnUser) {
  AclBed bed;
  // Not acting for another user: the HKCU line runs under the uninstaller's own account, the
  // "<IMP>" line not at all.
  bed.Line(u" -on \"HKCU\\Software\\Contoso\" -ot reg -actn ace -ace \"n:Users;p:read\"");
  bed.Line(kGrantUsers, true);
  bed.machine.RegistryTree().MakeKey(u"HKU\\" + bed.process.userSid + u"\\Software\\Contoso");
  bed.Run();
  ASSERT_EQ(bed.Tools().size(), 1u);
  EXPECT_EQ(bed.Tools()[0]->userSid, bed.process.userSid);
  EXPECT_TRUE(bed.Tools()[0]->elevated);
  EXPECT_EQ(bed.Tools()[0]->exitCode(), 0u);
  EXPECT_TRUE(Contains(bed.Tools()[0]->commandLine, u"HKCU\\Software\\Contoso"));
  EXPECT_EQ(bed.UsersEntryOnData(), u"");
}

TEST(AclCommandLines, ForTheLoggedOnUserFromACopyInTheUsersTemporaryFolder) {
  AclBed bed;
  bed.ActForAlice();
  bed.Line(u" -on \"HKEY_CURRENT_USER\\Software\\Contoso\" -ot reg -actn list");
  bed.Line(kGrantUsers, true);
  bed.Line(kGrantUsers);
  bed.Run();
  const auto tools = bed.Tools();
  ASSERT_EQ(tools.size(), 3u);
  const std::u16string userCopy = u"C:\\Users\\Alice\\AppData\\Local\\Temp\\QOZ-SetACL.exe";
  for (int i : {0, 1}) {
    EXPECT_EQ(tools[i]->userSid, bed.alice) << i;
    EXPECT_TRUE(EqualsIgnoringCase(tools[i]->imagePath, userCopy)) << ToUtf8(tools[i]->imagePath);
  }
  EXPECT_EQ(tools[2]->userSid, bed.process.userSid);
  EXPECT_FALSE(bed.Exists(userCopy));
}

TEST(AclCommandLines, AUserSharingTheTemporaryFolderRunsTheToolFromItsOwnFolder) {
  AclBed bed;
  bed.ActForAlice(bed.run.folders.TempFolder);
  bed.Line(kGrantUsers, true);
  bed.Run();
  ASSERT_EQ(bed.Tools().size(), 1u);
  EXPECT_EQ(bed.Tools()[0]->userSid, bed.alice);
  EXPECT_TRUE(StartsWith(UpperCase(bed.Tools()[0]->imagePath),
                         UpperCase(bed.run.folders.TempFolder + u"\\QOZACL-")));
  EXPECT_FALSE(bed.Exists(bed.run.folders.TempFolder + u"\\QOZ-SetACL.exe"));
}

// A file of the tool's name that somebody put into the user's temporary folder is not the
// tool: the line is left out, and the file goes at the end.
TEST(AclCommandLines, AFileThatIsNotTheCarriedToolIsNeverStarted) {
  AclBed bed;
  bed.ActForAlice();
  const std::u16string planted = u"C:\\Users\\Alice\\AppData\\Local\\Temp\\QOZ-SetACL.exe";
  bed.machine.Files().PutText(planted, "MZ something else");
  bed.Line(kGrantUsers, true);
  bed.Run();
  EXPECT_TRUE(bed.Tools().empty());
  EXPECT_EQ(bed.Started().size(), 0u);
  EXPECT_FALSE(bed.Exists(planted));
}

TEST(AclCommandLines, NoRecordsNoTool) {
  AclBed bed;
  EXPECT_EQ(bed.Run(), "");
  EXPECT_TRUE(bed.Started().empty());
}

// "/GETSETACL" writes the tool into the temporary folder and ends, without a dialog.
TEST(AclCommandLines, GetSetAclWritesTheToolAndEndsWithoutADialog) {
  Bed bed;
  const Outcome outcome = bed.Run(u"/GETSETACL");
  EXPECT_EQ(outcome.exitCode, 0u);
  EXPECT_TRUE(outcome.shown.empty());
  // The one change: the tool, added to the temporary folder with the carried bytes.
  const std::string changes = outcome.Changes();
  const std::string added = "added file ";
  ASSERT_TRUE(changes.starts_with(added) && changes.ends_with("\\QOZ-SetACL.exe\n") &&
              changes.find('\n') == changes.size() - 1)
      << changes;
  const std::u16string path =
      FromUtf8(changes.substr(added.size(), changes.size() - added.size() - 1));
  const sim::SimNode* tool = bed.machine.Files().Find(path);
  ASSERT_NE(tool, nullptr);
  EXPECT_EQ(tool->content, AclToolStandIn());
}

}  // namespace
}  // namespace qoz::testing
