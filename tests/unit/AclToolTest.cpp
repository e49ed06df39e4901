// The ACL tool at work on the simulated machine: what each action does to the security of
// files, registry keys and services, how the ACE modes merge, and that a line that fails
// (a bad option, an unknown trustee or permission, a missing object) changes nothing.
#include <gtest/gtest.h>

#include "base/Text.h"
#include "platform/sim/SimMachine.h"
#include "platform/sim/SimObjectSecurity.h"
#include "platform/sim/SimProcess.h"
#include "tools/acltool/AclEdit.h"
#include "tools/acltool/AclTool.h"

namespace qoz::acltool {
namespace {

constexpr char16_t kUsers[] = u"S-1-5-32-545";
constexpr char16_t kAdmins[] = u"S-1-5-32-544";
constexpr char16_t kAuthenticated[] = u"S-1-5-11";
constexpr char16_t kSystem[] = u"S-1-5-18";

port::Ace Allow(std::u16string sid, std::uint32_t mask, std::uint8_t flags = 0) {
  return {port::kAccessAllowedAceType, flags, mask, std::move(sid)};
}
port::Ace Deny(std::u16string sid, std::uint32_t mask, std::uint8_t flags = 0) {
  return {port::kAccessDeniedAceType, flags, mask, std::move(sid)};
}

class AclToolTest : public ::testing::Test {
 protected:
  // The process is a reference bound here, so it relies on machine being declared above it:
  // members are built in declaration order, and the machine must exist before CreateProcess is
  // called on it.
  AclToolTest() : process(machine.CreateProcess(u"C:\\Tools\\qozacl.exe", u"qozacl.exe")) {
    // The tool runs as a 64-bit process, so HKLM\SOFTWARE names the 64-bit view and only the -view
    // 32 option reaches Wow6432Node, as the registry test shows.
    process.is64BitImage = true;
    machine.Files().PutText(u"C:\\Data\\a.txt", "a");
    machine.Files().PutText(u"C:\\Data\\Sub\\b.txt", "b");
    machine.RegistryTree().MakeKey(u"HKLM\\SOFTWARE\\Contoso\\App\\Sub");
    port::SecurityDescriptor service;
    service.owner = kSystem;
    service.group = kSystem;
    // The service is stored under the upper-case name CONTOSOSVC; the tests reach it as ContosoSvc
    // and contososvc, so the tool finds a service whatever the case of its name.
    service.dacl = std::vector<port::Ace>{Allow(kSystem, 0xF01FF), Allow(kAuthenticated, 0x2018D)};
    machine.services[u"CONTOSOSVC"] = service;
  }

  // The program name is put in front so the tool gets a whole command line to parse, as a process
  // would. Every call gets a fresh AclToolPort built from the same process's security, file,
  // registry and system ports, so the effects of one run are seen by the next.
  ToolRun Tool(const std::u16string& arguments) {
    Port& port = process.port();
    AclToolPort tool{port.security, port.files, port.registry, port.system};
    return RunAclToolCommandLine(tool, u"qozacl.exe " + arguments);
  }

  // Reads the DACL and owner unless other parts are asked for. A failed read is reported through
  // EXPECT but still returns whatever value the result holds, so the test goes on.
  port::SecurityDescriptor Read(const std::u16string& name, int type,
                                std::uint32_t parts = port::kDaclSecurityInformation |
                                                      port::kOwnerSecurityInformation) {
    auto read = process.port().security.GetNamedSecurityInfoW(name, type, parts);
    EXPECT_TRUE(read.ok()) << ToUtf8(name);
    return read.value;
  }
  // Drops every inherited entry, so expectations hold whatever the simulated parents pass down.
  std::vector<port::Ace> Explicit(const std::u16string& name, int type) {
    std::vector<port::Ace> own;
    const port::SecurityDescriptor descriptor = Read(name, type);
    for (const port::Ace& ace : *descriptor.dacl)
      if (!ace.Inherited()) own.push_back(ace);
    return own;
  }
  std::vector<port::Ace> File(const std::u16string& path) {
    return Explicit(path, port::kSeFileObject);
  }
  std::vector<port::Ace> Key(const std::u16string& path) {
    return Explicit(path, port::kSeRegistryKey);
  }
  // The inherited entries of `sid` on the object.
  std::vector<port::Ace> InheritedOf(const std::u16string& name, int type,
                                     const std::u16string& sid) {
    std::vector<port::Ace> found;
    const port::SecurityDescriptor descriptor = Read(name, type);
    for (const port::Ace& ace : *descriptor.dacl)
      if (ace.Inherited() && ace.sid == sid) found.push_back(ace);
    return found;
  }

  sim::SimMachine machine;
  sim::SimProcess& process;
};

// Grant and revoke are checked against one snapshot: the grant must change the machine, and the
// revoke must bring it back to the exact state before, with nothing left on C:\Data or below.
TEST_F(AclToolTest, GrantsAFolderToUsersAndItsFilesInheritThenTheRevokeTakesItBack) {
  const sim::SimSnapshot before = machine.Snapshot();
  ToolRun run =
      Tool(u"-on \"C:\\Data\" -ot file -actn ace -ace \"n:S-1-5-32-545;s:y;p:change\" -silent");
  EXPECT_EQ(run.exitCode, 0) << ToUtf8(run.err);
  EXPECT_EQ(run.out, u"");  // -silent
  // The folder ends up with one own entry, with mask 0x1301BF for p:change and flags 0x3; b.txt in
  // Sub then holds the same mask as an inherited entry.
  EXPECT_EQ(File(u"C:\\Data"), std::vector<port::Ace>{Allow(kUsers, 0x1301BF, 0x3)});
  EXPECT_EQ(InheritedOf(u"C:\\Data\\Sub\\b.txt", port::kSeFileObject, kUsers).front(),
            Allow(kUsers, 0x1301BF, port::kInheritedAce));
  EXPECT_NE(sim::DiffText(sim::Diff(before, machine.Snapshot())), "");

  run = Tool(
      u"-on \"C:\\Data\" -ot file -actn ace -ace \"n:S-1-5-32-545;s:y;m:revoke\" "
      u"-ignoreerr -silent");
  EXPECT_EQ(run.exitCode, 0) << ToUtf8(run.err);
  EXPECT_TRUE(File(u"C:\\Data").empty());
  // The empty diff shows the revoke took away both the folder's own entry and the copies its files
  // had inherited.
  EXPECT_EQ(sim::DiffText(sim::Diff(before, machine.Snapshot())), "");
}

TEST_F(AclToolTest, RegistryKeysInBothViewsAndServices) {
  // A Wow6432Node copy of the key is made so that the 32-bit view holds an object the -view 32
  // line can find.
  machine.RegistryTree().MakeKey(u"HKLM\\SOFTWARE\\Wow6432Node\\Contoso\\App");
  EXPECT_EQ(Tool(u"-on \"HKLM\\SOFTWARE\\Contoso\\App\" -ot reg -actn ace "
                 u"-ace \"n:S-1-5-32-545;s:y;p:full\"")
                .exitCode,
            0);
  // On a key the granted entry gets flags 0x2, not the 0x3 a folder gets, and the Sub key below
  // inherits it.
  EXPECT_EQ(Key(u"MACHINE\\SOFTWARE\\Contoso\\App"),
            std::vector<port::Ace>{Allow(kUsers, 0xF003F, 0x2)});
  EXPECT_EQ(
      InheritedOf(u"MACHINE\\SOFTWARE\\Contoso\\App\\Sub", port::kSeRegistryKey, kUsers).front(),
      Allow(kUsers, 0xF003F, 0x2 | port::kInheritedAce));
  // The grant through the 64-bit view left the key in the 32-bit view without own entries.
  EXPECT_TRUE(Explicit(u"MACHINE\\SOFTWARE\\Contoso\\App", port::kSeRegistryWow64_32Key).empty());

  // Our own option -view 32 reaches the 32-bit view (Wow6432Node) of a 64-bit Windows.
  EXPECT_EQ(Tool(u"-on HKEY_LOCAL_MACHINE\\SOFTWARE\\Contoso\\App\\ -ot reg -view 32 -actn ace "
                 u"-ace \"n:Users;p:read\"")
                .exitCode,
            0);
  // The -view 32 line also shows that the long root name, a trailing backslash and an unquoted
  // object name are accepted, and that n:Users is looked up by name without s:y.
  EXPECT_EQ(Explicit(u"MACHINE\\SOFTWARE\\Contoso\\App", port::kSeRegistryWow64_32Key),
            std::vector<port::Ace>{Allow(kUsers, 0x20019, 0x2)});
  // The key in the 64-bit view still holds only the entry of the first grant.
  EXPECT_EQ(Key(u"MACHINE\\SOFTWARE\\Contoso\\App").size(), 1u);

  // A service: grant joins the trustee's rights, revoke takes the allow entry away.
  EXPECT_EQ(Tool(u"-on ContosoSvc -ot srv -actn ace -ace \"n:S-1-5-11;s:y;p:start_stop;m:grant\"")
                .exitCode,
            0);
  // Worked number: the existing mask 0x2018D of S-1-5-11 gets the start_stop bits OR-ed in, giving
  // 0x201FD; the SYSTEM entry and the order stay as they were.
  EXPECT_EQ(*machine.services[u"CONTOSOSVC"].dacl,
            (std::vector<port::Ace>{Allow(kSystem, 0xF01FF), Allow(kAuthenticated, 0x201FD)}));
  EXPECT_EQ(Tool(u"-on contososvc -ot srv -actn ace -ace \"n:S-1-5-11;s:y;m:revoke\"").exitCode, 0);
  // Revoke removes the trustee's allow entry altogether, not only the bits it was granted.
  EXPECT_EQ(*machine.services[u"CONTOSOSVC"].dacl, std::vector<port::Ace>{Allow(kSystem, 0xF01FF)});
}

TEST_F(AclToolTest, EveryFailureGivesItsCodeAMessageOnStandardErrorAndChangesNothing) {
  struct Case {
    std::u16string line;
    int exitCode;
  };
  // Exit codes as the table pairs them: 3 for an unknown option or an empty i: value, 4 without
  // -ot, 5 for a missing file, key or service, 6 for an unknown name or malformed SID, also in
  // -ownr, 7 for an unknown permission or one with a leading space, 9 and 10 for permissions the
  // reg and srv types do not take, 16 for -rec on a file, 20 for the registry roots shown, 49 for
  // recursion from a drive root, and 47 for an action without its data.
  const Case cases[] = {
      {u"-on C:\\Data -ot file -actn ace -ace n:Users -bogus", 3},
      {u"-on C:\\Data -ot file -actn ace -ace \"n:Users;p:read;i:\"", 3},
      {u"-on C:\\Data -actn ace -ace \"n:Users;p:read\"", 4},
      {u"-on C:\\Missing -ot file -actn ace -ace \"n:Users;p:read\"", 5},
      {u"-on HKLM\\SOFTWARE\\Missing -ot reg -actn ace -ace \"n:Users;p:read\"", 5},
      {u"-on NoSuchSvc -ot srv -actn ace -ace \"n:Users;p:read\"", 5},
      {u"-on C:\\Data -ot file -actn ace -ace \"n:Nobody;p:read\"", 6},
      {u"-on C:\\Data -ot file -actn ace -ace \"n:S-1-x;s:y;p:read\"", 6},
      // The owner is looked up even without its action.
      {u"-on C:\\Data -ot file -actn ace -ace \"n:Users;p:read\" -ownr n:Nobody", 6},
      {u"-on C:\\Data -ot file -actn ace -ace \"n:Users;p:read,change;m:grant\" "
       u"-ace \"n:Users;p:fly\"",
       7},
      {u"-on C:\\Data -ot file -actn ace -ace \"n:Users;p: read\"", 7},
      {u"-on HKLM\\SOFTWARE\\Contoso -ot reg -actn ace -ace \"n:Users;p:change\"", 9},
      {u"-on ContosoSvc -ot srv -actn ace -ace \"n:Users;p:write\"", 10},
      {u"-on C:\\Data\\a.txt -ot file -rec cont -actn ace -ace \"n:Users;p:read\"", 16},
      {u"-on HKCC\\System -ot reg -actn ace -ace \"n:Users;p:read\"", 20},
      {u"-on HKLM: -ot reg -actn ace -ace \"n:Users;p:read\"", 20},
      {u"-on \\\\server\\HKCU\\X -ot reg -actn ace -ace \"n:Users;p:read\"", 20},
      {u"-on C: -ot file -rec yes -actn ace -ace \"n:Users;p:read\"", 49},
      {u"-on C:\\Data -ot file -actn clear", 47},
      {u"-on C:\\Data -ot file -actn ace", 47},
  };
  for (const Case& c : cases) {
    const sim::SimSnapshot before = machine.Snapshot();
    // The services are copied and compared on their own, apart from the file and registry
    // snapshot.
    const auto services = machine.services;
    const ToolRun run = Tool(c.line + u" -silent");
    EXPECT_EQ(run.exitCode, c.exitCode) << ToUtf8(c.line) << "\n" << ToUtf8(run.err);
    // The message goes to standard error with its prefix even though -silent is added to every
    // case line.
    EXPECT_TRUE(StartsWith(run.err, u"ERROR: ")) << ToUtf8(c.line);
    EXPECT_EQ(sim::DiffText(sim::Diff(before, machine.Snapshot())), "") << ToUtf8(c.line);
    EXPECT_EQ(machine.services, services) << ToUtf8(c.line);
  }
  // -ignoreerr covers the missing object, never the command line or the trustee.
  EXPECT_EQ(Tool(u"-on C:\\Missing -ot file -actn ace -ace \"n:Users;p:read\" -ignoreerr").exitCode,
            0);
  // An unknown trustee keeps its code 6 under -ignoreerr.
  EXPECT_EQ(Tool(u"-on C:\\Data -ot file -actn ace -ace \"n:Nobody;p:read\" -ignoreerr").exitCode,
            6);
}

TEST_F(AclToolTest, OwnerProtectionClearAndResetOfTheChildren) {
  // The installer's lock-down: Users own the folder, which keeps only its own entries.
  ASSERT_EQ(Tool(u"-on C:\\Data -ot file -actn ace -ace \"n:Users;p:full\" -actn setowner "
                 u"-ownr n:Users -actn setprot -op dacl:p_nc")
                .exitCode,
            0);
  port::SecurityDescriptor data = Read(u"C:\\Data", port::kSeFileObject);
  EXPECT_EQ(data.owner, kUsers);
  EXPECT_TRUE(data.daclProtected);
  // p:full gives mask 0x1F01FF with flags 0x3, and p_nc removed the inherited entries, so the new
  // entry is the only one left.
  EXPECT_EQ(*data.dacl, std::vector<port::Ace>{Allow(kUsers, 0x1F01FF, 0x3)});
  // S-1-1-0 gets an own entry on Sub; p_c turns the inherited Users entry into an own one, so Sub
  // holds two own entries.
  ASSERT_EQ(Tool(u"-on C:\\Data\\Sub -ot file -actn ace -ace \"n:S-1-1-0;s:y;p:read\" "
                 u"-actn setprot -op dacl:p_c")
                .exitCode,
            0);
  // p_c keeps what Sub inherited as its own entries.
  EXPECT_EQ(File(u"C:\\Data\\Sub").size(), 2u);

  // The uninstaller's undo: owner back to Administrators, own entries gone, inheritance on
  // for the folder and everything below it.
  ASSERT_EQ(Tool(u"-on C:\\Data -ot file -actn setowner -ownr \"n:S-1-5-32-544;s:y\" "
                 u"-actn clear -clr dacl -actn setprot -op dacl:np -actn rstchldrn -rst dacl")
                .exitCode,
            0);
  data = Read(u"C:\\Data", port::kSeFileObject);
  EXPECT_EQ(data.owner, kAdmins);
  EXPECT_FALSE(data.daclProtected);
  EXPECT_TRUE(File(u"C:\\Data").empty());
  EXPECT_TRUE(File(u"C:\\Data\\Sub").empty());
  EXPECT_FALSE(Read(u"C:\\Data\\Sub", port::kSeFileObject).daclProtected);
  // C:\Data keeps no own entries after the clear, so the Users entry b.txt inherits, with mask
  // 0x1200A9, comes from above C:\Data; the 0x1F01FF entry granted earlier is gone.
  EXPECT_EQ(InheritedOf(u"C:\\Data\\Sub\\b.txt", port::kSeFileObject, kUsers),
            std::vector<port::Ace>{Allow(kUsers, 0x1200A9, port::kInheritedAce)});
}

TEST_F(AclToolTest, RecursionReachesWhatItsValueNames) {
  struct Case {
    std::u16string recursion;
    bool folder, subFolder, file;
  };
  // no touches only the named folder, cont its folders, obj only the files below, and cont_obj all
  // three.
  const Case cases[] = {{u"no", true, false, false},
                        {u"cont", true, true, false},
                        {u"obj", false, false, true},
                        {u"cont_obj", true, true, true}};
  for (const Case& c : cases) {
    ASSERT_EQ(Tool(u"-on C:\\Data -ot file -rec " + c.recursion +
                   u" -actn ace -ace \"n:S-1-1-0;s:y;p:read;i:io,so\"")
                  .exitCode,
              0);
    EXPECT_EQ(File(u"C:\\Data").size(), c.folder ? 1u : 0u) << ToUtf8(c.recursion);
    EXPECT_EQ(File(u"C:\\Data\\Sub").size(), c.subFolder ? 1u : 0u) << ToUtf8(c.recursion);
    EXPECT_EQ(File(u"C:\\Data\\Sub\\b.txt").size(), c.file ? 1u : 0u) << ToUtf8(c.recursion);
    // Removing the trustee recursively from every level gives the next case a clean tree; the
    // check below confirms it for the file.
    ASSERT_EQ(
        Tool(u"-on C:\\Data -ot file -actn trustee -trst \"n1:S-1-1-0;s1:y;ta:remtrst;w:dacl\" "
             u"-rec cont_obj")
            .exitCode,
        0);
    EXPECT_TRUE(File(u"C:\\Data\\Sub\\b.txt").empty());
  }
  // A key and every subkey; trustee removes deny entries too.
  ASSERT_EQ(Tool(u"-on HKLM\\SOFTWARE\\Contoso -ot reg -rec yes -actn ace "
                 u"-ace \"n:Users;p:set_val;m:deny;i:np\"")
                .exitCode,
            0);
  // With -rec yes each key below gets its own deny entry, here mask 0x2 for set_val with flags 0x4
  // from i:np.
  EXPECT_EQ(Key(u"MACHINE\\SOFTWARE\\Contoso\\App\\Sub"),
            std::vector<port::Ace>{Deny(kUsers, 0x2, 0x4)});
  ASSERT_EQ(Tool(u"-on HKLM\\SOFTWARE\\Contoso -ot reg -rec yes -actn trustee "
                 u"-trst \"n1:Users;ta:remtrst;w:dacl\"")
                .exitCode,
            0);
  // Removing a trustee takes its deny entries as well as its allow entries.
  EXPECT_TRUE(Key(u"MACHINE\\SOFTWARE\\Contoso\\App\\Sub").empty());
}

TEST_F(AclToolTest, ListWritesTheDescriptorToTheConsoleTheBackupFileAndTheLog) {
  ASSERT_EQ(Tool(u"-on C:\\Data -ot file -actn ace -ace \"n:Users;p:change\"").exitCode, 0);
  ToolRun run = Tool(
      u"-on C:\\Data -ot file -actn list -lst \"w:d,o;s:b\" -bckp C:\\list.txt "
      u"-log C:\\acl.log");
  ASSERT_EQ(run.exitCode, 0) << ToUtf8(run.err);
  const std::u16string line =
      u"\"\\\\?\\C:\\Data\",1,\"DACL(not_protected):BUILTIN\\Users=S-1-5-32-545,0x1301bf,allow,"
      u"0x3;Owner:BUILTIN\\Administrators=S-1-5-32-544\"";
  EXPECT_TRUE(Contains(run.out, line + u"\n")) << ToUtf8(run.out);
  // The backup file is UTF-16LE after the FF FE byte-order mark and ends its line with CR LF,
  // while the console gets a bare LF.
  const std::vector<std::uint8_t> backup = machine.Files().Find(u"C:\\list.txt")->content;
  ASSERT_GE(backup.size(), 2u);
  EXPECT_EQ(backup[0], 0xFF);
  EXPECT_EQ(backup[1], 0xFE);
  EXPECT_EQ(FromUtf16LeBytes({backup.begin() + 2, backup.end()}), line + u"\r\n");

  // The second run writes nothing to the console because of -silent, but still appends to the same
  // log.
  run = Tool(u"-on C:\\Data -ot file -actn list -lst \"f:sddl;w:d;i:y\" -log C:\\acl.log -silent");
  ASSERT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, u"");
  // The log: one byte-order mark, then both runs' messages.
  const std::vector<std::uint8_t> log = machine.Files().Find(u"C:\\acl.log")->content;
  ASSERT_GE(log.size(), 4u);
  EXPECT_EQ(log[0], 0xFF);
  // The log keeps one byte-order mark: the third byte is not FF, and no U+FEFF appears in the
  // text, so the second run appended without writing a new mark.
  EXPECT_NE(log[2], 0xFF);
  const std::u16string text = FromUtf16LeBytes({log.begin() + 2, log.end()});
  EXPECT_EQ(text.find(u"\xFEFF"), std::u16string::npos);
  std::size_t finished = 0;
  for (std::size_t at = text.find(u"finished successfully"); at != std::u16string::npos;
       at = text.find(u"finished successfully", at + 1))
    ++finished;
  // Each run logs its success message once, so the two runs give two.
  EXPECT_EQ(finished, 2u);
}

TEST_F(AclToolTest, TheSaclNeedsTheSecurityPrivilege) {
  // Without SeSecurityPrivilege a w:sacl line fails with code 12.
  process.withheldPrivileges.insert("SeSecurityPrivilege");
  EXPECT_EQ(
      Tool(u"-on C:\\Data -ot file -actn ace -ace \"n:Users;p:read;m:aud_fail;w:sacl\"").exitCode,
      12);
  process.withheldPrivileges.clear();
  ASSERT_EQ(
      Tool(u"-on C:\\Data -ot file -actn ace -ace \"n:Users;p:read;m:aud_succ,aud_fail;w:sacl\"")
          .exitCode,
      0);
  // Naming both audit modes gives two SACL entries, one with the success flag and one with the
  // failure flag, each with mask 0x20089 and flags 0x3 besides.
  const auto sacl = Read(u"C:\\Data", port::kSeFileObject, port::kSaclSecurityInformation).sacl;
  EXPECT_EQ(sacl,
            (std::vector<port::Ace>{
                {port::kSystemAuditAceType, 0x3 | port::kSuccessfulAccessAceFlag, 0x20089, kUsers},
                {port::kSystemAuditAceType, 0x3 | port::kFailedAccessAceFlag, 0x20089, kUsers}}));
}

// The merge of -ace entries follows SetEntriesInAclW.
TEST(AclMergeEntries, ModesAsSetEntriesInAcl) {
  // The inherited entry stays last, and no mode changes it.
  const port::Ace inherited = Allow(kSystem, 0x1F01FF, 0x3 | port::kInheritedAce);
  // The starting list holds one deny and two allow entries of its own, then the inherited one;
  // every case merges one entry into this same list.
  const std::vector<port::Ace> acl = {Deny(kUsers, 0x2), Allow(kAdmins, 0x1F01FF),
                                      Allow(kUsers, 0x1, 0x3), inherited};
  struct Case {
    const char* name;
    AccessEntry entry;
    std::vector<port::Ace> expected;
  };
  // In the grant case with the same flags, 0x20089 | 0x1 is 0x20089 because bit 0x1 is already
  // set, so the joined entry keeps that mask and its place in the list.
  const Case cases[] = {
      {"set drops the trustee's allow and deny entries",
       {kUsers, AccessMode::kSet, 0x20089, 0x3},
       {Allow(kUsers, 0x20089, 0x3), Allow(kAdmins, 0x1F01FF), inherited}},
      {"grant joins an entry with the same flags",
       {kUsers, AccessMode::kGrant, 0x20089, 0x3},
       {Deny(kUsers, 0x2), Allow(kAdmins, 0x1F01FF), Allow(kUsers, 0x20089 | 0x1, 0x3), inherited}},
      {"grant with other flags adds an entry before the existing ones",
       {kUsers, AccessMode::kGrant, 0x20089, 0x2},
       {Deny(kUsers, 0x2), Allow(kUsers, 0x20089, 0x2), Allow(kAdmins, 0x1F01FF),
        Allow(kUsers, 0x1, 0x3), inherited}},
      {"deny goes first",
       {kAdmins, AccessMode::kDeny, 0x40000, 0},
       {Deny(kAdmins, 0x40000), Deny(kUsers, 0x2), Allow(kAdmins, 0x1F01FF),
        Allow(kUsers, 0x1, 0x3), inherited}},
      {"revoke keeps the deny entries and what is inherited",
       {kUsers, AccessMode::kRevoke, 0, 0},
       {Deny(kUsers, 0x2), Allow(kAdmins, 0x1F01FF), inherited}},
      {"revoke of an inherited trustee changes nothing", {kSystem, AccessMode::kRevoke, 0, 0}, acl},
      {"set without rights only removes",
       {kUsers, AccessMode::kSet, 0, 0x3},
       {Allow(kAdmins, 0x1F01FF), inherited}},
  };
  for (const Case& c : cases) EXPECT_EQ(MergeEntries(acl, {c.entry}), c.expected) << c.name;
}

}  // namespace
}  // namespace qoz::acltool
