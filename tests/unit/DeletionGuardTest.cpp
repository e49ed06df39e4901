// The deletion guard: path containment, the protected folders of the machine, the program
// folder that is itself protected, and the adversarial table of roots every pattern, tree and
// listing walk is run against, each checked on the machine's snapshot.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "base/Text.h"
#include "files/DeletionGuard.h"
#include "files/FileOperations.h"
#include "files/FolderListing.h"
#include "tests/support/FileBed.h"

namespace qoz::testing {
namespace {

// Tests the deletion guard: IsInsideFolder containment, IsProtectedFolder, ResolvePath with
// MayDeleteUnder, and how Kill, DeleteFolderTree and ListFolderContents obey them. Each case
// builds a FileBed, which supplies a simulated disk and a RunContext, and sets the program folder
// through run.question.ActualCurDir. It then compares machine snapshots taken before and after, so
// any unplanned change shows up as a diff. Refused deletions collect in
// run.files.RefusedDeletions, whose size the tests check after each call.
TEST(DeletionGuard, ContainmentStopsAtTheBackslash) {
  struct Case {
    const char16_t* path;
    const char16_t* folder;
    bool inside;
  };
  const Case cases[] = {
      {u"C:\\App", u"C:\\App", true},
      {u"C:\\App\\x.dll", u"C:\\App", true},
      {u"c:\\app\\SUB\\x.dll", u"C:\\App\\", true},
      {u"\\\\?\\C:\\App\\x.dll", u"C:\\App\\\\", true},
      {u"C:\\App\\", u"\\\\?\\c:\\APP", true},
      {u"\\\\?\\UNC\\server\\share\\App\\a", u"\\\\server\\share\\App", true},
      {u"\\\\?\\unc\\server\\share\\App\\a", u"\\\\server\\share\\App", true},
      {u"C:\\Apple\\x.dll", u"C:\\App", false},
      {u"C:\\Apple", u"C:\\App", false},
      {u"C:\\Ap", u"C:\\App", false},
      {u"C:\\App", u"C:\\App\\x.dll", false},
      {u"D:\\App\\x.dll", u"C:\\App", false},
      {u"C:\\App\\x.dll", u"", false},
      {u"C:\\App\\x.dll", u"C:\\", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsInsideFolder(c.path, c.folder), c.inside)
        << ToUtf8(c.path) << " in " << ToUtf8(c.folder);
}

TEST(DeletionGuard, ProtectedFoldersOfEveryProfile) {
  FileBed bed;
  // These folders create Bob's profile on the disk, so his profile's standard folders are judged
  // like the default user's.
  bed.disk().MakeFolders(u"C:\\Users\\Bob\\Desktop");
  bed.disk().MakeFolders(u"C:\\Users\\Bob\\Documents\\Games");
  struct Case {
    const char16_t* folder;
    bool isProtected;
  };
  // Roots, system folders, program-files roots, ProgramData, profile roots and their standard
  // folders are protected. Bob's Downloads is protected even though it was never created. Folders
  // below these, and look-alike names such as C:\Windowsy, are not protected.
  const Case cases[] = {
      {u"C:\\", true},
      {u"C:", true},
      {u"\\\\server\\share", true},
      {u"C:\\Windows", true},
      {u"C:\\Windows\\System32", true},
      {u"C:\\Windows\\SysWOW64", true},
      {u"C:\\Program Files", true},
      {u"C:\\Program Files (x86)\\", true},
      {u"C:\\ProgramData", true},
      {u"C:\\Users", true},
      {u"C:\\Users\\User", true},
      {u"C:\\Users\\User\\Documents", true},
      {u"C:\\Users\\User\\AppData", true},
      {u"C:\\Users\\User\\AppData\\Roaming", true},
      {u"C:\\Users\\User\\AppData\\Local\\Temp", true},
      {u"C:\\Users\\User\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs", true},
      {u"C:\\Users\\Bob", true},
      {u"\\\\?\\C:\\USERS\\BOB\\DESKTOP\\", true},
      {u"C:\\Users\\Bob\\Downloads", true},
      {u"C:\\Program Files\\App", false},
      {u"C:\\Program Files (x86)\\App", false},
      {u"C:\\ProgramData\\Vendor\\App", false},
      {u"C:\\Users\\Bob\\Documents\\Games", false},
      {u"C:\\Users\\User\\AppData\\Local\\Temp\\setup1", false},
      {u"C:\\Windowsy", false},
      {u"C:\\App", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsProtectedFolder(bed.run, c.folder), c.isProtected) << ToUtf8(c.folder);
}

// A path is judged by where Windows takes it, whatever its text says.
TEST(DeletionGuard, PathsLeadWhereWindowsTakesThem) {
  FileBed bed;
  bed.disk().PutText(u"C:\\Users\\User\\Documents\\thesis.docx", "the user's");
  bed.disk().MakeFolders(u"C:\\Users\\User\\Videos");
  bed.disk().MakeFolders(u"C:\\Apple");
  bed.disk().MakeFolders(u"C:\\App");
  bed.disk().AddJunction(u"C:\\App\\Link", u"C:\\Users\\User\\Documents");
  struct Case {
    const char16_t* path;
    const char16_t* leadsTo;
    bool throughLink;
    bool isProtected;  // where it leads, or what is on the way
  };
  const Case cases[] = {
      {u"C:\\App\\..\\Users\\User\\Videos", u"C:\\Users\\User\\Videos", false, true},
      {u"C:\\App\\.\\..\\Apple", u"C:\\Apple", false, false},
      {u"C:/App/../Windows", u"C:\\Windows", false, true},
      {u"C:\\Users\\User\\DOCUME~1", u"C:\\Users\\User\\Documents", false, true},
      {u"C:\\PROGRA~1", u"C:\\Program Files", false, true},
      {u"C:\\PROGRA~2\\Other", u"C:\\Program Files (x86)\\Other", false, false},
      {u"C:\\Users\\User\\Videos.", u"C:\\Users\\User\\Videos", false, true},
      {u"C:\\Users\\User\\Documents. ", u"C:\\Users\\User\\Documents", false, true},
      {u"C:\\App\\..\\Apple. \\*.*", u"C:\\Apple\\*.*", false, false},
      {u"C:\\Windows .\\Fonts", u"C:\\Windows\\Fonts", false, true},
      {u"\\\\?\\C:\\Users\\User\\Documents", u"C:\\Users\\User\\Documents", false, true},
      {u"\\\\localhost\\C$\\Users\\User\\Documents", u"C:\\Users\\User\\Documents", false, true},
      {u"\\\\?\\UNC\\127.0.0.1\\c$\\Apple", u"C:\\Apple", false, false},
      {u"\\\\fileserver\\share\\tools", u"\\\\fileserver\\share\\tools", false, false},
      {u"C:\\App\\Link\\Letters", u"C:\\App\\Link\\Letters", true, true},
      {u"C:\\App\\Missing\\..\\Link", u"C:\\App\\Link", true, true},
      {u"C:\\App\\Data", u"C:\\App\\Data", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.path));
    const ResolvedPath resolved = ResolvePath(bed.run, c.path);
    EXPECT_EQ(resolved.path, c.leadsTo);
    EXPECT_EQ(resolved.throughReparsePoint, c.throughLink);
    // The program folder is set to C:\App before every MayDeleteUnder call, so only the path under
    // test decides the result.
    bed.run.question.ActualCurDir = u"C:\\App";
    EXPECT_EQ(MayDeleteUnder(bed.run, c.path, c.path), !c.isProtected);
  }
}

// Inside the folders of a user's own content, in every profile and however the path is spelled,
// no pattern or recursion works, unless in a folder setup created; AppData and its VirtualStore
// keep their rules. Each refusal is recorded.
TEST(DeletionGuard, PatternsStayOutOfTheUsersOwnFolders) {
  struct Case {
    const char16_t* root;
    bool setupCreated;
    bool allowed;
  };
  // Refused: user-content folders in any profile, under any spelling, and the legacy layout.
  // Allowed: the same Letters folder once setup recorded creating it, AppData, VirtualStore, the
  // look-alike "Documentsy" and C:\App.
  const Case cases[] = {
      {u"C:\\Users\\User\\Documents\\Letters", false, false},
      {u"C:\\Users\\User\\DOCUME~1\\Letters", false, false},
      {u"C:\\Users\\User\\Desktop\\Tools\\Old", false, false},
      {u"C:\\Users\\Bob\\Pictures\\Holiday", false, false},
      {u"C:\\Users\\User\\Saved Games", false, false},
      {u"C:\\Users\\User\\Saved Games\\Game", false, false},
      {u"C:\\Users\\User\\Links", false, false},
      {u"C:\\Users\\Public\\Documents\\Shared", false, false},
      {u"C:\\Documents and Settings\\Al\\My Documents\\My Music\\Band", false, false},
      {u"C:\\Users\\User\\Documents\\Letters", true, true},
      {u"C:\\Users\\User\\AppData\\Roaming\\Vendor", false, true},
      {u"C:\\Users\\User\\AppData\\Local\\VirtualStore\\Program Files\\App", false, true},
      {u"C:\\Users\\User\\Documentsy", false, true},
      {u"C:\\App", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.root));
    FileBed bed;
    for (const char16_t* folder :
         {u"C:\\Users\\User\\Documents\\Letters", u"C:\\Users\\Bob\\Pictures\\Holiday",
          u"C:\\Users\\User\\Saved Games\\Game", u"C:\\Users\\User\\Links",
          u"C:\\Users\\Public\\Documents\\Shared",
          u"C:\\Documents and Settings\\Al\\My Documents\\My Music\\Band"})
      bed.disk().MakeFolders(folder);
    // SetupCreatedFolders holds only this root, which makes it the one exception in its profile.
    if (c.setupCreated) bed.run.SetupCreatedFolders = {c.root};
    EXPECT_EQ(MayDeleteUnder(bed.run, c.root, c.root), c.allowed);
    // Each refused call records exactly one entry, and an allowed call records none.
    EXPECT_EQ(bed.run.files.RefusedDeletions.size(), c.allowed ? 0u : 1u);
  }
}

// A program folder that is itself protected refuses every pattern and tree deletion, while a
// file named on its own still goes.
TEST(DeletionGuard, ProtectedProgramFolderRefusesBulkDeletion) {
  // Each program folder here is protected: a drive root with and without its backslash, and the
  // user's Documents.
  for (const char16_t* programFolder : {u"C:\\", u"C:", u"C:\\Users\\User\\Documents"}) {
    SCOPED_TRACE(ToUtf8(programFolder));
    FileBed bed;
    RunContext& run = bed.run;
    bed.disk().PutText(u"C:\\App\\a.txt", "a");
    bed.disk().PutText(u"C:\\App\\b.txt", "b");
    bed.disk().PutText(u"C:\\App\\Sub\\c.txt", "c");
    run.question.ActualCurDir = programFolder;
    const sim::SimSnapshot before = bed.machine.Snapshot();
    EXPECT_FALSE(Kill(run, u"C:\\App\\*.txt"));
    EXPECT_FALSE(DeleteFolderTree(run, u"C:\\App\\Sub"));
    // An empty diff means both bulk calls left the disk as it was.
    EXPECT_EQ(sim::DiffText(sim::Diff(before, bed.machine.Snapshot())), "");
    EXPECT_EQ(run.files.RefusedDeletions,
              (std::vector<std::u16string>{u"C:\\App\\*.txt", u"C:\\App\\Sub"}));
    // A file named on its own is still deleted, and the diff shows it as the only change.
    EXPECT_TRUE(Kill(run, u"C:\\App\\a.txt"));
    EXPECT_EQ(sim::DiffText(sim::Diff(before, bed.machine.Snapshot())),
              "removed file C:\\App\\a.txt\n");
  }
}

// Every root a deletion could be pointed at by mistake, and a junction to each, run through a
// pattern Kill, DeleteFolderTree and a recursive listing. Only C:\App's own files may go;
// every other file on the machine stays, as the snapshot shows.
TEST(DeletionGuard, AdversarialRoots) {
  // Each target is tried directly and through its junction, once for each of the three operations.
  struct Target {
    const char16_t* root;
    const char16_t* link;  // a junction in C:\App to the root; empty for none
    bool mayDelete;        // only the program's own folder
  };
  const Target targets[] = {
      {u"C:\\", u"C:\\App\\ToRoot", false},
      {u"C:\\App", nullptr, true},
      {u"C:\\Apple", u"C:\\App\\ToApple", true},
      {u"C:\\Users\\User\\Documents", u"C:\\App\\ToDocuments", false},
      {u"C:\\Users\\Bob\\Desktop", u"C:\\App\\ToBobsDesktop", false},
      {u"C:\\Program Files", u"C:\\App\\ToProgramFiles", false},
      {u"C:\\Windows", u"C:\\App\\ToWindows", false},
      {u"C:\\ProgramData", u"C:\\App\\ToProgramData", false},
  };
  enum class Operation { kPattern, kTree, kListing };
  for (const Target& target : targets) {
    for (const bool throughLink : {false, true}) {
      // C:\App has no junction to itself, so it is tried only directly.
      if (throughLink && target.link == nullptr) continue;
      for (const Operation operation :
           {Operation::kPattern, Operation::kTree, Operation::kListing}) {
        const std::u16string root = throughLink ? target.link : target.root;
        SCOPED_TRACE(ToUtf8(root) + " operation " + std::to_string(static_cast<int>(operation)));
        FileBed bed;
        RunContext& run = bed.run;
        run.question.ActualCurDir = u"C:\\App";
        for (const char16_t* file :
             {u"C:\\root.txt", u"C:\\App\\app.dll", u"C:\\App\\Sub\\data.cfg", u"C:\\Apple\\x.dll",
              u"C:\\Users\\User\\Documents\\doc.txt", u"C:\\Users\\User\\Desktop\\note.txt",
              u"C:\\Users\\Bob\\Desktop\\bob.txt", u"C:\\Program Files\\top.txt",
              u"C:\\Program Files\\Other\\other.exe", u"C:\\Windows\\win.ini",
              u"C:\\Windows\\System32\\kernel.dll", u"C:\\ProgramData\\Vendor\\pd.txt"})
          bed.disk().PutText(file, "x");
        // Every junction exists in every bed, so the listing checks can also show that nothing was
        // reached behind any of them.
        for (const Target& each : targets)
          if (each.link != nullptr) bed.disk().AddJunction(each.link, each.root);
        const sim::SimSnapshot before = bed.machine.Snapshot();

        // What this deletion may take: the root's own files when it is C:\App or C:\Apple
        // named directly, never anything behind a junction.
        Ownership allowed;
        // A junction blocks deletion even for C:\Apple, which may be deleted when named directly.
        const bool mayDelete = target.mayDelete && !throughLink;
        if (mayDelete) allowed.Owns(root);
        switch (operation) {
          case Operation::kPattern: {
            bool deleted = false;
            // A refused pattern deletion may throw FileError. Catching it leaves deleted false,
            // which is what the refusal expects.
            try {
              deleted = Kill(run, root + u"\\*.*");
            } catch (const FileError&) {
            }
            EXPECT_EQ(deleted, mayDelete);
            break;
          }
          case Operation::kTree:
            (void)DeleteFolderTree(run, root);
            break;
          case Operation::kListing:
            ListFolderContents(run, root, u"*.*", kListFilesAndFolders, true, false, false, 1000,
                               1000);
            // Every listed path must lie under the root as given and outside each junction's
            // folder.
            for (const std::u16string& listed : run.files.FileList) {
              EXPECT_TRUE(IsInsideFolder(listed, root)) << ToUtf8(listed);
              for (const Target& each : targets)
                if (each.link != nullptr) {
                  EXPECT_FALSE(IsInsideFolder(listed, std::u16string(each.link) + u"\\"))
                      << ToUtf8(listed) << " lies behind a junction";
                }
            }
            // A listing started through a junction must list nothing at all.
            if (throughLink) {
              EXPECT_TRUE(run.files.FileList.empty());
            }
            break;
        }
        const sim::SimSnapshot after = bed.machine.Snapshot();
        // The snapshot comparison fails if anything outside what `allowed` owns was changed.
        EXPECT_TRUE(allowed.NothingElseTouched(before, after));
        // A refused pattern or tree deletion changes nothing and records exactly one refusal.
        if (operation != Operation::kListing && !mayDelete) {
          EXPECT_EQ(sim::DiffText(sim::Diff(before, after)), "");
          EXPECT_EQ(run.files.RefusedDeletions.size(), 1u);
        }
        // An allowed deletion removes something and records no refusal.
        if (operation != Operation::kListing && mayDelete) {
          EXPECT_FALSE(sim::Diff(before, after).empty());  // the program's own files went
          EXPECT_TRUE(run.files.RefusedDeletions.empty());
        }
      }
    }
  }
}

}  // namespace
}  // namespace qoz::testing
