// Positions of the keyword and of the tags are found in the upper-cased line; each tag counts
// at its first occurrence in the line. The parts are cut from the trimmed line, with their
// letter case kept.
#include "definition/RegistryLines.h"

#include <string_view>

#include "base/Text.h"
#include "definition/KeyValues.h"

namespace qoz {
namespace {

constexpr std::size_t npos = KeyLine::npos;

constexpr std::u16string_view kValueTag = u"<VALUE>";
constexpr std::u16string_view kToTag = u"<TO>";
constexpr std::u16string_view kTypeTag = u"<TYPE>";
constexpr std::u16string_view kIfTag = u"<IF>";
constexpr std::u16string_view kUsingTag = u"<USING>";
constexpr std::u16string_view kLineNumTag = u"<LINENUM>";

// Whether the tag was found at or after `position`.
bool After(std::size_t tag, std::size_t position) { return tag != npos && tag >= position; }

// Adds one record for the keyword's first occurrence, taking the rest of the line as the key path
// with its view prefix split off. A line without the keyword adds nothing and returns true; a full
// list returns false before adding.
bool AddKeyInstruction(const KeyLine& line, std::u16string_view keyword,
                       std::vector<KeyInstruction>& list) {
  const std::size_t at = line.Find(keyword);
  if (at == npos) return true;
  if (list.size() >= kMaxRegistryInstructions) return false;
  list.push_back(KeyPathWithView(Trim(line.Cut(at + keyword.size()))));
  return true;
}

// The key path lies between the keyword and "<VALUE>", and the value name is everything after
// "<VALUE>".
bool AddValueDeletion(const KeyLine& line, UninstallDefinition& d) {
  constexpr std::u16string_view keyword = u"DELETEVALUE:";
  const std::size_t at = line.Find(keyword);
  if (at == npos) return true;
  const std::size_t keyEnd = at + keyword.size();
  const std::size_t value = line.Find(kValueTag);
  if (!After(value, keyEnd)) return true;  // no "<VALUE>" after the keyword: no record
  if (d.DeleteValueInstructions.size() >= kMaxRegistryInstructions) return false;
  const KeyInstruction key = KeyPathWithView(Trim(line.Cut(keyEnd, value)));
  ValueDeletion record;
  record.KeyPath = key.KeyPath;
  record.RegistryView = key.RegistryView;
  record.ValueName = Trim(line.Cut(value + kValueTag.size()));
  d.DeleteValueInstructions.push_back(std::move(record));
  return true;
}

// For example, "SETKEYVALUE: HKCU\A <VALUE> N <TO> 5 <TYPE> dword" gives key HKCU\A, value name N,
// data 5 and type DWORD.
bool AddValueSetting(const KeyLine& line, UninstallDefinition& d) {
  constexpr std::u16string_view keyword = u"SETKEYVALUE:";
  const std::size_t at = line.Find(keyword);
  if (at == npos) return true;
  const std::size_t keyEnd = at + keyword.size();
  const std::size_t value = line.Find(kValueTag);
  const std::size_t to = line.Find(kToTag);
  // Without "<VALUE>" and "<TO>", in this order after the keyword, there is no record.
  if (!After(value, keyEnd) || !After(to, value + kValueTag.size())) return true;
  // The full-list check comes only after the line is known to make a record, so a malformed line
  // never refuses the definition.
  if (d.SetValueInstructions.size() >= kMaxRegistryInstructions) return false;

  const std::size_t type = line.Find(kTypeTag);
  const std::size_t condition = line.Find(kIfTag);
  const std::size_t usingFile = line.Find(kUsingTag);
  const std::size_t lineNum = line.Find(kLineNumTag);
  const std::size_t dataStart = to + kToTag.size();

  ValueSetting record;
  const KeyInstruction key = KeyPathWithView(Trim(line.Cut(keyEnd, value)));
  record.KeyPath = key.KeyPath;
  record.RegistryView = key.RegistryView;
  record.ValueName = Trim(line.Cut(value + kValueTag.size(), to));

  // Data ends at "<TYPE>" when that follows "<TO>", else at "<IF>", else at the line's end; with
  // neither tag, any "<USING>" part stays in the data.
  if (After(type, dataStart))
    record.ValueData = Trim(line.Cut(dataStart, type));
  else if (After(condition, dataStart))
    record.ValueData = Trim(line.Cut(dataStart, condition));
  else
    record.ValueData = Trim(line.Cut(dataStart));

  record.ValueType = u"STRING";
  // A "<TYPE>" that comes after "<IF>" leaves the type at STRING.
  if (type != npos) {
    const std::size_t typeStart = type + kTypeTag.size();
    // The type ends where the condition starts or, without a condition, where the file part
    // starts: "<TYPE>DWORD<USING>C:\n.txt" is a DWORD read from the file.
    if (condition == npos)
      record.ValueType = After(usingFile, typeStart)
                             ? UpperCase(Trim(line.Cut(typeStart, usingFile)))
                             : UpperCase(Trim(line.Cut(typeStart)));
    else if (condition > type)
      record.ValueType = UpperCase(Trim(line.Cut(typeStart, condition)));
  }

  // Only an "<IF>" after "<TO>" gives a condition; it runs to a later "<USING>" or to the line's
  // end, and may be empty, which differs from the marker.
  record.IfCondition = kNoConditionMarker;
  if (After(condition, dataStart)) {
    const std::size_t conditionStart = condition + kIfTag.size();
    record.IfCondition = After(usingFile, conditionStart)
                             ? Trim(line.Cut(conditionStart, usingFile))
                             : Trim(line.Cut(conditionStart));
  }

  // Without "<USING>" the text stays empty and the line number stays 0; with it but no later
  // "<LINENUM>", the number is 1. An out-of-range "<LINENUM>" number refuses the definition.
  if (usingFile != npos) {
    const std::size_t usingStart = usingFile + kUsingTag.size();
    if (After(lineNum, usingStart)) {
      record.UsingText = Trim(line.Cut(usingStart, lineNum));
      if (!SetSmallInteger(line.Cut(lineNum + kLineNumTag.size()), record.UsingLineNumber))
        return false;
    } else {
      record.UsingText = Trim(line.Cut(usingStart));
      record.UsingLineNumber = 1;
    }
  }
  d.SetValueInstructions.push_back(std::move(record));
  return true;
}

}  // namespace

// Each prefix is removed at most once, 64 before 32, so "[64bit][32BIT]X" ends with view 32 and
// path X; the prefixes are matched in any letter case.
KeyInstruction KeyPathWithView(std::u16string keyPath) {
  KeyInstruction key;
  keyPath = Trim(keyPath);
  if (StartsWith(UpperCase(keyPath), u"[64BIT]")) {
    key.RegistryView = kRegistryView64;
    // The seven characters of the prefix are dropped from the original text, so the rest keeps its
    // letter case.
    keyPath = Trim(std::u16string_view(keyPath).substr(7));
  }
  if (StartsWith(UpperCase(keyPath), u"[32BIT]")) {
    key.RegistryView = kRegistryView32;
    keyPath = Trim(std::u16string_view(keyPath).substr(7));
  }
  key.KeyPath = std::move(keyPath);
  return key;
}

// The four kinds are tried in this order, so one line can add several records; && stops at the
// first false, so a full list leaves later kinds unread.
bool ApplyRegistryLine(const KeyLine& line, UninstallDefinition& d) {
  return AddKeyInstruction(line, u"DELETEKEY:", d.DeleteKeyInstructions) &&
         AddKeyInstruction(line, u"CREATEKEY:", d.CreateKeyInstructions) &&
         AddValueDeletion(line, d) && AddValueSetting(line, d);
}

}  // namespace qoz
