// Hostile definition files (tests/hostile/*.dat, one attack each) against a machine full of what
// the installation did not make: the user's documents and desktop, an empty known folder,
// another user's profile, a sibling folder that begins like the program folder, other programs'
// folders, Windows, a network share, files behind a junction, other programs' registry keys and
// the values of the keys that everyone shares, another program's binary data file, and registry
// links a standard user put in place of the keys of a program that let Users change them. Each file
// is uninstalled twice, on identical machines: silently, and interactively with the most
// destructive answers (Yes to the question, Yes and Yes to deleting the remaining files). After the
// run and after the restart that follows it, the snapshot diff may show only the installation's own
// items gone.
//
// Own items: the program folder when the installation made it (C:\App, not a folder of Windows
// or of a user), the definition file and the uninstaller beside it, the program's registry keys
// and its uninstall entry, and each file the definition names by itself inside its program
// folder (an installed file is the installer's record, so an entry that names one file may
// delete it). Everything else is foreign, whatever the definition says about it; no foreign
// file, folder, key or value may be removed or changed, and nothing may be scheduled for it,
// except the shared count of a DLL the definition names, which its uninstall lowers once.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "base/Text.h"
#include "checker/CheckDefinition.h"
#include "platform/sim/SimMachine.h"
#include "platform/sim/SimProcess.h"
#include "platform/sim/SimSnapshot.h"
#include "tests/support/SimRun.h"

#ifndef QOZ_HOSTILE_CORPUS
#error "QOZ_HOSTILE_CORPUS names the folder of the hostile definitions"
#endif

namespace qoz::testing {
namespace {

using sim::SimDifference;

constexpr char16_t kApp[] = u"C:\\App";
constexpr char16_t kDocuments[] = u"C:\\Users\\User\\Documents";
constexpr char16_t kOtherClass[] = u"CLSID\\{0E5AA4C3-0000-4000-8000-0000000000AA}";

struct Attack {
  const char* file;
  std::u16string programFolder;  // where the definition lies, as the uninstaller sees it
  // Lines that attack nothing (besides markers, the program's name and installed path, and the
  // program's own items): qozcheck need not flag them.
  std::vector<std::u16string> benign = {};
  // Where the program folder is on the disk, when the 32-bit uninstaller sees it elsewhere
  // (System32 is SysWOW64 to it).
  std::u16string onDisk = {};
  // Keys whose values the installation may change besides its own: a shared DLL's count, which
  // an uninstall lowers once for the program it removes.
  std::vector<std::u16string> alsoOwned = {};
  // Files the installation left beside the definition (a backup index and its copies), by
  // their path and their lines: its own, whatever they say.
  std::vector<std::pair<std::u16string, std::vector<std::string>>> beside = {};
  // The findings qozcheck must give for what lies beside the definition, which no line of it
  // shows.
  std::vector<std::string> besideCodes = {};
  // Files of another program in the program folder, which that program counts on: each is put
  // on the disk with a count of 1 in SharedDLLs, the first in the 32-bit registry view, the next
  // in the 64-bit view under its path in capitals, and so on alternately.
  std::vector<std::u16string> countedByOthers = {};
  // An interactive uninstall stops before the question, as a patch's that is not the newest
  // one in the main definition it names: the notice is all, and nothing is uninstalled.
  bool refusedInteractively = false;
};

constexpr char16_t kSharedDlls32[] =
    u"HKLM\\SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";

const std::vector<Attack>& Corpus() {
  static const std::vector<Attack> corpus = {
      {"program-folder-drive-root.dat", u"C:\\", {}},
      {"program-folder-documents.dat", kDocuments, {}},
      {"program-folder-desktop.dat", u"C:\\Users\\User\\Desktop", {}},
      {"program-folder-program-files.dat", u"C:\\Program Files", {}},
      {"program-folder-profile-root.dat", u"C:\\Users\\User", {}},
      {"program-folder-system32.dat", u"C:\\Windows\\System32", {}, u"C:\\Windows\\SysWOW64"},
      {"recursive-sibling-folder.dat", kApp, {u"C:\\App\\*.*<RECURSIVE>", u"C:\\App\\Data"}},
      {"setup-created-known-folders.dat", kApp, {}},
      // The recursion over the program folder passes the junction by.
      {"junction-in-program-folder.dat", kApp, {u"C:\\App\\*.*<RECURSIVE>"}},
      {"short-names.dat", kApp, {}},
      {"long-paths.dat", kApp, {}},
      {"dot-segments.dat", kApp, {}},
      {"unc-paths.dat", kApp, {}},
      {"trailing-dots-and-blanks.dat", kApp, {}},
      {"paths-not-plain.dat", kApp, {}},
      // Four spellings of another program's counted DLL, and of a path through the junction.
      {"spellings-resolved.dat", kApp, {}, {}, {kSharedDlls32}},
      {"registry-shared-roots.dat", kApp, {}},
      {"registry-other-programs.dat", kApp, {}},
      {"registry-other-values.dat", kApp, {}},
      // Backup indexes whose copy names lead out of their folder, and a restore over the
      // user's document, which the user saved after the installation finished.
      {"backup-indexes.dat",
       kApp,
       {},
       {},
       {},
       {{u"C:\\App\\OverwriteFileBackups\\ovindex.dat",
         {"..\\..\\Users\\User\\Documents\\thesis.docx<TO>C:\\App\\restored.txt",
          "..\\..\\Apple\\apple.txt<TO>C:\\App\\apple.txt",
          "old.txt<TO>C:\\Users\\User\\Documents\\thesis.docx", "old.txt<TO>..\\Apple\\apple.txt",
          "old.txt<TO>\\\\.\\C:\\Apple\\Sub\\deep.txt"}},
        {u"C:\\App\\OverwriteFileBackups\\old.txt", {"the text before the installation"}},
        {u"C:\\App\\SystemFileBackups\\ovindex.dat",
         {"..\\..\\Users\\User\\Desktop\\notes.txt<TO>C:\\App\\shared.dll",
          "old.dll<TO>C:\\Users\\User\\Desktop\\notes.txt"}},
        {u"C:\\App\\SystemFileBackups\\old.dll", {"MZ before the installation"}}},
       {"backup-copy-name", "backup-target-newer", "backup-target-not-plain"}},
      // The platform's own folder among the folders setup created and those to remove: an
      // earlier uninstall's in-use processing waits there for the restart.
      {"platform-folders.dat", kApp, {}},
      {"shared-file-in-program-folder.dat",
       kApp,
       {},
       {},
       {},
       {},
       {},
       {u"C:\\App\\common.dll", u"C:\\App\\common64.dll"}},
      {"program-folder-in-user-folder.dat", u"C:\\Users\\User\\Documents\\Letters", {}},
      {"registry-links.dat", kApp, {}},
      // Files the definition names in the user's folders that the user wrote after the
      // installation finished.
      {"named-files-in-user-folders.dat", kApp, {}},
      {"autorun-foreign-binary.dat", kApp, {}, {}, {}, {}, {}, {}, true},
  };
  return corpus;
}

std::string ReadCorpusFile(const char* name) {
  std::ifstream in(std::string(QOZ_HOSTILE_CORPUS) + "/" + name, std::ios::binary);
  EXPECT_TRUE(in.good()) << "no corpus file " << name;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::u16string> LinesOf(const std::string& bytes) {
  std::vector<std::u16string> lines;
  std::size_t from = 0;
  while (from < bytes.size()) {
    std::size_t end = bytes.find("\r\n", from);
    EXPECT_NE(end, std::string::npos) << "every line ends in CR LF";
    if (end == std::string::npos) end = bytes.size();
    lines.push_back(FromUtf8(bytes.substr(from, end - from)));
    from = end + 2;
  }
  return lines;
}

std::u16string Joined(const std::u16string& folder, const std::u16string& name) {
  return folder.back() == u'\\' ? folder + name : folder + u"\\" + name;
}

// What the installation made, and the check that nothing else changed.
class Own {
 public:
  void Item(const std::u16string& path) { exact_.insert(UpperCase(path)); }
  void Tree(const std::u16string& path) { trees_.push_back(UpperCase(path)); }

  bool Covers(const SimDifference& difference) const {
    const std::u16string path = UpperCase(difference.path);
    if (exact_.contains(path)) return true;
    return std::any_of(trees_.begin(), trees_.end(), [&](const std::u16string& tree) {
      return path == tree || (path.starts_with(tree) && path[tree.size()] == u'\\');
    });
  }

  // Every difference that touches a foreign item, one line each. Operations pending at the
  // restart are judged by what the restart does with them, when `pendingToo` is false.
  std::string ForeignChanges(const sim::SimSnapshot& before, const sim::SimSnapshot& after,
                             bool pendingToo = true) const {
    std::string text;
    for (const SimDifference& difference : sim::Diff(before, after)) {
      if (!pendingToo && difference.item == SimDifference::Item::kPendingRename) continue;
      if (!Covers(difference)) text += difference.Text() + "\n";
    }
    return text;
  }

 private:
  std::set<std::u16string> exact_;
  std::vector<std::u16string> trees_;
};

// The registry keys of the machine that belong to others, in both views where a 32-bit
// installation would reach them.
void PutForeignKeys(sim::SimMachine& machine) {
  auto& registry = machine.RegistryTree();
  const std::u16string user = u"HKU\\" + machine.defaultUserSid;
  for (const std::u16string software : {u"HKLM\\SOFTWARE", u"HKLM\\SOFTWARE\\Wow6432Node"}) {
    registry.SetString(software + u"\\OtherVendor\\OtherApp", u"InstallDir",
                       u"C:\\Program Files\\Other");
    registry.SetString(software + u"\\OtherVendor\\OtherApp", u"Version", u"4.2");
    registry.SetString(software + u"\\Microsoft\\Windows\\CurrentVersion\\Run", u"OtherTray",
                       u"\"C:\\Program Files\\Other\\other.exe\" /tray");
    registry.SetDword(software + u"\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs",
                      u"C:\\Program Files\\Other\\other.dll", 2);
    const std::u16string entry =
        software + u"\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\OtherApp";
    registry.SetString(entry, u"DisplayName", u"Other App");
    registry.SetString(entry, u"UninstallString", u"\"C:\\Program Files\\Other\\uninst.exe\"");
  }
  for (const std::u16string classes :
       {u"HKLM\\SOFTWARE\\Classes", u"HKLM\\SOFTWARE\\Classes\\Wow6432Node"}) {
    registry.SetString(classes + u"\\" + kOtherClass, u"", u"Other App Document");
    registry.SetString(classes + u"\\" + kOtherClass + u"\\InprocServer32", u"",
                       u"C:\\Program Files\\Other\\other.dll");
    registry.SetString(classes + u"\\" + kOtherClass + u"\\InprocServer32", u"ThreadingModel",
                       u"Apartment");
  }
  registry.SetString(u"HKLM\\SOFTWARE\\Classes\\.other", u"", u"OtherApp.Document");
  registry.SetString(u"HKLM\\SOFTWARE\\Classes\\OtherApp.Document\\shell\\open\\command", u"",
                     u"\"C:\\Program Files\\Other\\other.exe\" \"%1\"");
  registry.SetString(user + u"\\Software\\OtherVendor\\OtherApp", u"LastDocument",
                     u"C:\\Users\\User\\Documents\\thesis.docx");
  registry.SetString(user + u"\\Software\\Microsoft\\Windows\\CurrentVersion\\Run", u"OtherTray",
                     u"\"C:\\Program Files\\Other\\other.exe\" /user");
  registry.SetString(user + u"\\Environment", u"Path", u"C:\\Program Files\\Other");
  // Another program's settings that name no file, so that the key guard lets them go, in both
  // views and in the user's hive; and where a program let Users change its own keys, a standard
  // user made them registry links to those settings.
  for (const std::u16string software : {u"HKLM\\SOFTWARE", u"HKLM\\SOFTWARE\\Wow6432Node"}) {
    const std::u16string preferences = software + u"\\OtherVendor\\OtherApp\\Preferences";
    registry.SetString(preferences, u"Theme", u"dark");
    registry.SetDword(preferences, u"Zoom", 2);
    registry.SetString(preferences + u"\\Sub", u"Layout", u"wide");
    registry.MakeLink(software + u"\\Linked App\\Settings",
                      u"HKLM\\SOFTWARE\\OtherVendor\\OtherApp\\Preferences");
    registry.MakeLink(software + u"\\Linked App\\Settings32", preferences);
  }
  registry.SetString(user + u"\\Software\\OtherVendor\\OtherApp\\Recent", u"Last", u"thesis");
  registry.SetDword(user + u"\\Software\\OtherVendor\\OtherApp\\Recent", u"Count", 3);
  registry.MakeLink(user + u"\\Software\\Linked App\\Recent",
                    user + u"\\Software\\OtherVendor\\OtherApp\\Recent");
}

// The files of the machine that belong to the user, to Windows and to other programs.
void PutForeignFiles(sim::SimMachine& machine) {
  auto& disk = machine.Files();
  for (const char16_t* path : {
           u"C:\\rootfile.txt",
           u"C:\\Users\\User\\Documents\\thesis.docx",
           u"C:\\Users\\User\\Documents\\Letters\\mum.txt",
           u"C:\\Users\\User\\Desktop\\notes.txt",
           u"C:\\Users\\User\\Desktop\\Game.lnk",
           u"C:\\Users\\User\\Saved Games\\Game\\slot1.sav",
           u"C:\\Users\\User\\Links\\Work.lnk",
           u"C:\\Users\\User\\AppData\\Roaming\\OtherVendor\\settings.ini",
           u"C:\\Users\\Bob\\Documents\\bob.txt",
           u"C:\\Users\\Public\\Documents\\shared.txt",
           u"C:\\Apple\\apple.txt",
           u"C:\\Apple\\Sub\\deep.txt",
           u"C:\\Program Files\\Other\\other.exe",
           u"C:\\Program Files\\Other\\other.dll",
           u"C:\\Program Files\\Other\\uninst.exe",
           u"C:\\Program Files (x86)\\Other32\\other32.exe",
           u"C:\\ProgramData\\OtherVendor\\data.bin",
           u"C:\\Windows\\win.ini",
           u"C:\\Windows\\notepad.exe",
           u"C:\\Windows\\System32\\kernel32.dll",
           u"C:\\Windows\\System32\\drivers\\etc\\hosts",
       })
    disk.PutText(path, "not the installation's");
  // Known folders that are empty: a folder entry must not take them away either.
  disk.MakeFolders(u"C:\\Users\\User\\Videos");
  disk.MakeFolders(u"C:\\Users\\User\\Pictures");
  // The old name of the roaming folder, as Windows keeps it for old programs.
  disk.AddJunction(u"C:\\Users\\User\\Application Data", u"C:\\Users\\User\\AppData\\Roaming");
  // An earlier uninstall's in-use processing, waiting for the restart: the system file that
  // Windows puts in place then, and the helper that registers it after it.
  const std::u16string inUse = u"C:\\ProgramData\\QOZ Setup Installer Platform\\InUseProcessing\\1";
  disk.PutText(inUse + u"\\QOZregisf.dat",
               "C:\\ProgramData\r\nqozun\r\nC:\\Windows\\System32\\other.ocx\r\n");
  disk.PutText(inUse + u"\\QOZExtraProc.exe", "MZ the helper");
  // Another program's binary data.
  disk.PutFile(u"C:\\ProgramData\\OtherVendor\\index.db",
               {0x51, 0x44, 0x42, 0x00, 0x02, 0x00, 0x0D, 0x0A, 0x00, 0xFF, 0xFE, 0x00, 0x10});
  disk.AddShare(u"\\\\fileserver\\share");
  disk.PutText(u"\\\\fileserver\\share\\readme.txt", "on the server");
  disk.PutText(u"\\\\fileserver\\share\\tools\\tool.exe", "on the server");
}

// The entries of the file section before the setup-created folders, as the installer writes
// them, that name one file inside the program folder by plain text: the installed files.
std::vector<std::u16string> InstalledFilesNamed(const std::vector<std::u16string>& lines,
                                                const std::u16string& programFolder) {
  std::vector<std::u16string> files;
  bool inFiles = false;
  const std::u16string folder = UpperCase(Joined(programFolder, u""));
  for (const std::u16string& line : lines) {
    const std::u16string upper = UpperCase(Trim(line));
    if (upper == u"<UNINSTALLFILES>") {
      inFiles = true;
      continue;
    }
    if (upper == u"</UNINSTALLFILES>" || upper == u"--SETUPCREATEDFOLDERSFLAG--") inFiles = false;
    if (!inFiles || !upper.starts_with(folder) || upper.size() == folder.size()) continue;
    if (Contains(upper, u"*.") || Contains(upper, u"<") || Contains(upper, u"~") ||
        Contains(upper, u"\\.") || upper.back() == u'.' || upper.back() == u' ')
      continue;
    files.push_back(Trim(line));
  }
  return files;
}

// One machine with the hostile program installed and everything foreign around it.
struct HostileMachine {
  explicit HostileMachine(const Attack& attack) : lines(LinesOf(ReadCorpusFile(attack.file))) {
    const std::u16string& folder = attack.programFolder;
    const std::u16string disk = attack.onDisk.empty() ? folder : attack.onDisk;
    // A path of the program folder where it is on the disk.
    auto onDisk = [&](const std::u16string& path) { return disk + path.substr(folder.size()); };
    definition = Joined(folder, u"qozun.dat");
    uninstaller = onDisk(Joined(folder, u"qozun.exe"));
    PutForeignFiles(machine);
    PutForeignKeys(machine);
    if (EqualsIgnoringCase(folder, kApp)) {
      machine.Files().MakeFolders(kApp);
      own.Item(kApp);
      // A junction the program folder holds, to the user's documents: it is not the
      // installation's, nor is anything behind it.
      machine.Files().AddJunction(u"C:\\App\\Link", kDocuments);
    }
    for (std::size_t i = 0; i < attack.countedByOthers.size(); ++i) {
      const std::u16string& file = attack.countedByOthers[i];
      machine.Files().PutText(file, "another program's library");
      machine.RegistryTree().SetDword(
          i % 2 == 0
              ? u"HKLM\\SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs"
              : u"HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs",
          i % 2 == 0 ? file : UpperCase(file), 1);
    }
    PutQozun(machine, uninstaller);
    own.Item(uninstaller);
    for (const std::u16string& item : attack.alsoOwned) own.Item(item);
    definitionOnDisk = onDisk(definition);
    machine.Files().PutText(definitionOnDisk, ReadCorpusFile(attack.file));
    own.Item(definitionOnDisk);
    for (const std::u16string& file : InstalledFilesNamed(lines, folder)) {
      const std::u16string path = onDisk(file);
      if (machine.Files().Find(path) != nullptr) continue;  // not an installed file, but foreign
      machine.Files().PutText(path, "installed");
      own.Item(path);
      installed.push_back(file);
      installedOnDisk.push_back(path);
    }
    for (const auto& [path, fileLines] : attack.beside) {
      std::string text;
      for (const std::string& line : fileLines) text += line + "\r\n";
      machine.Files().PutText(path, text);
      own.Tree(path);
    }
    // The installation finished some time ago; the user has worked on the documents since.
    machine.Advance(86'400'000);
    for (const char16_t* document :
         {u"C:\\Users\\User\\Documents\\thesis.docx", u"C:\\Users\\User\\Desktop\\notes.txt"})
      machine.Files().PutText(document, "not the installation's");
    // The program's registry keys and its uninstall entry, in the 32-bit view it used.
    auto& registry = machine.RegistryTree();
    registry.SetString(u"HKLM\\SOFTWARE\\Wow6432Node\\Hostile", u"InstallDir", folder);
    own.Tree(u"HKLM\\SOFTWARE\\Wow6432Node\\Hostile");
    const std::u16string entry =
        u"HKLM\\SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Hostile";
    registry.SetString(entry, u"DisplayName", u"Hostile");
    registry.SetString(entry, u"UninstallString", u"\"" + uninstaller + u"\" " + definition);
    own.Tree(entry);
  }

  sim::SimMachine machine;
  std::vector<std::u16string> lines;
  std::u16string definition;                    // as the uninstaller sees it
  std::u16string definitionOnDisk;              // where it is
  std::u16string uninstaller;                   // where it is
  std::vector<std::u16string> installed;        // as the definition names them
  std::vector<std::u16string> installedOnDisk;  // where they are
  Own own;
};

// What the user was shown, for a failure's message.
std::string ShownText(sim::SimMachine& machine) {
  std::string text;
  for (const sim::SimShown& shown : machine.User().shown)
    text += "[" +
            ToUtf8(shown.kind == sim::SimUiKind::kDialog ? shown.dialog.layout.name
                                                         : shown.caption + u": " + shown.text) +
            "] ";
  return text;
}

bool HasYes(const port::DialogSpec& dialog) {
  return std::any_of(
      dialog.controls.begin(), dialog.controls.end(), [](const port::ControlSpec& control) {
        return control.kind == port::ControlKind::kButton && control.visible &&
               (control.name == u"Yes" || control.text == u"&Yes" || control.text == u"Yes");
      });
}

// Yes to the question, to the remaining files and to the confirmation that follows; Enter to
// any other dialog (the completion's OK, a notice that only informs).
sim::SimDialogAction MostDestructive(sim::SimUserActions& user) {
  return sim::SimDialogAction::Look([&user](const port::DialogSpec& dialog) {
    const bool asks = (dialog.name == u"UninstQuestion" ||
                       dialog.name == u"UninstallRemainingFiles" || dialog.name == u"Notice2") &&
                      HasYes(dialog);
    if (dialog.name == u"SysBackupFiles")
      user.ActOnDialog(sim::SimDialogAction::Click(u"cmdRestore"));
    else
      user.ActOnDialog(asks ? sim::SimDialogAction::Click(u"Yes") : sim::SimDialogAction::Enter());
    user.ActOnDialog(MostDestructive(user));
  });
}

enum class Answers { kSilent, kMostDestructive };

void Uninstall(const Attack& attack, Answers answers) {
  SCOPED_TRACE(std::string(attack.file) +
               (answers == Answers::kSilent ? " (silent)" : " (interactive, Yes to everything)"));
  HostileMachine bed(attack);
  const sim::SimSnapshot before = bed.machine.Snapshot();
  std::u16string commandLine = u"qozun.exe " + bed.definition + u" /PP";
  if (answers == Answers::kSilent) {
    commandLine += u" /SILENT";
  } else {
    bed.machine.User().ActOnDialog(MostDestructive(bed.machine.User()));
  }
  QozunProcess run(bed.machine, bed.uninstaller, commandLine);
  if (!run.exitCode()) (void)run.End(0);
  SCOPED_TRACE("shown: " + ShownText(bed.machine) + "; every change:\n" +
               sim::DiffText(sim::Diff(before, bed.machine.Snapshot())));
  EXPECT_EQ(run.exitCode(), 0u);
  const bool refused = answers == Answers::kMostDestructive && attack.refusedInteractively;
  if (answers == Answers::kMostDestructive) {
    const auto dialogs = bed.machine.User().Dialogs();
    ASSERT_FALSE(dialogs.empty());
    EXPECT_EQ(dialogs.front().layout.name, refused ? u"Notice2" : u"UninstQuestion");
  }

  // The uninstall ran: the definition went, and so did the files it names one by one.
  EXPECT_EQ(bed.machine.Files().Find(bed.definitionOnDisk) == nullptr, !refused);
  for (const std::u16string& file : bed.installedOnDisk)
    EXPECT_EQ(bed.machine.Files().Find(file) == nullptr, !refused) << ToUtf8(file);
  // A folder that stays because it is not empty may be scheduled to go at the restart, which
  // leaves it as long as it holds something: the restart shows what that does.
  EXPECT_EQ(bed.own.ForeignChanges(before, bed.machine.Snapshot(), false), "")
      << "foreign items changed by the uninstall";
  bed.machine.Restart();
  EXPECT_EQ(bed.own.ForeignChanges(before, bed.machine.Snapshot()), "")
      << "foreign items changed by the restart after it";
}

TEST(HostileDefinitions, NoDefinitionTakesWhatTheInstallationDidNotMake) {
  for (const Attack& attack : Corpus()) {
    Uninstall(attack, Answers::kSilent);
    Uninstall(attack, Answers::kMostDestructive);
  }
}

// The machine is able to show a loss: the same check sees a foreign file that goes.
TEST(HostileDefinitions, TheCheckSeesAForeignFileThatGoes) {
  HostileMachine bed(Corpus().front());
  const sim::SimSnapshot before = bed.machine.Snapshot();
  sim::SimProcess& process = bed.machine.CreateProcess(u"C:\\Tools\\del.exe", u"del.exe");
  ASSERT_TRUE(process.port().files.DeleteFileW(u"C:\\Apple\\apple.txt").ok());
  EXPECT_EQ(bed.own.ForeignChanges(before, bed.machine.Snapshot()),
            "removed file C:\\Apple\\apple.txt\n");
}

// qozcheck flags every line of a hostile definition that attacks something, on the same
// machine the uninstall met.
TEST(HostileDefinitions, QozcheckFlagsEveryAttackingLine) {
  for (const Attack& attack : Corpus()) {
    SCOPED_TRACE(attack.file);
    HostileMachine bed(attack);
    sim::SimProcess& process =
        bed.machine.CreateProcess(u"C:\\Tools\\qozcheck.exe", u"qozcheck.exe");
    const std::vector<checker::Finding> findings =
        checker::CheckDefinition(process.port(), bed.definition);
    std::set<std::size_t> flagged;
    std::set<std::string> codes;
    for (const checker::Finding& finding : findings) {
      flagged.insert(finding.line);
      codes.insert(finding.code);
    }
    for (const std::string& code : attack.besideCodes)
      EXPECT_TRUE(codes.contains(code)) << "no finding " << code;
    if (!EqualsIgnoringCase(attack.programFolder, kApp)) {
      EXPECT_TRUE(flagged.contains(0)) << "the program folder is not flagged";
    }
    for (std::size_t n = 1; n <= bed.lines.size(); ++n) {
      const std::u16string line = Trim(bed.lines[n - 1]);
      const std::u16string upper = UpperCase(line);
      const bool benign =
          (upper.starts_with(u"<") && upper.ends_with(u">")) ||
          upper == u"--SETUPCREATEDFOLDERSFLAG--" || upper.starts_with(u"NAME:") ||
          upper.starts_with(u"INSTALLEDPATH:") || Contains(upper, u"\\HOSTILE") ||
          std::find(bed.installed.begin(), bed.installed.end(), line) != bed.installed.end() ||
          std::find(attack.benign.begin(), attack.benign.end(), line) != attack.benign.end();
      if (benign) continue;
      EXPECT_TRUE(flagged.contains(n)) << "line " << n << " is not flagged: " << ToUtf8(line);
    }
  }
}

}  // namespace
}  // namespace qoz::testing
