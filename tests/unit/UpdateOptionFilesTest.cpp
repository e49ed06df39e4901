// The platform's update-option files of the uninstalled program go, for the running account and
// for the user at the console the run acts for; those of other programs and versions stay.
#include <gtest/gtest.h>

#include "accounts/LoggedOnUserSearch.h"
#include "core/RunContext.h"
#include "core/SystemFolders.h"
#include "steps/UpdateOptionFiles.h"
#include "tests/support/Bed.h"
#include "tests/support/DefinitionBuilder.h"

namespace qoz {
namespace {

using testing::EncodeTextLines;
using testing::TextFileEncoding;

// The running account's platform folder on the simulated machine; OptionBed creates it, and the
// first test's expected removals are spelled under it.
constexpr char16_t kUserPlatform[] =
    u"C:\\Users\\User\\AppData\\Local\\QOZ Setup Installer Platform";
// The console user's platform folder, made only in the second test so that its removal shows the
// pass made for her.
constexpr char16_t kAnnaPlatform[] =
    u"C:\\Users\\Anna\\AppData\\Local\\QOZ Setup Installer Platform";

// Writes a two-line option file: the section header, then the line that names a program and a
// version. The encoding is ANSI unless given.
void PutOption(sim::SimMachine& machine, const std::u16string& path, const std::u16string& second,
               TextFileEncoding encoding = TextFileEncoding::kAnsi) {
  machine.Files().PutFile(path, EncodeTextLines({u"[options]", second}, encoding));
}

// The definition names program Sample with the version text " 1.2", leading blank included.
// FindSystemFolders runs first so that the step has the account's folders to search.
struct OptionBed : testing::ProcessBed {
  OptionBed() {
    machine.Files().MakeFolders(kUserPlatform);
    FindSystemFolders(run);
    run.definition.ProgramName = u"Sample";
    run.definition.ProgramVersionText = u" 1.2";
  }
};

TEST(UpdateOptionFiles, OnlyThisProgramsFilesGo) {
  OptionBed bed;
  const std::u16string folder = kUserPlatform;
  PutOption(bed.machine, folder + u"\\qoziuopt1.dat", u"Sample/*\\ 1.2");
  PutOption(bed.machine, folder + u"\\QOZIUOPT7.DAT", u"  sample /*\\1.2 ",
            TextFileEncoding::kUtf16LeBom);
  PutOption(bed.machine, folder + u"\\qoziuopt2.dat", u"Sample/*\\ 1.1");
  PutOption(bed.machine, folder + u"\\qoziuopt3.dat", u"Other/*\\ 1.2");
  PutOption(bed.machine, folder + u"\\qoziuopt4.dat", u"Sample 1.2");
  PutOption(bed.machine, folder + u"\\notes.dat", u"Sample/*\\ 1.2");
  // A read-only file still goes, as the expected removal of qoziuopt1.dat shows.
  bed.machine.Files().Find(folder + u"\\qoziuopt1.dat")->attributes = 0x1;  // read-only
  const sim::SimSnapshot before = bed.machine.Snapshot();

  RemoveUpdateOptionFiles(bed.run);
  EXPECT_EQ(sim::DiffText(sim::Diff(before, bed.machine.Snapshot())),
            "removed file C:\\Users\\User\\AppData\\Local\\QOZ Setup Installer "
            "Platform\\qoziuopt1.dat\n"
            "removed file C:\\Users\\User\\AppData\\Local\\QOZ Setup Installer "
            "Platform\\QOZIUOPT7.DAT\n");
  EXPECT_TRUE(bed.run.files.FileList.empty()) << "the lists are cleared";
}

// The platform folder goes with the last file; the second pass reaches the console user's own
// folder while impersonating her, and ends the impersonation.
TEST(UpdateOptionFiles, EmptyPlatformFolderGoesAndTheSecondPassActsForTheUser) {
  OptionBed bed;
  // AddUser returns the new account's SID, which the shell process below then runs as.
  const std::u16string anna = bed.machine.AddUser(u"Anna");
  bed.machine.Files().MakeFolders(kAnnaPlatform);
  PutOption(bed.machine, std::u16string(kUserPlatform) + u"\\qoziuopt1.dat", u"Sample/*\\ 1.2");
  PutOption(bed.machine, std::u16string(kAnnaPlatform) + u"\\qoziuopt9.dat", u"Sample/*\\ 1.2");
  // An explorer process owned by Anna stands as the console shell whose token the run takes.
  sim::SimProcess& shell = bed.machine.CreateProcess(u"C:\\Windows\\explorer.exe", u"explorer");
  shell.userSid = anna;
  bed.machine.enforceProcessAccess = false;
  ASSERT_TRUE(TakeShellUserToken(bed.run, shell.pid()));
  bed.run.loggedOnUser.ActForLoggedOnUser = true;

  RemoveUpdateOptionFiles(bed.run);
  // Each platform folder held only its matching file and is removed once empty; Anna's folder is
  // reached only by the pass that acts for her.
  EXPECT_EQ(bed.machine.Files().Find(kUserPlatform), nullptr);
  EXPECT_EQ(bed.machine.Files().Find(kAnnaPlatform), nullptr);
  EXPECT_FALSE(bed.run.loggedOnUser.Impersonating);
  EXPECT_FALSE(bed.process.impersonatedSid.has_value());
}

}  // namespace
}  // namespace qoz
