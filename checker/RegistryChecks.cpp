/*
 * Checks each registry record of a located definition against the machine seen through the run
 * context, and adds warnings and errors to the findings at the record's file line.
 * CheckRegistryRecords first checks the name lengths in all four record lists, then the hives of
 * create-key records, then value settings, value deletions and key deletions, in that order.
 * RecordChecks shares the run context, the file map and the findings among its checks. A key
 * deletion may switch the run's registry view for uninstall entries, and SubkeysKept puts the view
 * back after preparing other records.
 */
#include "checker/RegistryChecks.h"

#include <array>
#include <string_view>
#include <vector>

#include "base/Text.h"
#include "definition/KeyLine.h"
#include "registry/KeyDeletionGuard.h"
#include "registry/RegistryInstructions.h"
#include "registry/RegistryLayer.h"

namespace qoz::checker {
namespace {

// A key path that contains any of these names, anywhere in it and in any case, counts as naming
// its hive.
constexpr std::array<std::u16string_view, 4> kHiveNames = {
    u"HKEY_LOCAL_MACHINE", u"HKEY_CURRENT_USER", u"HKEY_CLASSES_ROOT", u"HKEY_USERS"};

// The longest key name and value name Windows takes.
constexpr std::size_t kLongestKeyName = 255;
// Both limits are compared against name lengths in UTF-16 units.
constexpr std::size_t kLongestValueName = 16383;

// Short hive names the uninstaller does not know.
constexpr std::array<std::u16string_view, 5> kShortHiveNames = {u"HKLM\\", u"HKCU\\", u"HKCR\\",
                                                                u"HKU\\", u"HKEY_USER\\"};

// The parent of the uninstall entries, as the uninstaller compares it (in capitals).
constexpr std::u16string_view kUninstallKey =
    u"SOFTWARE\\MICROSOFT\\WINDOWS\\CURRENTVERSION\\UNINSTALL";

// Joins the names from index `from` onward with backslashes, so {"SOFTWARE","X"} gives
// "SOFTWARE\X"; a `from` at or past the end gives empty text.
std::u16string Joined(const std::vector<std::u16string>& names, std::size_t from = 0) {
  std::u16string text;
  for (std::size_t i = from; i < names.size(); ++i) text += (i > from ? u"\\" : u"") + names[i];
  return text;
}

// Whether deleting the key deletes what Windows or other programs share: the uninstaller's own
// rule, and every key directly under the machine's or a user's hive besides.
bool IsSharedKeyToCheck(port::RegKey hive, const std::u16string& keyPath,
                        const std::vector<std::u16string>& names) {
  // Outside HKEY_CLASSES_ROOT, a path of zero or one key names counts as shared (for example
  // HKEY_CURRENT_USER\Software); under HKEY_CLASSES_ROOT only IsSharedKey decides.
  return (hive != port::kHkeyClassesRoot && names.size() <= 1) || IsSharedKey(hive, keyPath);
}

// Holds references to what one check run needs and owns none of them, so the run, the map and the
// findings must outlive it.
class RecordChecks {
 public:
  RecordChecks(RunContext& run, const DefinitionFileMap& map, Findings& findings)
      : run_(run), map_(map), findings_(findings) {}

  void CheckHive(const std::u16string& keyPath, std::size_t line);
  void CheckNames(const std::u16string& keyPath, const std::u16string& valueName, std::size_t line);
  bool CheckLink(const PreparedRecord& record, std::size_t line);
  void CheckKeyDeletion(const KeyInstruction& key, std::size_t line);
  std::u16string SubkeysKept(const PreparedRecord& record,
                             const std::vector<std::u16string>& names);
  void CheckValueSetting(const ValueSetting& value, std::size_t line);
  void CheckValueDeletion(const ValueDeletion& value, std::size_t line);

 private:
  RunContext& run_;
  const DefinitionFileMap& map_;
  Findings& findings_;
};

void RecordChecks::CheckHive(const std::u16string& keyPath, std::size_t line) {
  const std::u16string upper = UpperCase(keyPath);
  // A hive name anywhere in the upper-cased path is enough; it does not have to stand at the
  // start.
  for (std::u16string_view hive : kHiveNames)
    if (Contains(upper, hive)) return;
  std::u16string why;
  // A short-name prefix only adds an explanation to the warning, which is given either way; the
  // explanation shows the short name without its backslash, as in "HKLM".
  for (std::u16string_view shortName : kShortHiveNames)
    if (StartsWith(upper, shortName))
      why = u" (\"" + std::u16string(shortName.substr(0, shortName.size() - 1)) +
            u"\" is not a hive name the uninstaller knows: write the name in full)";
  findings_.Add(line, Severity::kWarning, "registry-no-hive",
                u"no hive name: the key is taken under HKEY_LOCAL_MACHINE" + why);
}

void RecordChecks::CheckNames(const std::u16string& keyPath, const std::u16string& valueName,
                              std::size_t line) {
  // A record is flagged once however many names are too long, and key records pass an empty value
  // name so that only their key names count.
  bool tooLong = valueName.size() > kLongestValueName;
  for (const std::u16string& name : KeyNames(keyPath))
    tooLong = tooLong || name.size() > kLongestKeyName;
  if (tooLong)
    findings_.Add(line, Severity::kWarning, "registry-name-too-long",
                  u"a key name longer than 255 characters or a value name longer than 16383: "
                  u"Windows has no such key or value, and the record does nothing");
}

// A key path that meets a registry link on this machine: the record would act on the key the
// link leads to, which the uninstaller does not follow.
bool RecordChecks::CheckLink(const PreparedRecord& record, std::size_t line) {
  // Empty text means the path meets no link; otherwise the text names the link for the message.
  const std::u16string link = RegistryLinkOnPath(run_, record.hive, record.keyPath);
  if (link.empty()) return false;
  findings_.Add(line, Severity::kError, "registry-link",
                u"the key path leads through a registry link on this machine (" + link +
                    u"), a key that stands for another: the uninstaller does not follow it, and "
                    u"the record does nothing");
  return true;
}

void RecordChecks::CheckKeyDeletion(const KeyInstruction& key, std::size_t line) {
  CheckHive(key.KeyPath, line);
  const PreparedRecord record = PrepareRegistryRecord(run_, key.KeyPath, key.RegistryView);
  const std::vector<std::u16string> names = KeyNames(record.keyPath);
  const std::size_t slash = record.keyPath.rfind(u'\\');
  // The prepared parent must equal the uninstall key exactly, in capitals, to switch the run's
  // registry view to the uninstall entries' view.
  const bool entry =
      slash != std::u16string::npos && record.keyPath.substr(0, slash) == kUninstallKey;
  if (entry) SetUninstallEntryRegView(run_.registry, run_.definition.Bitness64Mode);
  // The link check needs at least one key name, so a bare hive falls through to the whole-hive
  // error below.
  if (!names.empty() && CheckLink(record, line)) return;
  if (names.empty()) {
    findings_.Add(line, Severity::kError, "registry-hive-delete",
                  u"deletes a whole hive: the uninstaller passes it over, but the definition "
                  u"asks for it");
    return;
  }
  // The refusals come in a fixed order (whole hive, shared key, foreign key), and only a key that
  // passes all of them is checked for kept subkeys and for case.
  if (IsSharedKeyToCheck(record.hive, record.keyPath, names)) {
    findings_.Add(line, Severity::kError, "registry-shared-key",
                  u"deletes a key that Windows and other programs share (" + Joined(names) +
                      u"): the uninstaller refuses it");
    return;
  }
  if (!MayDeleteKey(run_, record.hive, record.keyPath, key.KeyPath)) {
    findings_.Add(line, Severity::kError, "registry-foreign-key",
                  u"deletes a key whose values name a file or folder outside the program's own "
                  u"folders, that is another program's: the uninstaller refuses it");
    return;
  }
  const std::u16string others = SubkeysKept(record, names);
  if (!others.empty())
    findings_.Add(line, Severity::kWarning, "registry-key-holds-others",
                  u"the key holds subkeys that the definition does not delete (" + others +
                      u"): Windows keeps it, and it is likely another program's");
  const std::size_t separator = record.keyPath.rfind(u'\\');
  const std::u16string parent =
      separator == std::u16string::npos ? u"" : record.keyPath.substr(0, separator);
  // Example: a key under "Software\Microsoft\Windows\CurrentVersion\Uninstall" matches the
  // uninstall key when case is ignored but not exactly, so it is warned about; the form in
  // capitals is not.
  if (parent != kUninstallKey && EqualsIgnoringCase(parent, kUninstallKey))
    findings_.Add(line, Severity::kWarning, "uninstall-key-case",
                  u"the uninstall entry's parent key is not written in capitals: the entry is "
                  u"kept under \"/NR\" and deleted in the record's own view, not the uninstall "
                  u"entry's");
}

// The subkeys of the record's key on this machine (in the record's view) that no delete-key
// record of the definition takes, or that the uninstaller would refuse, joined by ", ".
std::u16string RecordChecks::SubkeysKept(const PreparedRecord& record,
                                         const std::vector<std::u16string>& names) {
  // Opens the key with the read access of the view in force on the run, which CheckKeyDeletion may
  // have switched; a key that cannot be opened reports no kept subkeys.
  port::Registry& registry = run_.port.registry;
  const std::uint32_t access = run_.registry.CurrentRegView.readAccess;
  const auto opened = registry.RegOpenKeyExW(record.hive, record.keyPath, 0, access);
  if (!opened.ok()) return {};
  std::vector<std::u16string> children;
  // Enumeration stops at the first failing index, which is taken as the end of the subkeys.
  for (std::uint32_t index = 0;; ++index) {
    const auto child = registry.RegEnumKeyExW(opened.value, index);
    if (!child.ok()) break;
    children.push_back(child.value);
  }
  (void)registry.RegCloseKey(opened.value);
  const RegistryView view = run_.registry.CurrentRegView;
  std::u16string kept;
  for (const std::u16string& child : children) {
    // A child counts as deleted when some delete-key record, prepared the same way, names the same
    // hive and exactly the parent's names plus the upper-cased child, and passes MayDeleteKey.
    std::vector<std::u16string> childNames = names;
    childNames.push_back(UpperCase(child));
    bool deleted = false;
    for (const KeyInstruction& other : run_.definition.DeleteKeyInstructions) {
      const PreparedRecord candidate =
          PrepareRegistryRecord(run_, other.KeyPath, other.RegistryView);
      if (candidate.hive == record.hive && KeyNames(candidate.keyPath) == childNames &&
          MayDeleteKey(run_, candidate.hive, candidate.keyPath, other.KeyPath))
        deleted = true;
    }
    // The view in force on entry is put back before the next child, whatever preparing the other
    // records set.
    run_.registry.CurrentRegView = view;
    // Example: with children "A" and "B" and only "A" deleted, the result is "B"; with neither
    // deleted it is "A, B".
    if (!deleted) kept += (kept.empty() ? u"" : u", ") + child;
  }
  return kept;
}

void RecordChecks::CheckValueDeletion(const ValueDeletion& value, std::size_t line) {
  CheckHive(value.KeyPath, line);
  const PreparedRecord record = PrepareRegistryRecord(run_, value.KeyPath, value.RegistryView);
  // A link is an error that ends the check, so the foreign-value check runs only on a path without
  // one.
  if (CheckLink(record, line)) return;
  if (!MayDeleteValue(run_, record.hive, record.keyPath, value.ValueName, value.KeyPath))
    findings_.Add(line, Severity::kError, "registry-foreign-value",
                  u"deletes a value that names, or whose key names, a file or folder outside the "
                  u"program's own folders, that is another program's: the uninstaller refuses it");
}

void RecordChecks::CheckValueSetting(const ValueSetting& value, std::size_t line) {
  CheckHive(value.KeyPath, line);
  if (CheckLink(PrepareRegistryRecord(run_, value.KeyPath, value.RegistryView), line)) return;
  const bool dword = value.ValueType == u"DWORD";
  if (!dword && value.ValueType != u"STRING") {
    findings_.Add(line, Severity::kWarning, "value-type-ignored",
                  u"the type \"" + value.ValueType +
                      u"\" is neither STRING nor DWORD: the uninstaller passes the record over");
    return;
  }
  // Only DWORD data given without UsingText is tested for fitting in 32 bits.
  if (dword && Trim(value.UsingText).empty() && !DwordOf(value.ValueData))
    findings_.Add(line, Severity::kWarning, "value-never-set",
                  u"the DWORD data does not fit 32 bits: the uninstaller passes the record over");

  // With no condition parsed, the raw file line is read again (lines are 1-based, hence line - 1)
  // to see whether "<IF>" was written where the reader did not take it.
  if (value.IfCondition == kNoConditionMarker) {
    const KeyLine raw(map_.lines[line - 1]);
    if (raw.Has(u"<IF>"))
      findings_.Add(line, Severity::kWarning, "condition-ignored",
                    u"\"<IF>\" stands before \"<TO>\": the condition is ignored and the value is "
                    u"always set");
    return;
  }
  const std::u16string& condition = value.IfCondition;
  // This test comes before the DWORD test, so it applies to STRING settings too.
  if (Contains(UpperCase(condition), u"<TYPE>")) {
    findings_.Add(line, Severity::kWarning, "condition-never-matches",
                  u"the condition holds \"<TYPE>\" and what follows it: \"<TYPE>\" must come "
                  u"before \"<IF>\" (the type stays STRING)");
    return;
  }
  if (!dword) return;
  const std::u16string trimmed = Trim(condition);
  // A condition counts as numeric only when its first non-blank character is a sign, a dot or a
  // digit: " 12" passes, while "x12" is reported as taken as 0.
  if (trimmed.empty() || !Contains(u"+-.0123456789", trimmed.substr(0, 1)))
    findings_.Add(line, Severity::kWarning, "condition-not-a-number",
                  u"the DWORD condition has no leading number: it is taken as 0");
  else if (!ConditionNumberOf(condition))
    findings_.Add(line, Severity::kWarning, "condition-never-matches",
                  u"the DWORD condition is not a whole number that 32 bits hold: it never holds "
                  u"and the value is never set");
}

}  // namespace

// The located line arrays are indexed in step with the definition's lists, so each array needs at
// least as many entries as its list.
void CheckRegistryRecords(RunContext& run, const DefinitionFileMap& map,
                          const LocatedDefinition& located, Findings& findings) {
  RecordChecks checks(run, map, findings);
  const UninstallDefinition& d = located.definition;
  for (std::size_t i = 0; i < d.CreateKeyInstructions.size(); ++i)
    checks.CheckNames(d.CreateKeyInstructions[i].KeyPath, u"", located.createKeyAt[i]);
  for (std::size_t i = 0; i < d.SetValueInstructions.size(); ++i)
    checks.CheckNames(d.SetValueInstructions[i].KeyPath, d.SetValueInstructions[i].ValueName,
                      located.setValueAt[i]);
  for (std::size_t i = 0; i < d.DeleteValueInstructions.size(); ++i)
    checks.CheckNames(d.DeleteValueInstructions[i].KeyPath, d.DeleteValueInstructions[i].ValueName,
                      located.deleteValueAt[i]);
  for (std::size_t i = 0; i < d.DeleteKeyInstructions.size(); ++i)
    checks.CheckNames(d.DeleteKeyInstructions[i].KeyPath, u"", located.deleteKeyAt[i]);
  // Create-key records get only the name-length and hive checks.
  for (std::size_t i = 0; i < d.CreateKeyInstructions.size(); ++i)
    checks.CheckHive(d.CreateKeyInstructions[i].KeyPath, located.createKeyAt[i]);
  for (std::size_t i = 0; i < d.SetValueInstructions.size(); ++i)
    checks.CheckValueSetting(d.SetValueInstructions[i], located.setValueAt[i]);
  for (std::size_t i = 0; i < d.DeleteValueInstructions.size(); ++i)
    checks.CheckValueDeletion(d.DeleteValueInstructions[i], located.deleteValueAt[i]);
  // Key deletions come last, and each may leave the run's registry view switched to the uninstall
  // entries' view.
  for (std::size_t i = 0; i < d.DeleteKeyInstructions.size(); ++i)
    checks.CheckKeyDeletion(d.DeleteKeyInstructions[i], located.deleteKeyAt[i]);
}

}  // namespace qoz::checker
