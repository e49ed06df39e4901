/*
 * Applies the miscellaneous section to the UninstallDefinition. ParseMiscellaneousSection walks
 * the section's lines and hands each to ApplyMiscellaneousLine. That function tests every key on
 * the line in turn, so one line can set several fields. A task-scheduler key consumes the lines up
 * to its closing line, and the walk resumes after it. Any false return refuses the whole
 * definition: a small integer out of range, a list at its limit, or a task block without a closing
 * line.
 */
#include "definition/MiscellaneousKeys.h"

#include <array>
#include <string_view>

#include "base/LeadingNumber.h"
#include "base/Text.h"
#include "definition/KeyValues.h"

namespace qoz {
namespace {

constexpr std::size_t npos = KeyLine::npos;

// "OPENURLUNINSTALL:": the page, or with "<RANDOM>" n after it, the page kept with a chance of
// 1 in n (drawn once, here).
void SetOpenUrl(const KeyLine& line, std::size_t keyEnd, UninstallDefinition& d,
                const RandomFraction& random) {
  constexpr std::u16string_view kRandom = u"<RANDOM>";
  // The search starts after the key, so a "<RANDOM>" before the key is ignored.
  const std::size_t tag = line.Find(kRandom, keyEnd);
  if (tag == npos) {
    d.OpenUrlOnUninstall = line.Cut(keyEnd);
    return;
  }
  d.OpenUrlOnUninstall = line.Cut(keyEnd, tag);
  // When the number is 0 or less, or missing, the page is kept without a draw.
  const double n = LeadingNumber(line.Cut(tag + kRandom.size()));
  if (n > 0.0) {
    // r = integer part of n times the fraction, plus 1; only r = 1 keeps the page.
    const bool drawnOne = n * random() < 1.0;
    if (!drawnOne) d.OpenUrlOnUninstall.clear();
  }
}

// "MODIFYRIGHTS:" account "<TYPE>" operation "<RIGHT>" right.
bool AddRightsChange(const KeyLine& line, std::size_t keyEnd, UninstallDefinition& d) {
  constexpr std::u16string_view kType = u"<TYPE>";
  constexpr std::u16string_view kRight = u"<RIGHT>";
  const std::size_t type = line.Find(kType, keyEnd);
  // A line without "<TYPE>" is ignored but still succeeds. It is checked before the limit, so it
  // never counts toward it.
  if (type == npos) return true;
  if (d.RightsChanges.size() >= kMaxRightsChanges) return false;
  RightsChange record;
  record.RightsAccount = Trim(line.Cut(keyEnd, type));
  const std::size_t operationStart = type + kType.size();
  const std::size_t right = line.Find(kRight, operationStart);
  // Without "<RIGHT>", the record is still added, with its default operation and an empty right
  // name.
  if (right != npos) {
    const std::u16string operation = UpperCase(Trim(line.Cut(operationStart, right)));
    if (Contains(operation, u"ADD")) record.RightsAdd = true;
    // Both tests run in order, so an operation containing both "ADD" and "REM" ends up as a
    // removal.
    if (Contains(operation, u"REM")) record.RightsAdd = false;
    record.RightName = Trim(line.Cut(right + kRight.size()));
  }
  d.RightsChanges.push_back(std::move(record));
  return true;
}

// "ACLCUSTOMLINE:" arguments, optionally followed by "<IMP>".
bool AddAclLine(const KeyLine& line, std::size_t keyEnd, UninstallDefinition& d) {
  // The limit is checked first, so a full list refuses even a well-formed line.
  if (d.AclCommandLines.size() >= kMaxAclCommandLines) return false;
  AclCommandLine record;
  // Only the text before "<IMP>" becomes the arguments, untrimmed; anything after the tag is
  // dropped.
  const std::size_t important = line.Find(u"<IMP>", keyEnd);
  if (important != npos) {
    record.AclArguments = line.Cut(keyEnd, important);
    record.AclImportant = true;
    d.HasImportantAclLine = true;
  } else {
    record.AclArguments = line.Cut(keyEnd);
  }
  d.AclCommandLines.push_back(std::move(record));
  return true;
}

// A task block from its opening line `opening` (a definition line number): its lines up to the
// next line containing "/TASKSCHEDULERITEM". The closing line's number, or 0 when there is none.
std::size_t AddTaskItem(const DefinitionReading& reading, std::size_t opening,
                        const KeyLine& openingLine, std::size_t keyEnd, UninstallDefinition& d) {
  std::size_t closing = 0;
  // The search runs to the end of all definition lines, not just to the section end, and stops at
  // the first match.
  for (std::size_t n = opening + 1; n <= reading.DefinitionLines.size() && closing == 0; ++n)
    if (Contains(UpperCase(Trim(reading.Line(n))), u"/TASKSCHEDULERITEM")) closing = n;
  if (closing == 0) return 0;

  TaskItem item;
  item.TaskItemKind = openingLine.Cut(keyEnd);
  for (std::size_t n = opening + 1; n < closing; ++n) {
    const KeyLine line(reading.Line(n));
    // CR LF goes before every inner line, so lines "A" and "B" give "\r\nA\r\nB".
    item.TaskItemText += u"\r\n";
    item.TaskItemText += line.Trimmed();
    const std::u16string_view upper = line.Upper();
    // The value is read from the upper-cased text after the key, so the tests below match letters
    // in upper case.
    if (const std::size_t end = line.FindEnd(u"APPLIESTO:"); end != npos)
      ApplyTaskAppliesTo(upper.substr(end), item.TaskAppliesTo);
    if (const std::size_t end = line.FindEnd(u"NADOWHERE:"); end != npos)
      ApplyTaskNonAdminWhere(upper.substr(end), item.TaskNonAdminWhere);
  }
  d.TaskItems.push_back(std::move(item));
  return closing;
}

}  // namespace

void ApplyTaskAppliesTo(std::u16string_view value, std::int16_t& appliesTo) {
  // The tests run in order and the later ones win. "NONADMIN" contains "ADMIN" but stays
  // non-administrators because of the guard. The guard also sees the incoming value: if an earlier
  // line chose non-administrators, a later "ADMIN" leaves it unchanged. Any "1" wins last, so "10"
  // gives administrators.
  if (Contains(value, u"ALL")) appliesTo = kTaskForAllUsers;
  if (Contains(value, u"0")) appliesTo = kTaskForAllUsers;
  if (Contains(value, u"NONADMIN")) appliesTo = kTaskForNonAdministrators;
  if (Contains(value, u"NON-ADMIN")) appliesTo = kTaskForNonAdministrators;
  if (Contains(value, u"2")) appliesTo = kTaskForNonAdministrators;
  if (Contains(value, u"ADMIN") && appliesTo != kTaskForNonAdministrators)
    appliesTo = kTaskForAdministrators;
  if (Contains(value, u"1")) appliesTo = kTaskForAdministrators;
}

void ApplyTaskNonAdminWhere(std::u16string_view value, std::int16_t& nonAdminWhere) {
  if (Contains(value, u"NONADMIN") || Contains(value, u"NON-ADMIN") || Contains(value, u"2"))
    nonAdminWhere = 2;
  // "ADMIN" counts only at the start, so "NONADMIN" is not read as it. A value matching nothing
  // leaves the field unchanged.
  if (StartsWith(value, u"ADMIN")) nonAdminWhere = 1;
  if (Contains(value, u"1")) nonAdminWhere = 1;
}

std::u16string LanguageNameOfNumber(std::int16_t number) {
  constexpr std::array<std::u16string_view, 12> kNames = {u"ENGLISH",
                                                          u"FRENCH",
                                                          u"SPANISH",
                                                          u"GERMAN",
                                                          u"ITALIAN",
                                                          u"DUTCH",
                                                          u"PORTUGUESE",
                                                          u"JAPANESE",
                                                          u"KOREAN",
                                                          u"CHINESE (TRADITIONAL)",
                                                          u"CHINESE (SIMPLIFIED)",
                                                          u"RUSSIAN"};
  // Only multiples of 100 from 100 to 1200 have names: 300 is index 2, "SPANISH"; 150 or 1300
  // gives empty.
  if (number < 100 || number > 1200 || number % 100 != 0) return {};
  return std::u16string(kNames[static_cast<std::size_t>(number / 100 - 1)]);
}

bool ApplyMiscellaneousLine(const DefinitionReading& reading, std::size_t n, UninstallDefinition& d,
                            const RandomFraction& random, std::size_t& taskClosing) {
  const KeyLine line(reading.Line(n));
  constexpr std::u16string_view kLanguage = u"LANGUAGE:";  // must begin the line
  // The value is cut at the key's length from the trimmed line; an out-of-range number refuses the
  // definition.
  if (StartsWith(line.Upper(), kLanguage))
    if (!SetSmallInteger(line.Cut(kLanguage.size()), d.LanguageNumber)) return false;
  // Each value runs to the line's end, so a line holding several keys passes the later keys' text
  // along with each earlier value.
  if (auto v = line.ValueOf(u"LANGUAGENAME:")) d.LanguageName = *v;
  if (auto v = line.ValueOf(u"LANGUAGEFORCE:")) d.LanguageForce = *v;
  if (auto v = line.ValueOf(u"PATCHESINCLUDED:")) d.PatchesIncluded = *v;
  if (auto v = line.ValueOf(u"AUTOKEEPEXTRAFILES:"))
    if (!SetSmallInteger(*v, d.AutoKeepExtraFiles)) return false;
  if (auto v = line.ValueOf(u"UNINSTDIAG:")) d.UninstallDiagFlags = *v;
  if (auto v = line.ValueOf(u"OVFOLDERNUM:"))
    if (!SetSmallInteger(*v, d.OverwriteBackupFolderNumber)) return false;
  if (auto v = line.ValueOf(u"SFBFOLDERNUM:"))
    if (!SetSmallInteger(*v, d.SystemBackupFolderNumber)) return false;
  if (auto v = line.ValueOf(u"ADDEDAUTORUNUNINSTALLTO:")) d.AddedAutorunUninstallTo = *v;
  if (auto v = line.ValueOf(u"UNINSTALLSHELLREFRESH:"))
    if (!SetSmallInteger(*v, d.ShellRefreshMode)) return false;
  if (auto v = line.ValueOf(u"DISPLAYVERSION:"))
    if (!SetSmallInteger(*v, d.DisplayVersionMode)) return false;
  if (auto v = line.ValueOf(u"PROCESSCLOSEMODE:"))
    if (!SetSmallInteger(*v, d.ProcessCloseMode)) return false;
  if (auto v = line.ValueOf(u"NOVIRTUALSTOREPROCESS:")) d.NoVirtualStoreProcess = FlagValue(*v);

  if (const std::size_t end = line.FindEnd(u"OPENURLUNINSTALL:"); end != npos)
    SetOpenUrl(line, end, d, random);
  if (const std::size_t end = line.FindEnd(u"MODIFYRIGHTS:"); end != npos)
    if (!AddRightsChange(line, end, d)) return false;
  if (const std::size_t end = line.FindEnd(u"ACLCUSTOMLINE:"); end != npos)
    if (!AddAclLine(line, end, d)) return false;
  if (const std::size_t end = line.FindEnd(u"TASKSCHEDULERITEM:"); end != npos) {
    // The limit is checked before the block is read, so a full list refuses at its opening line.
    if (d.TaskItems.size() >= kMaxTaskItems) return false;
    taskClosing = AddTaskItem(reading, n, line, end, d);
    if (taskClosing == 0) return false;  // a block without its closing line
  }
  return true;
}

bool ParseMiscellaneousSection(const DefinitionReading& reading, UninstallDefinition& d,
                               const RandomFraction& random) {
  const SectionMarkers& section = reading.Sections.Miscellaneous;
  // No section means nothing to apply. A missing end marker makes LastLine return Start, so the
  // loop does not run.
  if (!section.HasStart()) return true;
  const std::size_t last = section.LastLine();
  for (std::size_t n = section.FirstLine(); n <= last; ++n) {
    std::size_t taskClosing = 0;
    if (!ApplyMiscellaneousLine(reading, n, d, random, taskClosing)) return false;
    // Setting n to the closing line lets ++n resume after it. A closing line beyond the section
    // end ends the walk.
    if (taskClosing != 0) n = taskClosing;  // reading resumes after the closing line
  }
  return true;
}

}  // namespace qoz
