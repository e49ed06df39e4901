// The four registry passes over a definition's instructions, on the simulated registry of a
// 64-bit Windows.
#include <gtest/gtest.h>

#include "base/Text.h"
#include "core/RunContext.h"
#include "files/TextFiles.h"
#include "platform/journal/JournalingPort.h"
#include "platform/sim/SimMachine.h"
#include "platform/sim/SimProcess.h"
#include "platform/sim/SimSnapshot.h"
#include "registry/RegistryInstructions.h"
#include "tests/support/Bed.h"

namespace qoz {
namespace {

// The 64-bit view's list of installed programs; each case creates App here and checks whether it
// is gone.
constexpr char16_t kEntries[] = u"HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
// The same list as the 32-bit view sees it, under Wow6432Node.
constexpr char16_t kEntries32[] =
    u"HKLM\\SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

// Records name keys as the program sees them, without Wow6432Node. Under the default Bitness64Mode
// of 0, the writes land in the 32-bit view, so tree_ checks under Wow6432Node.
class RegistryInstructionsTest : public ::testing::Test {
 protected:
  // The default condition kNoConditionMarker writes the value unconditionally. Any other
  // condition, even an empty one, makes the write depend on the value already stored, so a missing
  // value gets nothing written.
  ValueSetting Setting(std::u16string keyPath, std::u16string name, std::u16string data,
                       std::u16string type = u"STRING",
                       std::u16string condition = kNoConditionMarker) {
    ValueSetting s;
    s.KeyPath = std::move(keyPath);
    s.ValueName = std::move(name);
    s.ValueData = std::move(data);
    s.ValueType = std::move(type);
    s.IfCondition = std::move(condition);
    return s;
  }

  // The true argument makes the simulated Windows 64-bit, so there are two registry views.
  testing::ProcessBed bed_{sim::WindowsRelease::k10, true, u"C:\\Temp\\qozun.exe"};
  sim::SimMachine& machine_ = bed_.machine;
  sim::SimProcess& process_ = bed_.process;
  RunContext& run_ = bed_.run;
  // tree_ reads the registry directly with short hive names and real view paths, bypassing the
  // run's view handling.
  sim::SimRegistryTree& tree_ = machine_.RegistryTree();
};

TEST_F(RegistryInstructionsTest, UninstallEntryGoesEvenUnderNoRegistrySwitch) {
  struct Case {
    std::int16_t bitness64Mode;
    std::int16_t view;
    bool upperCasePath;
    bool noRegistry;
    bool entry64Deleted;
    bool entry32Deleted;
  };
  // Each row is {mode, view, upper-case path, /NR, 64-bit entry deleted, 32-bit entry deleted}.
  // For example, {1, 32, true, ...} deletes the 64-bit entry even though the record asks for view
  // 32 and /NR is on, because the upper-case uninstall path follows the installation's bitness.
  const Case cases[] = {
      // Upper-case uninstall path: always deleted, in the 64-bit view for 64-bit installs.
      {1, 32, true, true, true, false},
      {2, 0, true, true, true, false},
      {0, 0, true, true, false, true},
      // Mixed case is any other key: skipped under "/NR", else deleted in its own view.
      {1, 32, false, true, false, false},
      {1, 32, false, false, false, true},
      {2, 64, false, false, true, false},
  };
  for (const Case& c : cases) {
    // Each case gets its own machine rather than the fixture's, so both entries exist at the start
    // of every case.
    sim::SimMachine machine(sim::WindowsRelease::k10, true);
    machine.RegistryTree().MakeKey(std::u16string(kEntries) + u"\\App");
    machine.RegistryTree().MakeKey(std::u16string(kEntries32) + u"\\App");
    RunContext run(machine.CreateProcess(u"C:\\Temp\\qozun.exe", u"qozun.exe").port());
    run.definition.Bitness64Mode = c.bitness64Mode;
    // NOREGISTRYPROCESS carries the "/NR" switch named in the case comments.
    run.question.NOREGISTRYPROCESS = c.noRegistry ? kFlagTrue : kFlagFalse;
    KeyInstruction key;
    key.KeyPath =
        c.upperCasePath
            ? u"HKEY_LOCAL_MACHINE\\SOFTWARE\\MICROSOFT\\WINDOWS\\CURRENTVERSION\\UNINSTALL\\App"
            : u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\App";
    // View 0 means the run's default view; 32 and 64 pick a view explicitly.
    key.RegistryView = c.view;
    run.definition.DeleteKeyInstructions = {key};
    ProcessDeleteKeys(run);
    SCOPED_TRACE(::testing::Message()
                 << "mode " << c.bitness64Mode << " view " << c.view
                 << (c.upperCasePath ? " upper" : " mixed") << (c.noRegistry ? " /NR" : ""));
    EXPECT_EQ(!machine.RegistryTree().KeyExists(std::u16string(kEntries) + u"\\App"),
              c.entry64Deleted);
    EXPECT_EQ(!machine.RegistryTree().KeyExists(std::u16string(kEntries32) + u"\\App"),
              c.entry32Deleted);
  }
}

TEST_F(RegistryInstructionsTest, KeysAreDeletedLastFirstAndNeverAHiveRoot) {
  // Only the Wow6432Node copy exists, because with mode 0 the records act in the 32-bit view.
  tree_.MakeKey(u"HKLM\\SOFTWARE\\Wow6432Node\\Vendor\\App\\Sub");
  tree_.MakeKey(u"HKLM\\Q");
  tree_.MakeKey(u"HKU\\" + process_.userSid + u"\\Software\\Keep");
  auto key = [](std::u16string path) {
    KeyInstruction k;
    k.KeyPath = std::move(path);
    return k;
  };
  // Sub is listed after App but must be deleted before it. The pass walks the list from the end,
  // so App is empty when its turn comes and is deleted too.
  run_.definition.DeleteKeyInstructions = {
      key(u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor\\App"),
      key(u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor\\App\\Sub"),  // goes first
      key(u"HKEY_LOCAL_MACHINE\\Q"),                           // one character
      key(u"HKEY_LOCAL_MACHINE\\"),                            // the hive alone
      key(u"HKEY_LOCAL_MACHINE\\\\"),
      key(u"HKEY_USERS"),
  };
  ProcessDeleteKeys(run_);
  EXPECT_FALSE(tree_.KeyExists(u"HKLM\\SOFTWARE\\Wow6432Node\\Vendor\\App"));
  // Only the named key goes; its parent Vendor stays.
  EXPECT_TRUE(tree_.KeyExists(u"HKLM\\SOFTWARE\\Wow6432Node\\Vendor"));
  EXPECT_FALSE(tree_.KeyExists(u"HKLM\\Q"));
  // The hive-only records (the trailing backslash, the doubled backslash and bare HKEY_USERS)
  // delete nothing, so deep keys under HKLM and HKU survive.
  EXPECT_TRUE(tree_.KeyExists(u"HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall"));
  EXPECT_TRUE(tree_.KeyExists(u"HKU\\" + process_.userSid + u"\\Software\\Keep"));
}

TEST_F(RegistryInstructionsTest, HiveOfEachRecordAndTheClassesFlag) {
  // The last argument is the record's view; 0 falls back to the run's default.
  const PreparedRecord user = PrepareRegistryRecord(run_, u"HKEY_CURRENT_USER\\Software\\A", 0);
  EXPECT_EQ(user.hive, port::kHkeyCurrentUser);
  EXPECT_EQ(user.keyPath, u"Software\\A");
  // The hive is found afresh for every record: none named means the machine's.
  const PreparedRecord none = PrepareRegistryRecord(run_, u"SOFTWARE\\B", 0);
  EXPECT_EQ(none.hive, port::kHkeyLocalMachine);
  EXPECT_EQ(none.keyPath, u"SOFTWARE\\B");
  // Records for other hives leave ClassesRootChanged unset.
  EXPECT_FALSE(run_.registry.ClassesRootChanged);
  // The hive prefix is matched regardless of case, and only a classes-root record raises
  // ClassesRootChanged.
  const PreparedRecord classes = PrepareRegistryRecord(run_, u"hkey_classes_root\\.qoz", 0);
  EXPECT_EQ(classes.hive, port::kHkeyClassesRoot);
  EXPECT_EQ(classes.keyPath, u".qoz");
  EXPECT_TRUE(run_.registry.ClassesRootChanged);
  // The record's view becomes current; no view prefix means the run's default view.
  run_.definition.Bitness64Mode = 1;
  (void)PrepareRegistryRecord(run_, u"SOFTWARE\\B", 32);
  // An explicit view of 32 becomes current even though the installation is 64-bit.
  EXPECT_EQ(run_.registry.CurrentRegView.bitness, 32);
  (void)PrepareRegistryRecord(run_, u"SOFTWARE\\B", 0);
  // View 0 takes the default, which is 64 for mode 1.
  EXPECT_EQ(run_.registry.CurrentRegView.bitness, 64);
}

TEST_F(RegistryInstructionsTest, SetValuesWithKindsAndConditions) {
  // Mode 0 sends these records to the 32-bit view, so the checks look under Wow6432Node.
  const std::u16string key = u"HKLM\\SOFTWARE\\Wow6432Node\\Vendor";
  tree_.SetString(key, u"Channel", u"beta-2");
  tree_.SetDword(key, u"Count", 21);
  tree_.SetDword(key, u"Other", 5);
  tree_.SetDword(key, u"Ten", 10);
  // Worked kinds: data with %ProgramFiles% stores REG_EXPAND_SZ, while a lone % stores REG_SZ. For
  // DWORD data, "4294967295 " with a trailing space is the 32-bit maximum and is stored,
  // 4294967296 is one past it and stores nothing, and BINARY stores nothing.
  run_.definition.SetValueInstructions = {
      Setting(u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor", u"Expand", u"%ProgramFiles%\\App"),
      Setting(u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor", u"Plain", u"100% sure"),
      Setting(u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor", u"Number", u"4294967295 ", u"DWORD"),
      Setting(u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor", u"TooBig", u"4294967296", u"DWORD"),
      Setting(u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor", u"Binary", u"01", u"BINARY"),
      // Conditions: a missing value writes nothing; contained text writes.
      Setting(u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor", u"Missing", u"x", u"STRING", u""),
      Setting(u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor", u"Channel", u"stable", u"STRING", u"beta"),
      Setting(u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor", u"Count", u"0", u"DWORD", u"1"),
      Setting(u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor", u"Other", u"0", u"DWORD", u"1"),
      // A condition with a fraction or beyond 32 bits never holds: 4294967296 is not taken as
      // 0 (which 10 would contain), nor 5.4 rounded to 5.
      Setting(u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor", u"Ten", u"1", u"DWORD", u"4294967296"),
      Setting(u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor", u"Other", u"2", u"DWORD", u"5.4"),
  };
  ProcessSetKeyValues(run_);
  EXPECT_EQ(tree_.ValueType(key, u"Expand"), port::kRegExpandSz);
  EXPECT_EQ(tree_.ValueType(key, u"Plain"), port::kRegSz);
  // The trailing space is trimmed before the number is read.
  EXPECT_EQ(tree_.ValueText(key, u"Number"), u"4294967295");
  // A DWORD that overflows 32 bits is not written at all rather than wrapped to 0.
  EXPECT_FALSE(tree_.ValueType(key, u"TooBig").has_value());
  EXPECT_FALSE(tree_.ValueType(key, u"Binary").has_value());
  // The condition is the empty string, yet the absent value still blocks the write.
  EXPECT_FALSE(tree_.ValueType(key, u"Missing").has_value());
  // The existing "beta-2" contains "beta", so the new data is written.
  EXPECT_EQ(tree_.ValueText(key, u"Channel"), u"stable");
  EXPECT_EQ(tree_.ValueText(key, u"Count"), u"0");  // 21 holds the digits of 1
  // The value 5 does not contain "1", so it stays; the later "5.4" condition never holds either.
  EXPECT_EQ(tree_.ValueText(key, u"Other"), u"5");
  // The 4294967296 condition never holds, so Ten keeps 10 even though it contains "0".
  EXPECT_EQ(tree_.ValueText(key, u"Ten"), u"10");
}

TEST_F(RegistryInstructionsTest, DataFromALineOfAFile) {
  // CRLF line ends with spaces around the text, which the stored value loses.
  machine_.Files().PutText(u"C:\\App\\two.txt", "first\r\n  second line  \r\n");
  machine_.Files().PutText(u"C:\\App\\numbers.txt",
                           "\xEF\xBB\xBF"
                           "12\n34 apples\n");
  struct Case {
    const char16_t* file;
    std::int16_t line;
    const char16_t* type;
    std::optional<std::u16string> stored;
  };
  const Case cases[] = {
      {u"C:\\App\\two.txt", 1, u"STRING", u"first"},
      {u"C:\\App\\two.txt", 3, u"STRING", u"second line"},  // the last line of a shorter file
      // No line number (0, negative, empty or not a number) reads to the last line.
      {u"C:\\App\\two.txt", 0, u"STRING", u"second line"},
      {u"C:\\App\\two.txt", -4, u"STRING", u"second line"},
      {u"C:\\App\\numbers.txt", 2, u"DWORD", u"34"},
      {u"C:\\App\\missing.txt", 1, u"STRING", u""},
      {u"C:\\App\\missing.txt", 1, u"DWORD", u"0"},
  };
  // The key exists beforehand so the only question is the value's data.
  tree_.MakeKey(u"HKLM\\SOFTWARE\\Wow6432Node\\Vendor");
  int n = 0;
  for (const Case& c : cases) {
    ValueSetting setting =
        Setting(u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor", u"V", u"from the line", c.type);
    setting.UsingText = c.file;
    setting.UsingLineNumber = c.line;
    // The names V1 to V7 keep each case's result apart in one key.
    setting.ValueName = u"V" + FromUtf8(std::to_string(++n));
    run_.definition.SetValueInstructions.push_back(setting);
  }
  // All seven settings go through a single pass.
  ProcessSetKeyValues(run_);
  n = 0;
  for (const Case& c : cases)
    EXPECT_EQ(tree_.ValueText(u"HKLM\\SOFTWARE\\Wow6432Node\\Vendor",
                              u"V" + FromUtf8(std::to_string(++n))),
              c.stored)
        << n;
  // FreeFileNumber is still 1, so no file number is left held after the pass.
  EXPECT_EQ(FreeFileNumber(run_), 1);  // every file was closed again
}

TEST_F(RegistryInstructionsTest, CreateKeysAndDeleteValues) {
  KeyInstruction create;
  create.KeyPath = u"HKEY_CURRENT_USER\\Software\\Vendor\\App";
  // Even with view 64, the HKEY_CURRENT_USER record lands under HKU\<sid> in the tree.
  create.RegistryView = 64;
  run_.definition.CreateKeyInstructions = {create};
  tree_.SetString(u"HKLM\\SOFTWARE\\Wow6432Node\\Vendor", u"Gone", u"x");
  tree_.SetString(u"HKLM\\SOFTWARE\\Wow6432Node\\Vendor", u"Kept", u"x");
  ValueDeletion deletion;
  deletion.KeyPath = u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor";
  // The lower-case "gone" deletes "Gone", so value names match regardless of case, and "Kept" is
  // untouched.
  deletion.ValueName = u"gone";
  run_.definition.DeleteValueInstructions = {deletion};
  ProcessCreateKeys(run_);
  ProcessDeleteValues(run_);
  EXPECT_TRUE(tree_.KeyExists(u"HKU\\" + process_.userSid + u"\\Software\\Vendor\\App"));
  EXPECT_FALSE(tree_.ValueType(u"HKLM\\SOFTWARE\\Wow6432Node\\Vendor", u"Gone").has_value());
  EXPECT_TRUE(tree_.ValueType(u"HKLM\\SOFTWARE\\Wow6432Node\\Vendor", u"Kept").has_value());
}

TEST_F(RegistryInstructionsTest, AllPassesInOrderLeaveTheExpectedRegistry) {
  const std::u16string vendor = u"HKLM\\SOFTWARE\\Wow6432Node\\Vendor";
  tree_.SetString(vendor + u"\\App", u"InstallDir", u"C:\\App");
  tree_.SetString(vendor + u"\\App", u"Shared", u"yes");
  tree_.MakeKey(vendor + u"\\App\\Cache");
  tree_.SetString(vendor + u"\\Other", u"Owner", u"another program");
  // denyWrite makes the simulated key refuse changes, so its delete fails.
  tree_.MakeKey(vendor + u"\\Denied").denyWrite = true;

  auto key = [](std::u16string path) {
    KeyInstruction k;
    k.KeyPath = std::move(path);
    return k;
  };
  // Creating a key that already exists keeps its values for the setting below.
  run_.definition.CreateKeyInstructions = {key(u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor\\Other")};
  // The condition "another" is contained in "another program", so Owner becomes "nobody".
  run_.definition.SetValueInstructions = {Setting(u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor\\Other",
                                                  u"Owner", u"nobody", u"STRING", u"another")};
  ValueDeletion deletion;
  deletion.KeyPath = u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor\\App";
  deletion.ValueName = u"InstallDir";
  run_.definition.DeleteValueInstructions = {deletion};
  // App cannot go because its unrecorded Cache subkey stays, and Denied refuses deletion; the pass
  // still carries on past both.
  run_.definition.DeleteKeyInstructions = {key(u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor\\App"),
                                           key(u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor\\Denied")};

  // The passes run in the program's order: create keys, set values, delete values, delete keys.
  ProcessCreateKeys(run_);
  ProcessSetKeyValues(run_);
  ProcessDeleteValues(run_);
  ProcessDeleteKeys(run_);

  // App keeps a subkey the installation did not record, so it stays; the refused key stays.
  EXPECT_EQ(tree_.Dump(vendor),
            "Vendor\n"
            "Vendor\\App\n"
            "Vendor\\App: Shared = REG_SZ \"yes\"\n"
            "Vendor\\App\\Cache\n"
            "Vendor\\Denied\n"
            "Vendor\\Other\n"
            "Vendor\\Other: Owner = REG_SZ \"nobody\"\n");
}

// A record that sets or deletes acts on nothing through a registry link, wherever the link is on
// its key path and in either view: neither on the key the link leads to nor on the link itself,
// and the journal names the link. The program's own key beside the links goes as before, in a
// preview as in the uninstall.
TEST(RegistryLinks, NoRecordActsThroughALink) {
  // The same records run once as a real uninstall and once as a preview, which must change
  // nothing.
  for (const journal::JournalMode mode :
       {journal::JournalMode::kRecord, journal::JournalMode::kPreview}) {
    SCOPED_TRACE(mode == journal::JournalMode::kRecord ? "uninstall" : "preview");
    sim::SimMachine machine(sim::WindowsRelease::k10, true);
    sim::SimRegistryTree& tree = machine.RegistryTree();
    const std::u16string other = u"HKLM\\SOFTWARE\\OtherVendor\\Preferences";
    tree.SetString(other, u"Theme", u"dark");
    tree.SetString(other + u"\\Sub", u"Layout", u"wide");
    // Links in both views lead to the other vendor's key, which holds values and a Sub key of its
    // own.
    tree.MakeLink(u"HKLM\\SOFTWARE\\Wow6432Node\\App\\Settings", other);
    tree.MakeLink(u"HKLM\\SOFTWARE\\App\\Settings", other);
    // The program's own key exists only in the 32-bit view, where mode 0 sends the records.
    tree.SetString(u"HKLM\\SOFTWARE\\Wow6432Node\\App\\Own", u"Name", u"own");
    sim::SimProcess& process = machine.CreateProcess(u"C:\\Temp\\qozun.exe", u"qozun.exe");
    journal::JournalingPort journaling(process.port());
    journaling.journal().Start(mode, {});
    // The run's port is the journaling one, so each registry call passes through the journal.
    RunContext run(journaling.port());
    run.journal = &journaling.journal();

    const std::u16string settings = u"HKEY_LOCAL_MACHINE\\SOFTWARE\\App\\Settings";
    const std::u16string own = u"HKEY_LOCAL_MACHINE\\SOFTWARE\\App\\Own";
    auto setting = [](std::u16string key, std::u16string name, std::u16string data,
                      std::int16_t view = 0) {
      ValueSetting s;
      s.KeyPath = std::move(key);
      s.ValueName = std::move(name);
      s.ValueData = std::move(data);
      s.ValueType = u"STRING";
      s.IfCondition = kNoConditionMarker;
      s.RegistryView = view;
      return s;
    };
    UninstallDefinition& d = run.definition;
    d.SetValueInstructions = {
        setting(settings, u"Theme", u"light"), setting(settings, u"Theme", u"light", 64),
        setting(settings + u"\\Sub", u"Layout", u"narrow"), setting(own, u"Name", u"changed")};
    // The link target's Theme is "dark", so this condition would hold if it were read through the
    // link.
    d.SetValueInstructions[1].IfCondition = u"dark";
    // Each entry is {key path, value name, view}.
    d.DeleteValueInstructions = {{settings, u"Theme", 0}, {own, u"Name", 0}};
    // Key deletion walks from the end, so the 64-bit settings record is journaled first and Own is
    // deleted last.
    d.DeleteKeyInstructions = {{own, 0}, {settings, 0}, {settings + u"\\Sub", 0}, {settings, 64}};
    const sim::SimSnapshot before = machine.Snapshot();
    ProcessCreateKeys(run);
    ProcessSetKeyValues(run);
    ProcessDeleteValues(run);
    ProcessDeleteKeys(run);

    // In the preview the registry is unchanged. In the uninstall only Own and its value go, and
    // the other vendor's key is untouched.
    EXPECT_EQ(sim::DiffText(sim::Diff(before, machine.Snapshot())),
              mode == journal::JournalMode::kPreview
                  ? ""
                  : "removed key HKLM\\SOFTWARE\\Wow6432Node\\App\\Own\n"
                    "removed value HKLM\\SOFTWARE\\Wow6432Node\\App\\Own: Name\n");
    std::vector<std::string> lines;
    for (const journal::JournalEntry& entry : journaling.journal().entries())
      lines.push_back(ToUtf8(journal::FormatJournalEntry(entry)));
    // Each refused link is journaled with its link path, plus " (64-bit view)" for view 64 or " |
    // <key path>" when the link sits above the record's key.
    const std::string link = "start | registry link not followed | HKLM\\SOFTWARE\\App\\Settings";
    // The lines follow the pass order: the three setting records stopped at the link, then Own's
    // set, the value deletions, and the key deletions from last to first.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         link,
                         link + " (64-bit view)",
                         link + " | HKLM\\SOFTWARE\\App\\Settings\\Sub",
                         "start | set value | HKLM\\SOFTWARE\\App\\Own\\Name | changed | done",
                         link,
                         "start | delete value | HKLM\\SOFTWARE\\App\\Own\\Name | done",
                         link + " (64-bit view)",
                         link + " | HKLM\\SOFTWARE\\App\\Settings\\Sub",
                         link,
                         "start | delete key | HKLM\\SOFTWARE\\App\\Own | done",
                     }));
  }
}

}  // namespace
}  // namespace qoz
