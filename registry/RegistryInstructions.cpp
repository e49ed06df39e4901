#include "registry/RegistryInstructions.h"

#include <array>
#include <cmath>
#include <optional>
#include <string_view>

#include "base/LeadingNumber.h"
#include "base/Text.h"
#include "core/RunContext.h"
#include "files/TextFiles.h"
#include "registry/KeyDeletionGuard.h"
#include "registry/RegistryLayer.h"

namespace qoz {
namespace {

// The parent of every program's entry in the list of installed programs, as the installer
// writes it. A key directly below it is deleted even under "/NR", in the uninstall entry's view.
constexpr std::u16string_view kUninstallKey =
    u"SOFTWARE\\MICROSOFT\\WINDOWS\\CURRENTVERSION\\UNINSTALL";

struct HiveName {
  std::u16string_view name;
  port::RegKey hive;
};
constexpr std::array<HiveName, 4> kHiveNames = {{
    {u"HKEY_LOCAL_MACHINE", port::kHkeyLocalMachine},
    {u"HKEY_CURRENT_USER", port::kHkeyCurrentUser},
    {u"HKEY_CLASSES_ROOT", port::kHkeyClassesRoot},
    {u"HKEY_USERS", port::kHkeyUsers},
}};

std::u16string DecimalText(std::int32_t number) { return FromUtf8(std::to_string(number)); }

// Whether the current data satisfies the record's condition.
bool ConditionHolds(const RegReadValue& current, int kind, const std::u16string& conditionText,
                    std::optional<std::int32_t> conditionNumber) {
  const std::u16string currentText =
      std::holds_alternative<std::int32_t>(current) ? DecimalText(std::get<std::int32_t>(current))
      : std::holds_alternative<std::u16string>(current) ? std::get<std::u16string>(current)
                                                        : std::u16string();
  if (kind == kRegKindText) return Contains(currentText, conditionText);
  if (!conditionNumber) return false;
  if (std::holds_alternative<std::int32_t>(current) &&
      std::get<std::int32_t>(current) == *conditionNumber)
    return true;
  return Contains(currentText, DecimalText(*conditionNumber));
}

// The line of a "<USING>" file that stands for a value's data, trimmed: line `lineNumber`
// (counting from 1), or the last line of a shorter file; empty for an empty file or one that
// cannot be opened. A line number of 0 or less (also an empty or non-numeric "<LINENUM>")
// names no line, so the reading goes to the last line, never stopping at the first. A read
// error ends the reading with what was read.
std::u16string UsingLine(RunContext& run, const std::u16string& path, int lineNumber) {
  const int number = FreeFileNumber(run);
  if (number == 0) return {};
  std::u16string line;
  try {
    OpenForInput(run, path, number);
    for (int count = 1;; ++count) {
      LineRead read = ReadLine(run, number);
      line = std::move(read.text);
      if ((lineNumber > 0 && count >= lineNumber) || !read.moreFollows) break;
    }
  } catch (const FileError&) {
  }
  CloseFile(run, number);
  return Trim(line);
}

// Whether the record's key path meets a registry link: the record then acts on nothing, and the
// journal names the link. Checked before anything is read through the path.
bool MeetsRegistryLink(RunContext& run, const PreparedRecord& record) {
  const std::u16string link = RegistryLinkOnPath(run, record.hive, record.keyPath);
  if (link.empty()) return false;
  NoteRegistryLink(run, record.hive, link, record.keyPath);
  return true;
}

// Whether a key path names nothing below the hive.
bool NamesNoKey(const std::u16string& keyPath) {
  return keyPath.find_first_not_of(u'\\') == std::u16string::npos;
}

}  // namespace

std::optional<std::int32_t> DwordOf(std::u16string_view text) {
  const double number = std::nearbyint(LeadingNumber(text));
  if (!(number >= -2147483648.0 && number <= 4294967295.0)) return std::nullopt;
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::int64_t>(number)));
}

std::optional<std::int32_t> ConditionNumberOf(std::u16string_view text) {
  const double number = LeadingNumber(text);
  if (number != std::trunc(number)) return std::nullopt;
  return DwordOf(text);
}

PreparedRecord PrepareRegistryRecord(RunContext& run, const std::u16string& keyPath,
                                     std::int16_t registryView) {
  if (registryView == 64)
    SetRegView64(run.registry);
  else if (registryView == 32)
    SetRegView32(run.registry);
  else
    SetDefaultRegView(run.registry, run.definition.Bitness64Mode);

  PreparedRecord record;
  record.keyPath = keyPath;
  for (const HiveName& hive : kHiveNames) {
    const auto at = UpperCase(record.keyPath).find(hive.name);
    if (at == std::u16string::npos) continue;
    record.hive = hive.hive;
    const std::size_t rest = at + hive.name.size() + 1;
    record.keyPath = rest < record.keyPath.size() ? record.keyPath.substr(rest) : u"";
    if (hive.hive == port::kHkeyClassesRoot) run.registry.ClassesRootChanged = true;
  }
  return record;
}

void ProcessCreateKeys(RunContext& run) {
  for (const auto& instruction : run.definition.CreateKeyInstructions) {
    const PreparedRecord record =
        PrepareRegistryRecord(run, instruction.KeyPath, instruction.RegistryView);
    CreateRegKey(run, record.hive, record.keyPath);
  }
}

void ProcessSetKeyValues(RunContext& run) {
  for (const auto& instruction : run.definition.SetValueInstructions) {
    const PreparedRecord record =
        PrepareRegistryRecord(run, instruction.KeyPath, instruction.RegistryView);
    int kind = 0;
    std::variant<std::u16string, std::int32_t> data;
    std::optional<std::int32_t> conditionNumber;
    const bool fromFile = !Trim(instruction.UsingText).empty();
    const std::u16string valueData =
        fromFile ? UsingLine(run, instruction.UsingText, instruction.UsingLineNumber)
                 : instruction.ValueData;
    if (instruction.ValueType == u"STRING") {
      kind = kRegKindText;
      data = valueData;
    } else if (instruction.ValueType == u"DWORD") {
      kind = kRegKindNumber;
      const auto number = DwordOf(valueData);
      if (!number) continue;
      data = *number;
      conditionNumber = ConditionNumberOf(instruction.IfCondition);
    } else {
      continue;
    }

    if (MeetsRegistryLink(run, record)) continue;
    if (instruction.IfCondition == kNoConditionMarker) {
      (void)SetRegValueUnlinked(run, record.hive, record.keyPath, instruction.ValueName, data,
                                kind);
      continue;
    }
    run.registry.LastRegReadStatus = -1;
    ReadRegValue(run, record.hive, record.keyPath, instruction.ValueName);
    if (run.registry.LastRegReadStatus != 0) continue;
    if (ConditionHolds(run.registry.LastRegReadValue, kind, instruction.IfCondition,
                       conditionNumber))
      (void)SetRegValueUnlinked(run, record.hive, record.keyPath, instruction.ValueName, data,
                                kind);
  }
}

void ProcessDeleteValues(RunContext& run) {
  for (const auto& instruction : run.definition.DeleteValueInstructions) {
    const PreparedRecord record =
        PrepareRegistryRecord(run, instruction.KeyPath, instruction.RegistryView);
    if (MeetsRegistryLink(run, record)) continue;
    if (MayDeleteValue(run, record.hive, record.keyPath, instruction.ValueName,
                       instruction.KeyPath + u"<VALUE>" + instruction.ValueName))
      (void)DeleteRegValueUnlinked(run, record.hive, record.keyPath, instruction.ValueName);
  }
}

void ProcessDeleteKeys(RunContext& run) {
  const auto& instructions = run.definition.DeleteKeyInstructions;
  const int bitness64Mode = run.definition.Bitness64Mode;
  for (auto it = instructions.rbegin(); it != instructions.rend(); ++it) {
    const PreparedRecord record = PrepareRegistryRecord(run, it->KeyPath, it->RegistryView);
    // A record that names only a hive deletes nothing: never a hive's root.
    if (NamesNoKey(record.keyPath)) continue;
    const auto separator = record.keyPath.rfind(u'\\');
    const std::u16string parent =
        separator == std::u16string::npos ? u"" : record.keyPath.substr(0, separator);
    const std::u16string name =
        separator == std::u16string::npos ? record.keyPath : record.keyPath.substr(separator + 1);

    if (parent == kUninstallKey) {
      SetUninstallEntryRegView(run.registry, bitness64Mode);
      if (!MeetsRegistryLink(run, record) &&
          MayDeleteKey(run, record.hive, record.keyPath, it->KeyPath))
        (void)DeleteRegSubkeyUnlinked(run, record.hive, parent, name);
      SetDefaultRegView(run.registry, bitness64Mode);
    } else if (run.question.NOREGISTRYPROCESS == kFlagFalse && !MeetsRegistryLink(run, record) &&
               MayDeleteKey(run, record.hive, record.keyPath, it->KeyPath)) {
      (void)DeleteRegSubkeyUnlinked(run, record.hive, parent, name);
    }
  }
}

}  // namespace qoz
