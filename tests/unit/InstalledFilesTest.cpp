// Removing the installed files: what each kind of entry deletes and what it must leave (shared
// DLLs, patterns that reach into Windows or over a whole folder, recursive entries outside the
// program's own folders, a user's document in a folder, kept files), COM servers and fonts, the
// files in use that go at the restart, the VirtualStore copy, the per-entry redirection, and a
// large definition. Each checks the machine's differences.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Text.h"
#include "core/RunContext.h"
#include "core/SystemFolders.h"
#include "core/WindowsVersion.h"
#include "files/FileOperations.h"
#include "files/InstallationTime.h"
#include "platform/sim/SimMachine.h"
#include "steps/InstalledFiles.h"
#include "tests/support/Bed.h"

namespace qoz::testing {
namespace {

std::u16string Number(int n) { return FromUtf8(std::to_string(n)); }

constexpr char16_t kProgram[] = u"C:\\Program Files\\Sample";
constexpr char16_t kDefinition[] = u"C:\\Program Files\\Sample\\qozun.dat";
constexpr char16_t kSharedKey32[] =
    u"HKLM\\SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";
constexpr char16_t kSharedKey64[] =
    u"HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";
constexpr char16_t kClassKey[] = u"HKLM\\SOFTWARE\\Classes\\Wow6432Node\\CLSID\\{SAMPLE}";

// A qozun process working on the installation of C:\Program Files\Sample (a 32-bit one unless
// a test says otherwise), with the state the sequence has set up when the step runs.
struct FilesBed : ProcessBed {
  explicit FilesBed(sim::WindowsRelease release = sim::WindowsRelease::k10, bool is64Bit = true)
      : ProcessBed(release, is64Bit) {
    IdentifyWindows(run.port.system, run.windows);
    FindSystemFolders(run);
    run.folders.ProgramFilesFolder = u"C:\\Program Files";
    run.question.ActualCurDir = kProgram;
    run.question.UninstallSettingsFile = kDefinition;
    disk().PutText(kDefinition, "definition");
    machine.RegistryTree().MakeKey(kSharedKey32);
    machine.RegistryTree().MakeKey(kSharedKey64);
  }
  FilesBed& Entries(std::vector<std::u16string> entries) {
    run.definition.FileEntries = std::move(entries);
    return *this;
  }
  // A 32-bit COM server whose DllUnregisterServer deletes its class key.
  void PutServer(const std::u16string& path) {
    machine.PutLibrary(path);
    machine.RegistryTree().MakeKey(kClassKey);
    sim::SimExport unregister;
    unregister.run = [](sim::SimProcess& process) {
      (void)process.port().registry.RegDeleteKeyW(port::kHkeyLocalMachine,
                                                  u"SOFTWARE\\Classes\\CLSID\\{SAMPLE}");
    };
    machine.AddExport(path, "DllUnregisterServer", unregister);
  }
  std::string RemoveAndDiff() {
    const sim::SimSnapshot before = machine.Snapshot();
    RemoveInstalledFiles(run);
    return sim::DiffText(sim::Diff(before, machine.Snapshot()));
  }
};

TEST(InstalledFilesTest, TagsAreCutInTheirOrder) {
  struct Case {
    const char16_t* entry;
    const char16_t* path;
    bool unregister;
    bool thirtyTwo;
    bool sixtyFour;
  };
  const Case cases[] = {
      {u"C:\\App\\x.dll", u"C:\\App\\x.dll", true, false, false},
      {u"C:\\App\\x.dll<NOREG>", u"C:\\App\\x.dll", false, false, false},
      {u"C:\\App\\x.dll<yesreg>", u"C:\\App\\x.dll", true, false, false},
      {u"C:\\App\\x.dll<64BIT><NOREG>", u"C:\\App\\x.dll", false, false, true},
      // A bitness tag after a registration tag goes with it.
      {u"C:\\App\\x.dll<NOREG><64BIT>", u"C:\\App\\x.dll", false, false, false},
      {u"C:\\App\\x.dll<32bit>", u"C:\\App\\x.dll", true, true, false},
      {u"C:\\App\\x.dll<YESREG><NOREG>", u"C:\\App\\x.dll", true, false, false},
  };
  for (const Case& c : cases) {
    const EntryTags tags = ReadEntryTags(c.entry);
    EXPECT_EQ(tags.path, c.path) << ToUtf8(c.entry);
    EXPECT_EQ(tags.unregister, c.unregister) << ToUtf8(c.entry);
    EXPECT_EQ(tags.thirtyTwo, c.thirtyTwo) << ToUtf8(c.entry);
    EXPECT_EQ(tags.sixtyFour, c.sixtyFour) << ToUtf8(c.entry);
  }
}

// A typical installation: files and subfolders of the program folder, a pattern, a recursive
// entry, a folder setup created elsewhere, a kept file, a user's document, the bookkeeping files.
// Exactly what the installation owned goes.
TEST(InstalledFilesTest, AnInstallationGoesAndEverythingElseStays) {
  FilesBed bed;
  auto& disk = bed.disk();
  const std::u16string p = kProgram;
  for (const char16_t* name :
       {u"\\app.exe", u"\\readme.txt", u"\\Data\\a.tmp", u"\\Data\\b.tmp", u"\\Data\\keep.cfg",
        u"\\Plugins\\one\\p.bin", u"\\Plugins\\two\\deep\\q.bin", u"\\QOZregisf.dat",
        u"\\qozprocren2.dat"})
    disk.PutText(p + name, "installed");
  disk.Find(p + u"\\readme.txt")->attributes = sim::kAttributeReadOnly;
  disk.PutText(p + u"\\Data\\user notes.txt", "the user's own");
  disk.PutText(u"C:\\ProgramData\\Sample\\Cache\\c.bin", "installed");
  disk.PutText(u"C:\\ProgramData\\Other\\o.bin", "another program's");
  bed.run.files.KeepEntries.Add(p + u"\\Data\\keep.cfg");
  bed.Entries({p + u"\\app.exe", p + u"\\readme.txt", p + u"\\Data\\*.tmp", p + u"\\Data\\keep.cfg",
               p + u"\\Plugins\\*.*<RECURSIVE> ignored text",
               u"C:\\ProgramData\\Sample\\Cache\\c.bin", u"--SETUPCREATEDFOLDERSFLAG--",
               p + u"\\Data", p + u"\\Plugins", u"C:\\ProgramData\\Sample\\Cache",
               u"C:\\ProgramData\\Sample"});

  EXPECT_EQ(bed.RemoveAndDiff(),
            "removed file C:\\Program Files\\Sample\\app.exe\n"
            "removed file C:\\Program Files\\Sample\\Data\\a.tmp\n"
            "removed file C:\\Program Files\\Sample\\Data\\b.tmp\n"
            "removed folder C:\\Program Files\\Sample\\Plugins\n"
            "removed folder C:\\Program Files\\Sample\\Plugins\\one\n"
            "removed file C:\\Program Files\\Sample\\Plugins\\one\\p.bin\n"
            "removed folder C:\\Program Files\\Sample\\Plugins\\two\n"
            "removed folder C:\\Program Files\\Sample\\Plugins\\two\\deep\n"
            "removed file C:\\Program Files\\Sample\\Plugins\\two\\deep\\q.bin\n"
            "removed file C:\\Program Files\\Sample\\qozprocren2.dat\n"
            "removed file C:\\Program Files\\Sample\\QOZregisf.dat\n"
            "removed file C:\\Program Files\\Sample\\qozun.dat\n"
            "removed file C:\\Program Files\\Sample\\readme.txt\n"
            "removed folder C:\\ProgramData\\Sample\n"
            "removed folder C:\\ProgramData\\Sample\\Cache\n"
            "removed file C:\\ProgramData\\Sample\\Cache\\c.bin\n");
  // The folder that still holds the user's document and the kept file stays, without a word.
  EXPECT_TRUE(disk.FileExists(p + u"\\Data\\user notes.txt"));
  EXPECT_TRUE(bed.machine.User().Dialogs().empty());
  EXPECT_EQ(bed.run.SetupCreatedFolders, std::vector<std::u16string>{u"C:\\ProgramData\\Sample"});
  EXPECT_TRUE(bed.run.definition.FileEntries.empty());
  EXPECT_EQ(bed.run.RebootState, 0);
}

// Patterns that would reach into Windows, over the whole Program Files folder or a protected
// folder, and recursive entries outside the program's own folders, are never carried out, and
// the refusal is on the record.
TEST(InstalledFilesTest, PatternsBeyondTheProgramsOwnFoldersDeleteNothing) {
  const char16_t* entries[] = {
      u"C:\\Windows\\*.log",
      u"C:\\Windows\\System32\\*.dll",
      u"C:\\Program Files\\*.*",
      u"C:\\Other\\*.*<RECURSIVE>",
      u"C:\\Program Files\\Samples\\*.*<RECURSIVE>",  // a name that only begins like ours
      u"C:\\*.txt",
      u"C:\\Users\\*.*<RECURSIVE>",
      // ".." leads out of the program folder, whose text the path begins with.
      u"C:\\Program Files\\Sample\\..\\..\\Users\\*.*<RECURSIVE>",
      u"C:\\Program Files\\Sample\\..\\..\\*.txt",
      u"C:\\Program Files\\Sample\\..\\Other App\\*.exe",
  };
  for (const char16_t* entry : entries) {
    SCOPED_TRACE(ToUtf8(entry));
    FilesBed bed;
    for (const char16_t* file :
         {u"C:\\Windows\\setup.log", u"C:\\Windows\\System32\\kernel.dll",
          u"C:\\Program Files\\Other App\\other.exe", u"C:\\Program Files\\readme.txt",
          u"C:\\Other\\Sub\\file.txt", u"C:\\Program Files\\Samples\\Sub\\s.txt", u"C:\\notes.txt",
          u"C:\\Users\\Public\\Documents\\doc.txt"})
      bed.disk().PutText(file, "not ours");
    bed.Entries({entry});
    EXPECT_EQ(bed.RemoveAndDiff(), "removed file C:\\Program Files\\Sample\\qozun.dat\n");
    // Each refusal is recorded once, for the log and the run alike.
    EXPECT_EQ(bed.run.files.RefusedDeletions.size(), 1u);
  }
}

// An entry's path must be a drive path or a share path: a relative path (which Windows takes
// from the working folder, here the user's Documents), a path in the object namespace, a
// volume by its name, a device path and a stream are refused, whatever they would reach.
TEST(InstalledFilesTest, EntriesThatAreNotPlainPathsAreRefused) {
  const char16_t* entries[] = {
      u"thesis.docx",
      u"Letters\\*.*",
      u"\\Users\\User\\Desktop\\notes.txt",
      u"C:thesis.docx",
      u"\\\\?\\GLOBALROOT\\Device\\HarddiskVolume1\\Users\\User\\Documents\\thesis.docx",
      u"\\\\?\\Volume{0e5aa4c3-0000-4000-8000-0000000000aa}\\Users\\User\\Videos",
      u"\\\\.\\C:\\Users\\User\\Documents\\thesis.docx",
      u"\\\\?\\UNC\\.\\C:\\Users\\User\\Documents\\thesis.docx",
      u"C:\\Users\\User\\Documents\\thesis.docx:Zone.Identifier",
      u"C:\\Program Files\\Sample\\Data::$INDEX_ALLOCATION",
  };
  for (const char16_t* entry : entries) {
    SCOPED_TRACE(ToUtf8(entry));
    FilesBed bed;
    bed.process.currentDirectory = u"C:\\Users\\User\\Documents";
    bed.disk().PutText(u"C:\\Users\\User\\Documents\\thesis.docx", "the user's");
    bed.disk().PutText(u"C:\\Users\\User\\Documents\\Letters\\mum.txt", "the user's");
    bed.disk().PutText(u"C:\\Users\\User\\Desktop\\notes.txt", "the user's");
    bed.disk().MakeFolders(u"C:\\Users\\User\\Videos");
    bed.disk().MakeFolders(u"C:\\Program Files\\Sample\\Data");
    bed.Entries({entry});
    EXPECT_EQ(bed.RemoveAndDiff(), "removed file C:\\Program Files\\Sample\\qozun.dat\n");
    EXPECT_EQ(bed.run.files.RefusedDeletions, std::vector<std::u16string>{entry});
  }
}

// A file named by itself in a folder of the user's own content is the installer's record while
// it is as the installation left it (a shortcut on the desktop goes); written after the
// installation finished, it is the user's and stays, and the log says why.
TEST(InstalledFilesTest, AFileInTheUsersFoldersWrittenSinceTheInstallationStays) {
  FilesBed bed;
  journal::ActionJournal journal;
  journal.Start(journal::JournalMode::kRecord, {});
  bed.run.journal = &journal;
  const std::u16string shortcut = u"C:\\Users\\User\\Desktop\\Sample.lnk";
  const std::u16string manual = u"C:\\Users\\User\\Documents\\Sample Manual.txt";
  bed.disk().PutText(shortcut, "installed");
  bed.disk().PutText(manual, "installed");
  FindInstallationFinished(bed.run);
  bed.machine.Advance(86'400'000);
  bed.disk().PutText(manual, "the user's notes in the manual");
  bed.Entries({shortcut, manual});

  EXPECT_EQ(bed.RemoveAndDiff(),
            "removed file C:\\Program Files\\Sample\\qozun.dat\n"
            "removed file C:\\Users\\User\\Desktop\\Sample.lnk\n");
  EXPECT_EQ(bed.run.files.RefusedDeletions, std::vector<std::u16string>{manual});
  ASSERT_FALSE(journal.entries().empty());
  EXPECT_EQ(journal::FormatJournalEntry(journal.entries().front()),
            u"start | refused by the deletion guard | " + manual +
                u" | in a folder of the user's own and written after the installation "
                u"finished: the user's now, kept");
}

// A folder setup created must be a plain path too, and one that lies in the program folder
// however it is spelt is no folder of its own.
TEST(InstalledFilesTest, SetupCreatedFoldersAreComparedWhereTheyLead) {
  FilesBed bed;
  bed.disk().MakeFolders(u"C:\\Program Files\\Sample\\Data");
  bed.disk().MakeFolders(u"C:\\ProgramData\\Sample\\Cache");
  bed.run.definition.FileEntries = {
      u"--SETUPCREATEDFOLDERSFLAG--", u"\\\\.\\C:\\Users\\User\\Pictures",
      u"C:\\PROGRA~1\\Sample\\Data", u"C:/ProgramData/Sample/Cache", u"C:\\ProgramData\\Sample"};
  FindSetupCreatedFolders(bed.run);
  EXPECT_EQ(bed.run.SetupCreatedFolders, std::vector<std::u16string>{u"C:\\ProgramData\\Sample"});
  EXPECT_EQ(bed.run.files.RefusedDeletions,
            std::vector<std::u16string>{u"\\\\.\\C:\\Users\\User\\Pictures"});
}

// A shared DLL is counted under the path Windows resolves, however the entry spells it: the
// count is lowered once, in the file's own registry view, and a count left above 0 in either
// view keeps the file.
TEST(InstalledFilesTest, SharedDllSpellingsMeetOneCount) {
  const std::u16string dll = u"C:\\Common\\SharedLibrary.dll";
  struct Case {
    const char* what;
    std::vector<std::u16string> entries;
    std::uint32_t count32;  // 0: no value
    std::uint32_t count64;
    bool goes;
    const char16_t* left32;  // the 32-bit view's value afterwards, or null when it is gone
  };
  const Case cases[] = {
      {"four spellings, count 2",
       {u"C:/Common/SharedLibrary.dll", u"C:\\Common\\\\SharedLibrary.dll",
        u"C:\\Common\\SHARED~1.DLL", u"C:\\Common\\SharedLibrary.dll."},
       2,
       0,
       false,
       u"1"},
      {"one spelling, last user", {u"C:\\Common\\SHARED~1.DLL"}, 1, 0, true, nullptr},
      {"counted in the other view", {dll}, 1, 3, false, nullptr},
      {"counted in the other view, 8.3", {u"C:\\Common\\SHARED~1.DLL"}, 0, 1, false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FilesBed bed;
    bed.disk().PutText(dll, "shared");
    auto& tree = bed.machine.RegistryTree();
    if (c.count32) tree.SetDword(kSharedKey32, dll, c.count32);
    if (c.count64) tree.SetDword(kSharedKey64, dll, c.count64);
    bed.Entries(std::vector<std::u16string>(c.entries));
    RemoveInstalledFiles(bed.run);
    EXPECT_EQ(bed.disk().FileExists(dll), !c.goes);
    EXPECT_EQ(tree.ValueText(kSharedKey32, dll),
              c.left32 ? std::optional<std::u16string>(c.left32) : std::nullopt);
    if (c.count64) {
      EXPECT_EQ(tree.ValueText(kSharedKey64, dll), FromUtf8(std::to_string(c.count64)));
    }
  }
}

// A KEEP line keeps its file however either is spelt (an 8.3 name, "/"), for a file entry and
// for a pattern alike; and a named file is not reached through a junction of the program folder
// by another spelling of its path.
TEST(InstalledFilesTest, KeepLinesAndNamedFilesAreComparedWhereTheyLead) {
  FilesBed bed;
  const std::u16string p = kProgram;
  for (const char16_t* name :
       {u"\\settings.ini", u"\\data.cfg", u"\\Logs\\keep.log", u"\\Logs\\old.log"})
    bed.disk().PutText(p + name, "installed");
  bed.disk().PutText(u"C:\\Users\\User\\Documents\\thesis.docx", "the user's");
  bed.disk().AddJunction(p + u"\\Link", u"C:\\Users\\User\\Documents");
  bed.run.files.KeepEntries.Add(u"C:\\PROGRA~1\\Sample\\settings.ini");
  bed.run.files.KeepEntries.Add(p + u"\\data.cfg");
  bed.run.files.KeepEntries.Add(u"C:/Program Files/Sample/Logs/keep.log");
  bed.Entries({p + u"\\settings.ini", u"C:\\PROGRA~1\\Sample\\data.cfg",
               u"C:\\PROGRA~1\\Sample\\Logs\\*.log", u"C:\\PROGRA~1\\Sample\\Link\\thesis.docx",
               u"C:/Program Files/Sample/Link/thesis.docx"});
  EXPECT_EQ(bed.RemoveAndDiff(),
            "removed file C:\\Program Files\\Sample\\Logs\\old.log\n"
            "removed file C:\\Program Files\\Sample\\qozun.dat\n");
  EXPECT_EQ(bed.run.files.RefusedDeletions,
            (std::vector<std::u16string>{u"C:\\PROGRA~1\\Sample\\Link\\thesis.docx",
                                         u"C:/Program Files/Sample/Link/thesis.docx"}));
}

// DLLs and OCXs: one in the program folder goes (unregistered first unless the entry says not
// to) whatever its count; elsewhere the shared count decides; a 32-bit DLL of the System folder
// of 64-bit Windows is counted under its SysWOW64 name.
TEST(InstalledFilesTest, SharedCountsDecideOutsideTheProgramFolder) {
  struct Case {
    const char* what;
    const char16_t* entry;
    const char16_t* file;       // where the file is on disk (the System folder's is redirected)
    const char16_t* countName;  // the SharedDLLs value set to `count`, or null
    std::uint32_t count;
    bool goes;
    bool unregistered;
    const char16_t* countLeft;  // the value afterwards, or null when it is gone
  };
  const Case cases[] = {
      {"program folder, count ignored", u"C:\\Program Files\\Sample\\x.dll",
       u"C:\\Program Files\\Sample\\x.dll", u"C:\\Program Files\\Sample\\x.dll", 3, true, true,
       u"3"},
      {"program folder, not unregistered", u"C:\\Program Files\\Sample\\x.ocx<NOREG>",
       u"C:\\Program Files\\Sample\\x.ocx", nullptr, 0, true, false, nullptr},
      {"shared, count 3", u"C:\\Common\\x.dll", u"C:\\Common\\x.dll", u"C:\\Common\\x.dll", 3,
       false, false, u"2"},
      {"shared, last user", u"C:\\Common\\x.dll", u"C:\\Common\\x.dll", u"C:\\Common\\x.dll", 1,
       true, true, nullptr},
      {"shared, no count", u"C:\\Common\\x.dll", u"C:\\Common\\x.dll", nullptr, 0, true, true,
       nullptr},
      {"System folder, counted as SysWOW64", u"C:\\Windows\\system32\\x.dll",
       u"C:\\Windows\\SysWOW64\\x.dll", u"C:\\Windows\\SysWOW64\\x.dll", 2, false, false, u"1"},
      {"System folder, last user", u"C:\\Windows\\system32\\x.dll", u"C:\\Windows\\SysWOW64\\x.dll",
       u"C:\\Windows\\SysWOW64\\x.dll", 1, true, true, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FilesBed bed;
    bed.PutServer(c.file);
    auto& tree = bed.machine.RegistryTree();
    if (c.countName) tree.SetDword(kSharedKey32, c.countName, c.count);
    bed.Entries({c.entry});
    RemoveInstalledFiles(bed.run);
    EXPECT_EQ(bed.disk().FileExists(c.file), !c.goes);
    EXPECT_EQ(tree.KeyExists(kClassKey), !c.unregistered);
    if (c.countName) {
      EXPECT_EQ(tree.ValueText(kSharedKey32, c.countName),
                c.countLeft ? std::optional<std::u16string>(c.countLeft) : std::nullopt);
    }
  }
}

// A 64-bit installation's servers go through the System folder's regsvr32, and a "<32BIT>" entry
// sees the System folder redirected for that entry only.
TEST(InstalledFilesTest, SixtyFourBitInstallationsUseRegsvr32AndSwitchRedirectionPerEntry) {
  FilesBed bed;
  bed.run.definition.Bitness64Mode = 1;
  ASSERT_NE(DisableFileRedirection(bed.run.port.system, bed.run.redirection), 0);
  bed.machine.ScriptProgram(u"C:\\Windows\\System32\\regsvr32.exe", 0, 100);
  bed.disk().PutText(u"C:\\Program Files\\Sample\\x64.dll", "64");
  bed.disk().PutText(u"C:\\Windows\\System32\\both.dll", "64");
  bed.disk().PutText(u"C:\\Windows\\SysWOW64\\both.dll", "32");
  bed.Entries(
      {u"C:\\Program Files\\Sample\\x64.dll", u"C:\\Windows\\System32\\both.dll<32BIT><NOREG>"});
  RemoveInstalledFiles(bed.run);

  EXPECT_FALSE(bed.disk().FileExists(u"C:\\Program Files\\Sample\\x64.dll"));
  EXPECT_TRUE(bed.disk().FileExists(u"C:\\Windows\\System32\\both.dll"));
  EXPECT_FALSE(bed.disk().FileExists(u"C:\\Windows\\SysWOW64\\both.dll"));
  EXPECT_TRUE(bed.run.redirection.FsRedirectionOff);
  ASSERT_EQ(bed.Started().size(), 1u);
  EXPECT_TRUE(
      Contains(bed.Started()[0]->commandLine, u"/u /s \"C:\\Program Files\\Sample\\x64.dll\""));
}

// A file that Windows refuses to delete because it is loaded goes at the restart; one that is
// merely open stays for the remaining-files step; a held folder waits for the locked-folder step.
TEST(InstalledFilesTest, FilesInUseGoAtTheRestart) {
  FilesBed bed;
  const std::u16string loaded = u"C:\\Program Files\\Sample\\engine.dll";
  const std::u16string open = u"C:\\Program Files\\Sample\\log.txt";
  const std::u16string held = u"C:\\Program Files\\Sample\\Held";
  // A pattern entry whose files are loaded, kept and free: the loaded one goes at the restart
  // by its own name (no restart carries out a pattern), the kept one stays.
  const std::u16string plugins = u"C:\\Program Files\\Sample\\Plugins";
  const std::u16string loadedPlugin = plugins + u"\\a.bin";
  bed.disk().PutText(loaded, "engine");
  bed.disk().PutText(open, "log");
  bed.disk().MakeFolders(held);
  for (const char16_t* name : {u"\\a.bin", u"\\b.bin", u"\\keep.bin"})
    bed.disk().PutText(plugins + name, "plugin");
  bed.run.files.KeepEntries.Add(plugins + u"\\keep.bin");
  sim::SimProcess& app =
      bed.machine.CreateProcess(u"C:\\Program Files\\Sample\\app.exe", u"app.exe");
  app.modules.push_back(loaded);
  app.modules.push_back(loadedPlugin);
  const auto occupied = bed.disk().Occupy(open, port::kGenericRead, 0);
  // Something holds the folder: Windows refuses its removal, and again once its attributes are
  // cleared.
  bed.machine.Faults().Fail(sim::SimCall::SetFileInformationByHandle, winerr::kAccessDenied, 2);
  bed.Entries({held, loaded, open, plugins + u"\\*.bin"});
  RemoveInstalledFiles(bed.run);

  EXPECT_EQ(bed.run.RebootState, 1);
  EXPECT_EQ(bed.run.PendingAtRebootList, (std::vector<std::u16string>{loaded, loadedPlugin}));
  EXPECT_EQ(bed.run.LockedFolderList, std::vector<std::u16string>{held});
  EXPECT_TRUE(bed.disk().FileExists(open));
  EXPECT_FALSE(bed.disk().FileExists(plugins + u"\\b.bin"));
  bed.machine.Restart();
  EXPECT_FALSE(bed.disk().FileExists(loaded));
  EXPECT_FALSE(bed.disk().FileExists(loadedPlugin));
  EXPECT_TRUE(bed.disk().FileExists(plugins + u"\\keep.bin"));
}

// A loaded font is unloaded before its file goes.
TEST(InstalledFilesTest, ALoadedFontIsUnloadedAndDeleted) {
  FilesBed bed;
  const std::u16string font = u"C:\\Windows\\Fonts\\samplesans.ttf";
  bed.machine.PutFont(font, u"Sample Sans (TrueType)");
  bed.machine.loadedFonts[UpperCase(font)] = 1;
  bed.Entries({font + u"<NOREG>"});
  RemoveInstalledFiles(bed.run);
  EXPECT_FALSE(bed.machine.loadedFonts.contains(UpperCase(font)));
  EXPECT_FALSE(bed.disk().FileExists(font));
}

// What the program wrote into its VirtualStore copy goes with the installed file it shadows.
TEST(InstalledFilesTest, TheVirtualStoreCopyOfAFileGoesToo) {
  FilesBed bed;
  const std::u16string copy = bed.run.folders.LocalAppDataFolder + u"\\VirtualStore\\Program Files";
  bed.run.VirtualStoreRoot = copy;
  bed.run.ProgramFolderName = u"Sample";
  bed.disk().PutText(u"C:\\Program Files\\Sample\\settings.ini", "installed");
  bed.disk().PutText(copy + u"\\Sample\\settings.ini", "virtualised");
  bed.disk().PutText(copy + u"\\Sample\\other.ini", "virtualised");
  bed.Entries({u"C:\\Program Files\\Sample\\settings.ini"});
  RemoveInstalledFiles(bed.run);
  EXPECT_FALSE(bed.disk().FileExists(copy + u"\\Sample\\settings.ini"));
  EXPECT_TRUE(bed.disk().FileExists(copy + u"\\Sample\\other.ini"));
  EXPECT_TRUE(bed.run.RemoveVirtualStoreCopy);
}

// Ten thousand entries of files, patterns and recursive trees, with a setup-created tree: the
// owned files go, the user's files stay.
TEST(InstalledFilesTest, ALargeDefinitionRemovesExactlyWhatItOwns) {
  FilesBed bed;
  const std::u16string p = kProgram;
  Ownership owned;
  owned.Owns(kDefinition);
  std::vector<std::u16string> entries;
  for (int folder = 0; folder < 40; ++folder) {
    const std::u16string sub = p + u"\\Part" + Number(folder);
    for (int file = 0; file < 250; ++file) {
      const std::u16string path = sub + u"\\file" + Number(file) + u".bin";
      bed.disk().PutText(path, "installed");
      entries.push_back(path);
    }
    bed.disk().PutText(sub + u"\\cache1.tmp", "installed");
    bed.disk().PutText(sub + u"\\cache2.tmp", "installed");
    entries.push_back(sub + u"\\*.tmp");
    bed.disk().PutText(sub + u"\\user " + Number(folder) + u".doc", "user");
    owned.Owns(sub + u"\\cache1.tmp").Owns(sub + u"\\cache2.tmp");
    for (int file = 0; file < 250; ++file) owned.Owns(sub + u"\\file" + Number(file) + u".bin");
  }
  for (int i = 0; i < 200; ++i)
    bed.disk().PutText(p + u"\\Tree\\" + Number(i % 7) + u"\\t" + Number(i) + u".dat", "installed");
  owned.Owns(p + u"\\Tree");
  entries.push_back(p + u"\\Tree\\*.*<RECURSIVE>");
  entries.push_back(p + u"\\Tree");
  for (int i = 0; i < 100; ++i)
    bed.disk().PutText(u"C:\\ProgramData\\Sample\\Shared\\s" + Number(i) + u".dat", "installed");
  owned.Owns(u"C:\\ProgramData\\Sample");
  entries.push_back(u"C:\\ProgramData\\Sample\\Shared\\*.*<RECURSIVE>");
  entries.push_back(u"--SETUPCREATEDFOLDERSFLAG--");
  entries.push_back(u"C:\\ProgramData\\Sample\\Shared");
  entries.push_back(u"C:\\ProgramData\\Sample");
  ASSERT_GE(entries.size(), 10000u);
  bed.Entries(entries);

  const sim::SimSnapshot before = bed.machine.Snapshot();
  RemoveInstalledFiles(bed.run);
  const sim::SimSnapshot after = bed.machine.Snapshot();
  EXPECT_TRUE(owned.OwnedGone(before, after));
  EXPECT_FALSE(bed.disk().FileExists(p + u"\\Tree"));
  EXPECT_FALSE(bed.disk().FileExists(u"C:\\ProgramData\\Sample"));
  EXPECT_TRUE(bed.disk().FileExists(p + u"\\Part39\\user 39.doc"));
}

}  // namespace
}  // namespace qoz::testing
