// qozcheck's findings: small definitions on a simulated machine of the default layout, each with
// every finding expected (code, line, severity) and the exit code; the JSON output; and a check
// that leaves the machine as it found it.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "base/Text.h"
#include "checker/CheckDefinition.h"
#include "checker/FindingsOutput.h"
#include "platform/sim/SimMachine.h"
#include "platform/sim/SimProcess.h"
#include "platform/sim/SimSnapshot.h"

namespace qoz::checker {
namespace {

// Default place of the definition under test: its folder, C:\Program Files\Sample, is the one kApp
// and most clean entries point into, and Check creates that folder when it writes the file there.
constexpr char16_t kDefinition[] = u"C:\\Program Files\\Sample\\qozun.dat";

// One expected finding, reduced to what the test compares. The defaulted == compares all three
// fields, but < orders by line and then code and ignores severity. So after sorting, two entries
// with the same line and code keep no set order, and the tables only repeat a line and code pair
// with the same severity.
struct Expected {
  std::string code;
  // Zero is used for findings about the file as a whole rather than one line of it, as in
  // sections-missing, unreadable, protected-program-folder, the backup index findings and
  // patch-order.
  std::size_t line = 0;
  Severity severity = Severity::kWarning;

  bool operator==(const Expected&) const = default;
  bool operator<(const Expected& other) const {
    return std::tie(line, code) < std::tie(other.line, other.code);
  }
};

// gtest finds this overload by argument lookup and uses it to print each entry of a failed
// comparison as line, severity name and code joined by colons.
void PrintTo(const Expected& e, std::ostream* out) {
  *out << e.line << ":" << SeverityName(e.severity) << ":" << e.code;
}

// One-letter aliases keep each expected triple in the case table on a single short line.
constexpr Severity E = Severity::kError;
constexpr Severity W = Severity::kWarning;
constexpr Severity N = Severity::kNote;

// One table row: the definition's lines, where they are written, what the machine holds
// beforehand, and every finding and exit code expected back.
struct Case {
  const char* name;
  // An empty vector makes Check write nothing, which the "no file" case uses to expect an
  // unreadable error.
  std::vector<std::u16string> lines;  // none: no file at all
  std::vector<Expected> expected;
  // In the table, 0 goes with no findings or notes only, 1 with warnings only, and 2 with any
  // error. For example, "a patch" expects one note and 0, while "registry value settings" expects
  // only warnings and 1.
  int exitCode = 0;
  // Two cases move the definition, into C:\Program Files itself or into Documents, to get a
  // finding about the folder the definition sits in.
  std::u16string path = kDefinition;
  // Runs on the fresh machine before the definition is written, so files, junctions, registry
  // values and the clock it sets are already there when the checker reads the definition.
  std::function<void(sim::SimMachine&)> setUp = {};  // the machine the definition meets
};

// Encodes each line as UTF-8 and ends every line, the last one included, with CRLF. For example,
// {"A","B"} becomes "A\r\nB\r\n", and an empty vector gives an empty string.
std::string Bytes(const std::vector<std::u16string>& lines) {
  std::string bytes;
  for (const std::u16string& line : lines) bytes += ToUtf8(line) + "\r\n";
  return bytes;
}

// Starts a simulated qozcheck.exe process and runs the checker through that process's port, so the
// checker reaches files, registry and clock only through the simulated machine.
std::vector<Finding> CheckOnMachine(sim::SimMachine& machine, const std::u16string& path) {
  sim::SimProcess& process = machine.CreateProcess(u"C:\\Tools\\qozcheck.exe", u"qozcheck.exe");
  return CheckDefinition(process.port(), path);
}

// Builds a new machine on each call, so no case sees files or keys that another case left behind.
std::vector<Finding> Check(const std::vector<std::u16string>& lines, const std::u16string& path,
                           const std::function<void(sim::SimMachine&)>& setUp = {}) {
  sim::SimMachine machine;
  if (setUp) setUp(machine);
  // An empty case writes no file, which leaves the path missing for the checker to report.
  if (!lines.empty()) {
    // Creates every folder up to the last backslash. For kDefinition this is C:\Program
    // Files\Sample. A path with no backslash would make rfind return npos, and substr would then
    // take the whole path.
    machine.Files().MakeFolders(path.substr(0, path.rfind(u'\\')));
    machine.Files().PutText(path, Bytes(lines));
  }
  return CheckOnMachine(machine, path);
}

// The lines of a program information section, then `body`.
std::vector<std::u16string> Sample(std::vector<std::u16string> body) {
  body.insert(body.begin(), {u"<PROGRAMINFO>", u"NAME:Sample", u"</PROGRAMINFO>"});
  return body;
}

std::vector<std::u16string> WithLines(std::vector<std::u16string> lines, std::size_t count,
                                      const std::u16string& prefix) {
  // Numbers the added lines from 1 upward in decimal, so count 3 with prefix "x" appends "x1",
  // "x2" and "x3".
  for (std::size_t i = 1; i <= count; ++i) lines.push_back(prefix + FromUtf8(std::to_string(i)));
  return lines;
}

std::vector<std::u16string> Then(std::vector<std::u16string> lines,
                                 const std::vector<std::u16string>& more) {
  lines.insert(lines.end(), more.begin(), more.end());
  return lines;
}

// One ordinary file inside the program's own folder. Most cases add it so that the definition has
// at least one file entry; "only KEEP lines" shows that a definition without such an entry gets a
// no-file-entries error.
const std::u16string kApp = u"C:\\Program Files\\Sample\\app.exe";
// Cases add <VALUE>, <TO>, <TYPE> and <IF> parts after this prefix to build SETKEYVALUE lines.
const std::u16string kKey = u"SETKEYVALUE:HKEY_LOCAL_MACHINE\\SOFTWARE\\Sample";

// Each row's expected line numbers count from 1 over the file Check writes, with Sample's three
// lines first.
std::vector<Case> Cases() {
  return {
      {"a clean definition",
       Sample({u"<UNINSTALLFILES>", kApp, u"C:\\Program Files\\Sample\\Logs\\*.log",
               u"C:\\Program Files\\Sample\\Cache\\*.*<RECURSIVE>",
               u"C:\\ProgramData\\Sample\\*.tmp<RECURSIVE>", u"--SETUPCREATEDFOLDERSFLAG--",
               u"C:\\ProgramData\\Sample", u"</UNINSTALLFILES>"}),
       {},
       0},
      {"no program information markers",
       {u"<UNINSTALLFILES>", kApp, u"</UNINSTALLFILES>"},
       {{"sections-missing", 0, E}},
       2},
      {"only KEEP lines",
       Sample({u"<UNINSTALLFILES>", u"KEEP:" + kApp, u"</UNINSTALLFILES>"}),
       {{"no-file-entries", 0, E}},
       2},
      {"a small integer out of range",
       {u"<PROGRAMINFO>", u"NAME:Sample", u"64BITMODE:40000", u"</PROGRAMINFO>",
        u"<UNINSTALLFILES>", kApp, u"</UNINSTALLFILES>"},
       {{"number-out-of-range", 3, E}},
       2},
      {"a task block without its closing line",
       Sample({u"<MISCELLANEOUS>", u"TASKSCHEDULERITEM:Daily", u"</MISCELLANEOUS>",
               u"<UNINSTALLFILES>", kApp, u"</UNINSTALLFILES>"}),
       {{"task-block-unclosed", 5, E}},
       2},
      {"a 601st DELETEKEY line",
       Then(WithLines(Sample({u"<REGISTRY>"}), 601,
                      u"DELETEKEY:HKEY_LOCAL_MACHINE\\SOFTWARE\\Sample\\Key"),
            {u"</REGISTRY>", u"<UNINSTALLFILES>", kApp, u"</UNINSTALLFILES>"}),
       {{"list-full", 605, E}},
       2},
      {"a 2501st definition line",
       Then(WithLines(Sample({u"<MISCELLANEOUS>"}), 2497, u"UNINSTDIAG:"),
            {u"</MISCELLANEOUS>", u"<UNINSTALLFILES>", kApp, u"</UNINSTALLFILES>"}),
       {{"too-many-lines", 2501, E}},
       2},
      {"a 61501st file entry",
       Then(WithLines(Sample({u"<UNINSTALLFILES>"}), 61501, u"C:\\Program Files\\Sample\\f"),
            {u"</UNINSTALLFILES>"}),
       {{"too-many-file-entries", 61505, E}},
       2},
      {"no file", {}, {{"unreadable", 0, E}}, 2},
      {"lines the reader passes over",
       {u"<PROGRAMINFO>",
        u"NAME:Sample",
        u"TYPE: patch",
        u"PUBLISHER:Somebody",
        u"</PROGRAMINFO>",
        u"stray",
        u"<MISCELLANEOUS>",
        u"SETUP LANGUAGE:100",
        u"COLOUR:blue",
        u"MODIFYRIGHTS:Users",
        u"</MISCELLANEOUS>",
        u"<REGISTRY>",
        u"no instruction here",
        u"DELETEVALUE:HKEY_LOCAL_MACHINE\\SOFTWARE\\Sample",
        kKey + u"<TO>x<VALUE>v",
        u"</REGISTRY>",
        u"<RUNPROGRAMS>",
        u"<UNINSTALLFILES>",
        kApp,
        u"</UNINSTALLFILES>"},
       {{"type-not-patch", 3, W},
        {"unknown-line", 4, W},
        {"outside-sections", 6, W},
        {"key-not-at-start", 8, W},
        {"unknown-line", 9, W},
        {"malformed-line", 10, W},
        {"unknown-line", 13, W},
        {"malformed-line", 14, W},
        {"malformed-line", 15, W},
        {"section-unclosed", 17, W}},
       1},
      {"a marker on two lines",
       {u"<PROGRAMINFO>", u"NAME:Old", u"<PROGRAMINFO>", u"NAME:Sample", u"</PROGRAMINFO>",
        u"<UNINSTALLFILES>", kApp, u"</UNINSTALLFILES>"},
       {{"duplicate-marker", 1, W}, {"outside-sections", 2, W}},
       1},
      {"a files section without its end",
       Sample({u"<UNINSTALLFILES>", kApp}),
       {{"section-unclosed", 4, W}},
       1},
      {"registry key deletions",
       Sample({u"<REGISTRY>", u"DELETEKEY:HKEY_LOCAL_MACHINE\\SOFTWARE",
               u"DELETEKEY:HKEY_CLASSES_ROOT\\*", u"DELETEKEY:HKEY_USERS\\.DEFAULT",
               u"DELETEKEY:HKEY_LOCAL_MACHINE\\",
               u"DELETEKEY:[64BIT]HKEY_LOCAL_MACHINE\\SOFTWARE\\Wow6432Node\\Microsoft",
               u"DELETEKEY:HKEY_CURRENT_USER\\Software\\Sample",
               u"DELETEKEY:HKCU\\Software\\Sample",
               u"DELETEKEY:HKEY_LOCAL_MACHINE\\SOFTWARE\\MICROSOFT\\WINDOWS\\CURRENTVERSION\\"
               u"UNINSTALL\\Sample",
               u"DELETEKEY:HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\"
               u"Uninstall\\Sample",
               u"DELETEKEY:HKEY_CLASSES_ROOT\\CLSID\\{0C5B8E21-7D3A-4F96-B1E4-2A9C6D8F3E57}",
               u"</REGISTRY>", u"<UNINSTALLFILES>", kApp, u"</UNINSTALLFILES>"}),
       {{"registry-shared-key", 5, E},
        {"registry-shared-key", 6, E},
        {"registry-shared-key", 7, E},
        {"registry-hive-delete", 8, E},
        {"registry-shared-key", 9, E},
        {"registry-no-hive", 11, W},
        {"uninstall-key-case", 13, W}},
       2},
      {"registry value settings and their conditions",
       Sample({u"<REGISTRY>", kKey + u"<VALUE>Count<TO>7<TYPE>DWORD<IF>5",
               kKey + u"<VALUE>Count<TO>7<TYPE>DWORD<IF>4294967296",
               kKey + u"<VALUE>Count<TO>7<TYPE>DWORD<IF>2.5",
               kKey + u"<VALUE>Count<TO>7<TYPE>DWORD<IF>yes",
               kKey + u"<VALUE>Count<TO>99999999999<TYPE>DWORD",
               kKey + u"<VALUE>Mode<TO>on<IF>off<TYPE>STRING", kKey + u"<VALUE>Mode<IF>off<TO>on",
               kKey + u"<VALUE>Blob<TO>00<TYPE>BINARY", kKey + u"<VALUE>Theme<TO>Classic<IF>",
               u"CREATEKEY:HKEY_LOCAL_MACHINE\\SOFTWARE\\" + std::u16string(256, u'k'),
               u"DELETEVALUE:HKEY_LOCAL_MACHINE\\SOFTWARE\\" + std::u16string(255, u'k') +
                   u"<VALUE>" + std::u16string(16384, u'v'),
               u"</REGISTRY>", u"<UNINSTALLFILES>", kApp, u"</UNINSTALLFILES>"}),
       {{"condition-never-matches", 6, W},
        {"condition-never-matches", 7, W},
        {"condition-not-a-number", 8, W},
        {"value-never-set", 9, W},
        {"condition-never-matches", 10, W},
        {"condition-ignored", 11, W},
        {"value-type-ignored", 12, W},
        {"registry-name-too-long", 14, W},
        {"registry-name-too-long", 15, W}},
       1},
      {"file entries and folders removed whole",
       Sample({u"<REMOVEPROGRAMFOLDERS>",
               u"C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Sample",
               u"C:\\Users\\User\\Desktop",
               u"</REMOVEPROGRAMFOLDERS>",
               u"<UNINSTALLFILES>",
               u"C:\\*.log",
               u"C:\\Users\\User\\Documents\\*.*<RECURSIVE>",
               u"C:\\Program Files\\Sample\\..\\Other\\*.*",
               u"C:\\Program Files\\Samples\\*.*<RECURSIVE>",
               u"C:\\Other\\*.log",
               u"\\\\server\\share\\Sample\\app.exe",
               u"keep:C:\\Program Files\\Sample\\user.ini",
               u"C:\\Program Files\\Sample\\x.ocx<NOREG><32BIT>",
               u"Sample\\app.exe",
               u"C:\\Users\\User\\Documents",
               kApp,
               u"--SETUPCREATEDFOLDERSFLAG--",
               u"C:\\ProgramData",
               u"C:\\ProgramData\\Sample",
               u"</UNINSTALLFILES>"}),
       {{"protected-folder-removal", 6, E},
        {"pattern-in-protected-folder", 9, E},
        {"pattern-in-protected-folder", 10, E},
        {"dot-segments", 11, E},
        {"recursive-outside-own-folders", 12, W},
        {"pattern-outside-own-folders", 13, W},
        {"network-path", 14, W},
        {"keep-not-recognised", 15, W},
        {"tag-cut-away", 16, W},
        {"relative-path", 17, E},
        {"protected-folder-entry", 18, W},
        {"protected-folder-removal", 21, E}},
       2},
      {"paths that are not plain, and spellings Windows resolves",
       Sample({u"<UNINSTALLFILES>", kApp,
               u"\\\\?\\GLOBALROOT\\Device\\HarddiskVolume1\\Users\\User\\Documents\\a.txt",
               u"\\\\?\\Volume{0e5aa4c3-0000-4000-8000-0000000000aa}\\Users\\*.*",
               u"\\\\.\\C:\\Users\\User\\Desktop\\notes.txt",
               u"C:\\Program Files\\Sample\\app.exe:hidden", u"app.exe", u"C:/Common/Shared.dll",
               u"KEEP:C:\\PROGRA~1\\Sample\\settings.ini",
               u"KEEP:\\\\.\\C:\\Program Files\\Sample\\user.ini", u"</UNINSTALLFILES>"}),
       {{"global-root-path", 6, E},
        {"volume-path", 7, E},
        {"device-path", 8, E},
        {"alternate-data-stream", 9, E},
        {"relative-path", 10, E},
        {"resolved-spelling", 11, W},
        {"resolved-spelling", 12, W},
        {"device-path", 13, E}},
       2},
      {"a definition in the Program Files folder itself",
       Sample({u"<UNINSTALLFILES>", kApp, u"</UNINSTALLFILES>"}),
       {{"protected-program-folder", 0, E}},
       2,
       u"C:\\Program Files\\qozun.dat"},
      {"paths whose text leads elsewhere than it says",
       Sample({u"<REMOVEPROGRAMFOLDERS>", u"C:\\Users\\User\\Videos.",
               u"C:\\Program Files\\Sample\\Link", u"C:\\Apple", u"</REMOVEPROGRAMFOLDERS>",
               u"<UNINSTALLFILES>", kApp, u"C:\\Users\\User\\DOCUME~1\\*.*",
               u"\\\\?\\C:\\Program Files\\Sample\\Cache\\*.*<RECURSIVE>",
               u"\\\\localhost\\C$\\Users\\User\\Documents\\*.*",
               u"C:\\Program Files\\Sample\\Link\\*.*",
               u"C:\\Program Files\\Sample\\" + std::u16string(250, u'n') + u"\\x.txt",
               u"</UNINSTALLFILES>"}),
       {{"trailing-dots-or-blanks", 5, W},
        {"protected-folder-removal", 5, E},
        {"through-junction", 6, E},
        {"folder-outside-own-folders", 7, W},
        {"short-name", 11, W},
        {"pattern-in-protected-folder", 11, E},
        {"long-path-form", 12, W},
        {"network-path", 13, W},
        {"administrative-share", 13, E},
        {"pattern-in-protected-folder", 13, E},
        {"through-junction", 14, E},
        {"longer-than-max-path", 15, N}},
       2,
       kDefinition,
       [](sim::SimMachine& machine) {
         // A user file under Documents, so the Documents patterns and the junction into Documents
         // lead to something the user owns.
         machine.Files().PutText(u"C:\\Users\\User\\Documents\\thesis.docx", "the user's");
         machine.Files().MakeFolders(u"C:\\Users\\User\\Videos");
         machine.Files().AddJunction(u"C:\\Program Files\\Sample\\Link",
                                     u"C:\\Users\\User\\Documents");
       }},
      {"a definition in the user's Documents",
       Sample({u"<UNINSTALLFILES>", u"C:\\Users\\User\\Documents\\app.exe",
               u"C:\\Users\\User\\Documents\\Old\\*.*", u"C:\\Users\\User\\Documents\\Letters",
               u"</UNINSTALLFILES>"}),
       {{"protected-program-folder", 0, E},
        {"pattern-in-protected-program-folder", 6, E},
        {"folder-in-protected-program-folder", 7, W}},
       2,
       u"C:\\Users\\User\\Documents\\qozun.dat",
       [](sim::SimMachine& machine) {
         machine.Files().MakeFolders(u"C:\\Users\\User\\Documents\\Letters");
       }},
      {"keys of other programs",
       Sample({u"<REGISTRY>", u"DELETEKEY:HKEY_LOCAL_MACHINE\\SOFTWARE\\Other",
               u"DELETEKEY:HKEY_LOCAL_MACHINE\\SOFTWARE\\Other\\App",
               u"DELETEKEY:HKEY_CLASSES_ROOT\\.other",
               u"DELETEKEY:HKEY_LOCAL_MACHINE\\SOFTWARE\\Sample",
               u"DELETEKEY:HKEY_LOCAL_MACHINE\\SOFTWARE\\Sample\\Settings",
               u"DELETEVALUE:HKEY_LOCAL_MACHINE\\SOFTWARE\\Other\\App<VALUE>Version",
               u"DELETEVALUE:HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run"
               u"<VALUE>Other",
               u"DELETEVALUE:HKEY_LOCAL_MACHINE\\SOFTWARE\\Sample\\Settings<VALUE>InstallDir",
               u"</REGISTRY>", u"<UNINSTALLFILES>", kApp, u"</UNINSTALLFILES>"}),
       {{"registry-key-holds-others", 5, W},
        {"registry-foreign-key", 6, E},
        {"registry-foreign-key", 7, E},
        {"registry-foreign-value", 10, E},
        {"registry-foreign-value", 11, E}},
       2,
       kDefinition,
       [](sim::SimMachine& machine) {
         auto& registry = machine.RegistryTree();
         // Gives the other program a file in its folder, which the InstallDir value below points
         // at.
         machine.Files().PutText(u"C:\\Program Files\\Other\\other.exe", "another program");
         registry.SetString(u"HKLM\\SOFTWARE\\Wow6432Node\\Other\\App", u"InstallDir",
                            u"C:\\Program Files\\Other");
         registry.SetString(u"HKLM\\SOFTWARE\\Classes\\.other", u"", u"Other.Document");
         registry.SetString(u"HKLM\\SOFTWARE\\Classes\\Other.Document\\shell\\open\\command", u"",
                            u"\"C:\\Program Files\\Other\\other.exe\" \"%1\"");
         registry.SetString(u"HKLM\\SOFTWARE\\Wow6432Node\\Sample\\Settings", u"InstallDir",
                            u"C:\\Program Files\\Sample");
         registry.SetString(u"HKLM\\SOFTWARE\\Wow6432Node\\Other\\App", u"Version", u"2");
         registry.SetString(u"HKU\\" + machine.defaultUserSid +
                                u"\\Software\\Microsoft\\Windows\\CurrentVersion\\Run",
                            u"Other", u"\"C:\\Program Files\\Other\\other.exe\" /tray");
       }},
      // The indexes beside the definition are the file's as a whole: a copy name that leads out
      // of its folder, and targets written after the installation (the definition is written
      // when the clock says the installation finished, a day before those files); a 64-bit
      // target is looked at where a 64-bit program sees it.
      {"backup indexes",
       Sample({u"<MISCELLANEOUS>", u"SFBFOLDERNUM:1", u"</MISCELLANEOUS>", u"<UNINSTALLFILES>",
               kApp, u"</UNINSTALLFILES>"}),
       {{"backup-copy-name", 0, E},
        {"backup-copy-name", 0, E},
        {"backup-target-newer", 0, W},
        {"backup-target-newer", 0, W}},
       2,
       kDefinition,
       [](sim::SimMachine& machine) {
         const std::u16string program = u"C:\\Program Files\\Sample";
         // The first line's copy name climbs out of the backup folder, b.ini is an ordinary pair,
         // and the third line has no <TO> separator at all.
         machine.Files().PutText(program + u"\\OverwriteFileBackups\\ovindex.dat",
                                 "..\\..\\..\\Users\\User\\Documents\\a.txt<TO>C:\\Data\\a.txt\r\n"
                                 "b.ini<TO>C:\\Data\\b.ini\r\n"
                                 "no separator\r\n");
         // The folder number 1 matches the definition's SFBFOLDERNUM:1. The sub\x.dll copy name
         // and the <64BIT> target give this index its own pairs to check.
         machine.Files().PutText(program + u"\\SystemFileBackups\\1\\ovindex.dat",
                                 "sub\\x.dll<TO>C:\\Windows\\System32\\x.dll\r\n"
                                 "y.dll<TO>C:\\Windows\\System32\\y.dll<64BIT>\r\n");
         // This target and b.ini below are the only two targets that exist, matching the two
         // backup-target-newer warnings. a.txt and x.dll have no file.
         machine.Files().PutText(u"C:\\Windows\\System32\\y.dll", "installed");
         machine.Files().PutText(u"C:\\Data\\b.ini", "the user's");
         // Set last in setUp, after the targets exist and before Check writes the definition, so
         // the definition is the only file written after this clock change.
         machine.SetLocalTime(2026, 12, 12, 10, 0, 0);
       }},
      {"the platform's own folder",
       Sample({u"<REMOVEPROGRAMFOLDERS>",
               u"C:\\ProgramData\\QOZ Setup Installer Platform\\InUseProcessing\\1",
               u"</REMOVEPROGRAMFOLDERS>", u"<UNINSTALLFILES>", kApp,
               u"C:\\ProgramData\\QOZ Setup Installer Platform\\InUseProcessing\\*.*<RECURSIVE>",
               u"--SETUPCREATEDFOLDERSFLAG--", u"C:\\ProgramData\\QOZ Setup Installer Platform",
               u"</UNINSTALLFILES>"}),
       {{"platform-pending-work", 5, E},
        {"platform-pending-work", 9, E},
        {"platform-pending-work", 11, E}},
       2},
      {"a patch",
       Sample({u"<MISCELLANEOUS>", u"ADDEDAUTORUNUNINSTALLTO:C:\\Program Files\\Main\\qozun.dat",
               u"</MISCELLANEOUS>", u"<UNINSTALLFILES>", kApp, u"</UNINSTALLFILES>"}),
       {{"patch-order", 0, N}},
       0},
  };
}

// Runs every table row on its own machine. SCOPED_TRACE adds the row's name to any failure inside
// the loop.
TEST(Checker, FindsWhatTheUninstallerRefusesPassesOverOrShouldNotDelete) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    const std::vector<Finding> findings = Check(c.lines, c.path, c.setUp);
    std::vector<Expected> found;
    // Keeps only code, line and severity, so messages and line texts do not take part in this
    // comparison.
    for (const Finding& f : findings) found.push_back({f.code, f.line, f.severity});
    std::vector<Expected> expected = c.expected;
    // Sorting both sides makes the comparison independent of the order in which the checker
    // reports. Repeats still count, so two identical backup findings must come back twice.
    std::sort(found.begin(), found.end());
    std::sort(expected.begin(), expected.end());
    // On a mismatch, gtest prints both vectors through PrintTo above.
    EXPECT_EQ(found, expected);
    // Checked apart from the findings, so a wrong exit code is reported even when every finding
    // matches.
    EXPECT_EQ(ExitCodeOf(findings), c.exitCode);
  }
}

TEST(Checker, JsonCarriesEveryFieldEscaped) {
  const std::vector<Finding> findings =
      Check(Sample({u"<REGISTRY>", u"DELETEKEY:HKLM\\Soft\"ware", u"</REGISTRY>",
                    u"<UNINSTALLFILES>", kApp, u"</UNINSTALLFILES>"}),
            kDefinition);
  // The name passed here, not the checked path, becomes the "file" field. Backslashes are doubled
  // and quotes escaped in every string, so DELETEKEY:HKLM\Soft"ware appears as
  // DELETEKEY:HKLM\\Soft\"ware.
  EXPECT_EQ(FindingsAsJson(u"dir\\qozun.dat", findings),
            "{\n"
            "  \"file\": \"dir\\\\qozun.dat\",\n"
            "  \"findings\": [\n"
            "    {\"line\": 5, \"severity\": \"warning\", \"code\": \"registry-no-hive\", "
            "\"message\": \"no hive name: the key is taken under HKEY_LOCAL_MACHINE (\\\"HKLM\\\" "
            "is not a hive name the uninstaller knows: write the name in full)\", \"text\": "
            "\"DELETEKEY:HKLM\\\\Soft\\\"ware\"}\n"
            "  ],\n"
            "  \"summary\": {\"errors\": 0, \"warnings\": 1, \"notes\": 0, \"exitCode\": 1}\n"
            "}\n");
}

// Builds its own machine instead of using Check, so it can change the definition's attributes and
// take a snapshot after everything is in place.
TEST(Checker, LeavesTheDefinitionAndTheMachineAsItFoundThem) {
  sim::SimMachine machine;
  machine.Files().MakeFolders(u"C:\\Program Files\\Sample");
  machine.Files().PutText(kDefinition,
                          Bytes(Sample({u"<UNINSTALLFILES>", u"C:\\*.*", u"</UNINSTALLFILES>"})));
  // Hidden and read-only are set so that a checker which cleared or changed attributes while
  // reading would show up in the diff below.
  machine.Files().Find(kDefinition)->attributes =
      port::kFileAttributeHidden | port::kFileAttributeReadOnly;
  // Taken after all setup, so the diff covers only what happens from CheckOnMachine onward,
  // including the process it creates.
  const sim::SimSnapshot before = machine.Snapshot();
  const std::vector<Finding> findings = CheckOnMachine(machine, kDefinition);
  // The single C:\*.* entry is expected to produce an error, so this run goes through the error
  // path and not just a clean pass.
  EXPECT_EQ(ExitCodeOf(findings), kExitErrors);  // the drive-root pattern
  // DiffText renders the snapshot difference as text, and an empty string means no file, attribute
  // or other recorded state changed.
  EXPECT_EQ(sim::DiffText(sim::Diff(before, machine.Snapshot())), "");
}

}  // namespace
}  // namespace qoz::checker
