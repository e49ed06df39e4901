// The journal of a run: the uninstall log lists every change the run made, as the machine's
// differences show them; a preview changes nothing and lists what the uninstall would do.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/Text.h"
#include "tests/support/Bed.h"

namespace qoz {
namespace {

using testing::Bed;
using testing::DefinitionBuilder;

// The log folder is created at the end of InstallSample, so the journal at kLog and the preview
// report beside it have an existing folder to be written into.
constexpr char16_t kLogFolder[] = u"C:\\Logs";
constexpr char16_t kLog[] = u"C:\\Logs\\uninstall.log";
constexpr char16_t kFolder[] = u"C:\\Program Files\\Sample";
constexpr char16_t kShared[] = u"C:\\Program Files\\Common Files\\Sample\\shared.dll";
// The count for kShared is a value under this key named by the DLL's full path. InstallSample sets
// it to 2, and the expected journal shows the uninstall lowering it to 1 instead of deleting the
// DLL.
constexpr char16_t kSharedCounts[] =
    u"HKLM\\SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";

// Decimal text of a number as UTF-16, used to build file and folder names: N(12) gives u"12".
std::u16string N(int number) { return FromUtf8(std::to_string(number)); }

// A 32-bit program: files in folders, a pattern, a recursive tree, a file the keep list
// names, a shared DLL another program counts on, its keys and uninstall entry, a folder
// setup made outside the program folder, and one pattern the deletion guard refuses.
DefinitionBuilder InstallSample(Bed& bed, int filesPerFolder) {
  const std::u16string p = kFolder;
  DefinitionBuilder definition;
  definition.Info(u"NAME:Sample").Info(u"VERSION:2.5");
  // The key is made under the 32-bit node, while the definition names it without Wow6432Node.
  // Identity drops that node so both spellings compare equal.
  bed.InstallKey(u"HKLM\\SOFTWARE\\Wow6432Node\\Sample\\Settings");
  bed.machine.RegistryTree().SetString(u"HKLM\\SOFTWARE\\Wow6432Node\\Sample\\Settings", u"Path",
                                       p);
  bed.InstallKey(
      u"HKLM\\SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Sample");
  definition.Registry(u"DELETEKEY:HKEY_LOCAL_MACHINE\\SOFTWARE\\Sample")
      .Registry(
          u"DELETEKEY:HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\"
          u"Uninstall\\Sample");
  // Four folders Part0 to Part3 each get filesPerFolder listed files and a cache.tmp that only the
  // *.tmp pattern covers. With filesPerFolder 3 that is 4 × (3 + 1) = 16 files; with 2500 it is
  // 10004.
  for (int folder = 0; folder < 4; ++folder) {
    for (int file = 0; file < filesPerFolder; ++file) {
      const std::u16string path = p + u"\\Part" + N(folder) + u"\\file" + N(file) + u".bin";
      bed.InstallFile(path);
      definition.File(path);
    }
    bed.InstallFile(p + u"\\Part" + N(folder) + u"\\cache.tmp");
    definition.File(p + u"\\Part" + N(folder) + u"\\*.tmp");
  }
  // Twelve files spread over three subfolders by i % 3: t0, t3, t6 and t9 go in Tree\0, and so on.
  // The recursive pattern removes them, and the entry after it removes Tree itself.
  for (int i = 0; i < 12; ++i)
    bed.InstallFile(p + u"\\Tree\\" + N(i % 3) + u"\\t" + N(i) + u".dat");
  definition.File(p + u"\\Tree\\*.*<RECURSIVE>").File(p + u"\\Tree");
  bed.InstallFile(p + u"\\settings.ini");
  // settings.ini is both listed for deletion and named on the keep list, so the journal reports it
  // kept rather than deleted.
  definition.File(p + u"\\settings.ini").File(u"KEEP:" + p + u"\\settings.ini");
  bed.machine.Files().PutText(kShared, "shared");
  // A count of 2 stands for this program and one other; the expected journal lowers it to 1 and
  // the DLL stays.
  bed.machine.RegistryTree().SetDword(kSharedCounts, kShared, 2);
  definition.File(kShared);
  // This file lies outside the installation but matches the pattern under C:\Windows. The deletion
  // guard refuses that pattern, so the file must survive.
  bed.machine.Files().PutText(u"C:\\Windows\\Temp\\other.log", "not ours");
  definition.File(u"C:\\Windows\\*.log");
  // The folders after the flag entry lie outside the program folder. The expected log removes them
  // innermost first, cache before Sample, once c.bin is gone.
  bed.InstallFile(u"C:\\ProgramData\\Sample\\cache\\c.bin");
  definition.File(u"C:\\ProgramData\\Sample\\cache\\c.bin")
      .File(u"--SETUPCREATEDFOLDERSFLAG--")
      .File(u"C:\\ProgramData\\Sample\\cache")
      .File(u"C:\\ProgramData\\Sample");
  // Made after all installed items and not named in the definition, so the uninstall has no entry
  // for it.
  bed.machine.Files().MakeFolders(kLogFolder);
  return definition;
}

// Returns an empty string when the path does not exist, so a missing log yields no action lines
// rather than failing here.
std::string ReadFile(Bed& bed, const std::u16string& path) {
  const auto* node = bed.machine.Files().Find(path);
  if (node == nullptr) return {};
  return std::string(node->content.begin(), node->content.end());
}

// The journal's lines of actions: everything after the header's blank line.
std::vector<std::string> ActionLines(const std::string& log) {
  std::vector<std::string> lines;
  // The header ends at the first blank line, the first CRLF CRLF. A log without one yields no
  // action lines at all.
  const std::size_t body = log.find("\r\n\r\n");
  if (body == std::string::npos) return lines;
  // Each line runs up to the next CRLF. A last line without CRLF still counts, because substr with
  // npos - at takes the rest and at then jumps to the end. A log ending in CRLF adds no empty last
  // line, because at reaches size().
  for (std::size_t at = body + 4; at < log.size();) {
    const std::size_t end = log.find("\r\n", at);
    lines.push_back(log.substr(at, end - at));
    at = end == std::string::npos ? log.size() : end + 2;
  }
  return lines;
}

// Splits a journal line on " | ". "start | set attributes | X | 0x0 | done" gives five fields, and
// a line with no separator gives one field, the line itself.
std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  for (std::size_t at = 0;;) {
    const std::size_t bar = line.find(" | ", at);
    fields.push_back(line.substr(at, bar - at));
    if (bar == std::string::npos) return fields;
    at = bar + 3;
  }
}

// A file's, folder's, key's or value's name as both sides can give it: upper case, without the
// registry's 32-bit node or a view note, long names for short ones.
std::string Identity(Bed& bed, std::string path, const std::string& valueName = {}) {
  // Everything from the first " (" on is dropped.
  if (const std::size_t view = path.find(" ("); view != std::string::npos) path.resize(view);
  std::u16string wide = UpperCase(FromUtf8(path));
  // Only the first occurrence of the 32-bit node is erased, so HKLM\SOFTWARE\WOW6432NODE\SAMPLE
  // becomes HKLM\SOFTWARE\SAMPLE.
  const std::u16string node32 = u"\\WOW6432NODE";
  if (const std::size_t at = wide.find(node32); at != std::u16string::npos)
    wide.erase(at, node32.size());
  // Only a path that holds a tilde and that the file tree finds is expanded. The loop walks
  // parents up to the unnamed root and joins the node names with backslashes, so
  // C:\PROGRA~1\Sample\qozun.exe takes the long form the tree stores.
  if (const sim::SimNode* node = bed.machine.Files().Find(wide);
      node != nullptr && wide.find(u'~') != std::u16string::npos) {
    std::u16string full;
    // A node whose parent is the root, such as the drive, gets no leading backslash.
    for (const sim::SimNode* n = node; n != nullptr && !n->name.empty(); n = n->parent)
      full = n->parent != nullptr && !n->parent->name.empty() ? u"\\" + n->name + full
                                                              : n->name + full;
    wide = UpperCase(full);
  }
  std::string identity = ToUtf8(wide);
  // A value's identity is its key's identity followed by " : " and the upper-cased value name.
  if (!valueName.empty()) identity += " : " + ToUtf8(UpperCase(FromUtf8(valueName)));
  return identity;
}

// What the journal's successful actions leave changed, by name: the net effect, so that a
// file written and deleted again counts as nothing. Setting attributes may change nothing
// (clearing them on a folder), so those are kept apart.
struct JournalEffect {
  // Names whose end state differs from the start, names that were written, and pending restart
  // operations.
  std::set<std::string> changed;
  // Names whose attributes were set but that neither changed otherwise nor ended deleted. A folder
  // whose attributes were cleared may show no difference on the machine.
  std::set<std::string> attributesOnly;
};

JournalEffect EffectOf(Bed& bed, const std::vector<std::string>& lines,
                       const sim::SimSnapshot& before) {
  // Only the last done action on a name decides whether it is there at the end.
  std::map<std::string, bool> present;  // files, folders, keys, values: there at the end
  std::set<std::string> written, attributes, pending;
  for (const std::string& line : lines) {
    const std::vector<std::string> f = Fields(line);
    // Only lines of at least four fields ending in done count. "kept by the keep list" and
    // "refused by the deletion guard" lines have three fields, and failed actions end in another
    // outcome.
    if (f.size() < 4 || f.back() != "done") continue;
    const std::string& action = f[1];
    const std::string& subject = f[2];
    // A five-field line carries a detail between the subject and the outcome, such as the new
    // count or "to <target>". A four-field line carries none.
    const std::string detail = f.size() == 5 ? f[3] : "";
    // Splits a value subject at its last backslash into the key path and the value name.
    const auto valueOf = [&](const std::string& name) {
      const std::size_t slash = name.rfind('\\');
      return Identity(bed, name.substr(0, slash), name.substr(slash + 1));
    };
    if (action == "delete file" || action == "remove folder" || action == "delete key") {
      present[Identity(bed, subject)] = false;
    } else if (action == "write file" || action == "create folder" || action == "copy file" ||
               action == "create key") {
      present[Identity(bed, subject)] = true;
      written.insert(Identity(bed, subject));
    } else if (action == "move file") {
      present[Identity(bed, subject)] = false;
      present[Identity(bed, detail.substr(3))] = true;
      written.insert(Identity(bed, detail.substr(3)));
    } else if (action == "set attributes") {
      attributes.insert(Identity(bed, subject));
    } else if (action == "set value") {
      present[valueOf(subject)] = true;
      written.insert(valueOf(subject));
    } else if (action == "delete value") {
      present[valueOf(subject)] = false;
    } else if (action == "set shared count") {
      written.insert(
          Identity(bed, "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs", subject));
    } else if (action == "delete at restart") {
      pending.insert("pending " + Identity(bed, subject));
    } else if (action == "replace at restart") {
      pending.insert("pending " + Identity(bed, detail.substr(3)));
    } else {
      // An unknown action fails the test, but the remaining lines are still mapped.
      ADD_FAILURE() << "an action this test does not map: " << line;
    }
  }
  // The start state as identities: every file, folder, key and value in the snapshot taken before
  // the run.
  std::set<std::string> existed;
  for (const auto& [path, entry] : before.files) existed.insert(Identity(bed, ToUtf8(entry.path)));
  for (const auto& [path, key] : before.keys) {
    existed.insert(Identity(bed, ToUtf8(key.path)));
    for (const auto& [name, value] : key.values)
      existed.insert(Identity(bed, ToUtf8(key.path), ToUtf8(value.name)));
  }
  // Pending operations count as changed from the outset.
  JournalEffect effect{pending, {}};
  // A name counts as changed if its presence differs from the start, or if it ends present after a
  // write, since rewriting an existing file is still a change. released.tmp is absent at the
  // start, written, then moved away; it ends absent, so it drops out.
  for (const auto& [name, there] : present)
    if (there != (existed.count(name) != 0) || (there && written.count(name) != 0))
      effect.changed.insert(name);
  // Shared-count writes record no presence, so they are added here as changed.
  for (const std::string& name : written)
    if (!present.count(name)) effect.changed.insert(name);
  // qozun.dat has its attributes set and is then deleted. It ends absent, so it counts only as
  // changed and not as attributes only.
  for (const std::string& name : attributes)
    if (!effect.changed.count(name) && !(present.count(name) && !present[name]))
      effect.attributesOnly.insert(name);
  return effect;
}

// The machine's differences by name, leaving out the log itself and the values of a key that
// went as a whole.
std::set<std::string> DifferencesOf(Bed& bed, const testing::Outcome& run,
                                    const std::u16string& log) {
  using Item = sim::SimDifference::Item;
  const std::vector<sim::SimDifference> differences = sim::Diff(run.before, run.after);
  std::set<std::string> removedKeys, names;
  // Removed keys are collected first, so that values Diff reports under a removed key fold into
  // that key's own name.
  for (const auto& d : differences)
    if (d.item == Item::kKey && d.change == sim::SimDifference::Change::kRemoved)
      removedKeys.insert(Identity(bed, ToUtf8(d.path)));
  for (const auto& d : differences) {
    // The log itself is a difference the journal cannot list, so it is skipped, ignoring case.
    if (EqualsIgnoringCase(d.path, log)) continue;
    if (d.item == Item::kPendingRename) {
      names.insert("pending " + Identity(bed, ToUtf8(d.path)));
    } else if (d.item == Item::kValue) {
      if (!removedKeys.count(Identity(bed, ToUtf8(d.path))))
        names.insert(Identity(bed, ToUtf8(d.path), ToUtf8(d.valueName)));
    } else {
      names.insert(Identity(bed, ToUtf8(d.path)));
    }
  }
  return names;
}

// Every change of a recorded uninstall is in its journal, and every action the journal
// reports done is a change on the machine.
TEST(UninstallJournal, TheLogOfAnUninstallNamesEveryChangeOnTheMachineAndNothingElse) {
  Bed bed;
  bed.Define(InstallSample(bed, 3));
  // The run writes its journal to kLog.
  const testing::Outcome run = bed.Run(bed.DefinitionPath() + u" /PP /SILENT /JOURNAL:" + kLog);
  ASSERT_EQ(run.exitCode, 0u);
  const std::vector<std::string> lines = ActionLines(ReadFile(bed, kLog));
  ASSERT_FALSE(lines.empty());

  // The effect is measured against the snapshot taken before the run, so items the run both
  // created and removed count as nothing.
  const JournalEffect journal = EffectOf(bed, lines, run.before);
  const std::set<std::string> machine = DifferencesOf(bed, run, kLog);
  // Every difference must be journaled, as changed or attributes only. Names journaled as
  // attributes only need not show as differences.
  for (const std::string& name : machine)
    EXPECT_TRUE(journal.changed.count(name) || journal.attributesOnly.count(name))
        << "changed on the machine, missing from the journal: " << name;
  for (const std::string& name : journal.changed)
    EXPECT_TRUE(machine.count(name)) << "in the journal, not changed on the machine: " << name;
  // Keeps the two loops from passing on an empty comparison.
  EXPECT_FALSE(machine.empty());
}

// A preview of a large uninstall changes nothing on the machine but its report, and reports
// exactly what the uninstall then does: the same actions with the same outcomes, the file the
// keep list keeps and the pattern the guard refuses among them.
TEST(UninstallJournal, APreviewChangesNothingAndReportsWhatTheUninstallDoes) {
  // 2500 files per folder make 10000 listed files in the Part folders alone, hence the lower bound
  // on the preview's lines below.
  constexpr int kFilesPerFolder = 2500;
  constexpr char16_t kReport[] = u"C:\\Logs\\preview.txt";
  Bed previewed;
  previewed.Define(InstallSample(previewed, kFilesPerFolder));
  const testing::Outcome preview =
      previewed.Run(previewed.DefinitionPath() + u" /DRYRUN /JOURNAL:" + kReport);
  EXPECT_EQ(preview.exitCode, 0u);
  // The preview shows nothing and adds only its own report to the machine.
  EXPECT_TRUE(preview.shown.empty());
  EXPECT_EQ(preview.Changes(), "added file C:\\Logs\\preview.txt\n");
  // Nor does it start any process.
  EXPECT_TRUE(previewed.machine.StartedBy(previewed.LastRun().process().pid()).empty());
  const std::string report = ReadFile(previewed, kReport);
  // rfind from position 0 checks that the report begins with this header line.
  EXPECT_EQ(report.rfind("qozun uninstall preview: nothing was changed\r\n", 0), 0u);
  const std::vector<std::string> previewLines = ActionLines(report);

  // A second, fresh bed with the same installation, so the uninstall starts from the state the
  // preview saw.
  Bed uninstalled;
  uninstalled.Define(InstallSample(uninstalled, kFilesPerFolder));
  const testing::Outcome run =
      uninstalled.Run(uninstalled.DefinitionPath() + u" /PP /SILENT /JOURNAL:" + kLog);
  EXPECT_EQ(run.exitCode, 0u);
  const std::vector<std::string> uninstallLines = ActionLines(ReadFile(uninstalled, kLog));

  EXPECT_GT(previewLines.size(), 4u * kFilesPerFolder);
  // ActionLines leaves out the headers, which differ, so the actions must match one for one,
  // outcomes included.
  EXPECT_EQ(previewLines, uninstallLines);
  const auto has = [&](const std::string& line) {
    return std::find(previewLines.begin(), previewLines.end(), line) != previewLines.end();
  };
  EXPECT_TRUE(
      has("installed files | kept by the keep list | C:\\Program Files\\Sample\\settings.ini"));
  EXPECT_TRUE(has("installed files | refused by the deletion guard | C:\\Windows\\*.log"));
  EXPECT_TRUE(
      has("installed files | set shared count | "
          "C:\\Program Files\\Common Files\\Sample\\shared.dll | 1 | done"));
}

// The header names the program, the uninstaller, the definition, Windows, the account, the
// switches, the times and the exit code; the actions follow in the order they were made.
TEST(UninstallJournal, TheLogOfTheSampleReadsAsItShould) {
  Bed bed;
  // One file per folder keeps the log short enough to spell out whole.
  bed.Define(InstallSample(bed, 1));
  const testing::Outcome run = bed.Run(bed.DefinitionPath() + u" /PP /SILENT /JOURNAL:" + kLog);
  ASSERT_EQ(run.exitCode, 0u);
  // Compared byte for byte, including the simulated clock. "Actions: 55" counts every line after
  // the blank line: 1 start, 2 registry, 8 Part, 20 Tree, 1 kept, 4 shared-count, 1 refused, 5
  // ProgramData, 9 own files, 2 backups, 1 folder, 1 restart. Each folder first gets an
  // access-denied delete, then a remove.
  EXPECT_EQ(
      ReadFile(bed, kLog),
      "qozun uninstall log\r\n"
      "Program: Sample 2.5 (Application)\r\n"
      "Uninstaller: C:\\Program Files\\Sample\\qozun.exe, version 1.0\r\n"
      "Definition: C:\\Program Files\\Sample\\qozun.dat\r\n"
      "Windows: 10.0, 64-bit\r\n"
      "Account: PC\\User (administrator)\r\n"
      "Switches: C:\\Program Files\\Sample\\qozun.dat /PP /SILENT "
      "/JOURNAL:C:\\Logs\\uninstall.log\r\n"
      "Started: 2026-12-13 10:00:00\r\n"
      "Ended: 2026-12-13 10:00:03\r\n"
      "Exit code: 0\r\n"
      "Actions: 55\r\n"
      "\r\n"
      "start | set attributes | C:\\Program Files\\Sample\\qozun.dat | 0x0 | done\r\n"
      "registry instructions | delete key | "
      "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Sample | done\r\n"
      "registry instructions | delete key | HKLM\\SOFTWARE\\Sample | access denied\r\n"
      "installed files | delete file | C:\\Program Files\\Sample\\Part0\\file0.bin | done\r\n"
      "installed files | delete file | C:\\Program Files\\Sample\\Part0\\cache.tmp | done\r\n"
      "installed files | delete file | C:\\Program Files\\Sample\\Part1\\file0.bin | done\r\n"
      "installed files | delete file | C:\\Program Files\\Sample\\Part1\\cache.tmp | done\r\n"
      "installed files | delete file | C:\\Program Files\\Sample\\Part2\\file0.bin | done\r\n"
      "installed files | delete file | C:\\Program Files\\Sample\\Part2\\cache.tmp | done\r\n"
      "installed files | delete file | C:\\Program Files\\Sample\\Part3\\file0.bin | done\r\n"
      "installed files | delete file | C:\\Program Files\\Sample\\Part3\\cache.tmp | done\r\n"
      "installed files | delete file | C:\\Program Files\\Sample\\Tree\\2\\t8.dat | done\r\n"
      "installed files | delete file | C:\\Program Files\\Sample\\Tree\\2\\t5.dat | done\r\n"
      "installed files | delete file | C:\\Program Files\\Sample\\Tree\\2\\t2.dat | done\r\n"
      "installed files | delete file | C:\\Program Files\\Sample\\Tree\\2\\t11.dat | done\r\n"
      "installed files | delete file | C:\\Program Files\\Sample\\Tree\\2 | access denied\r\n"
      "installed files | remove folder | C:\\Program Files\\Sample\\Tree\\2 | done\r\n"
      "installed files | delete file | C:\\Program Files\\Sample\\Tree\\1\\t7.dat | done\r\n"
      "installed files | delete file | C:\\Program Files\\Sample\\Tree\\1\\t4.dat | done\r\n"
      "installed files | delete file | C:\\Program Files\\Sample\\Tree\\1\\t10.dat | done\r\n"
      "installed files | delete file | C:\\Program Files\\Sample\\Tree\\1\\t1.dat | done\r\n"
      "installed files | delete file | C:\\Program Files\\Sample\\Tree\\1 | access denied\r\n"
      "installed files | remove folder | C:\\Program Files\\Sample\\Tree\\1 | done\r\n"
      "installed files | delete file | C:\\Program Files\\Sample\\Tree\\0\\t9.dat | done\r\n"
      "installed files | delete file | C:\\Program Files\\Sample\\Tree\\0\\t6.dat | done\r\n"
      "installed files | delete file | C:\\Program Files\\Sample\\Tree\\0\\t3.dat | done\r\n"
      "installed files | delete file | C:\\Program Files\\Sample\\Tree\\0\\t0.dat | done\r\n"
      "installed files | delete file | C:\\Program Files\\Sample\\Tree\\0 | access denied\r\n"
      "installed files | remove folder | C:\\Program Files\\Sample\\Tree\\0 | done\r\n"
      "installed files | delete file | C:\\Program Files\\Sample\\Tree | access denied\r\n"
      "installed files | remove folder | C:\\Program Files\\Sample\\Tree | done\r\n"
      "installed files | kept by the keep list | C:\\Program Files\\Sample\\settings.ini\r\n"
      // The shared count goes on the record of lowered counts before it is lowered.
      "installed files | delete file | C:\\Program Files\\Sample\\qozun.dat.released.tmp | "
      "not found\r\n"
      "installed files | write file | C:\\Program Files\\Sample\\qozun.dat.released.tmp | "
      "done\r\n"
      "installed files | move file | C:\\Program Files\\Sample\\qozun.dat.released.tmp | to "
      "C:\\Program Files\\Sample\\qozun.dat.released | done\r\n"
      "installed files | set shared count | C:\\Program Files\\Common Files\\Sample\\shared.dll | "
      "1 | done\r\n"
      "installed files | refused by the deletion guard | C:\\Windows\\*.log\r\n"
      "installed files | delete file | C:\\ProgramData\\Sample\\cache\\c.bin | done\r\n"
      "installed files | delete file | C:\\ProgramData\\Sample\\cache | access denied\r\n"
      "installed files | remove folder | C:\\ProgramData\\Sample\\cache | done\r\n"
      "installed files | delete file | C:\\ProgramData\\Sample | access denied\r\n"
      "installed files | remove folder | C:\\ProgramData\\Sample | done\r\n"
      "installed files | delete file | C:\\Program Files\\Sample\\qozun.dat | done\r\n"
      "installed files | delete file | C:\\Program Files\\Sample\\qozun.dat.released | done\r\n"
      "installed files | delete file | C:\\Program Files\\Sample\\QOZregisf.dat | not found\r\n"
      "installed files | delete file | C:\\Program Files\\Sample\\qozprocren1.dat | not found\r\n"
      "installed files | delete file | C:\\Program Files\\Sample\\qozprocren2.dat | not found\r\n"
      "installed files | delete file | C:\\Program Files\\Sample\\qozprocren3.dat | not found\r\n"
      "installed files | delete file | C:\\Program Files\\Sample\\qozprocren4.dat | not found\r\n"
      "installed files | delete file | C:\\Program Files\\Sample\\qozprocren5.dat | not found\r\n"
      "installed files | delete file | C:\\Program Files\\Sample\\QOZExtraProc.exe | not found\r\n"
      "system-file backups | set attributes | C:\\Program Files\\Sample\\SystemFileBackups | 0x0 | "
      "not found\r\n"
      "system-file backups | remove folder | C:\\Program Files\\Sample\\SystemFileBackups | not "
      "found\r\n"
      // The uninstaller runs in its program folder: Windows refuses to open the folder for its
      // deletion while it is a process's working folder.
      "remaining files | remove folder | C:\\Program Files\\Sample | in use\r\n"
      "own executable | delete at restart | C:\\PROGRA~1\\Sample\\qozun.exe | done\r\n");
}

}  // namespace
}  // namespace qoz
