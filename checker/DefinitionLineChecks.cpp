/*
 * Re-reads the definition lines the map kept, section by section, through the same parsers the
 * reader uses. From them it builds a LocatedDefinition: the parsed definition plus the file line
 * of each record and the first reason the reader would refuse the file. Along the way it warns
 * about markers and lines the reader passes over or misreads. LineChecks finds the sections in its
 * own copy of the reading when it is constructed. Run calls the section checks in a fixed order;
 * CheckMiscellaneous must come before CheckLinesOutsideSections, which skips the task-block lines
 * the former collects.
 */
#include "checker/DefinitionLineChecks.h"

#include <array>
#include <set>
#include <string_view>

#include "base/Text.h"
#include "definition/KeyLine.h"
#include "definition/MiscellaneousKeys.h"
#include "definition/ProgramInfoKeys.h"
#include "definition/ProgramLines.h"
#include "definition/RegistryLines.h"

namespace qoz::checker {
namespace {

// Pairs a section's marker texts with a pointer to its SectionMarkers member, so one loop handles
// all five sections.
struct SectionOf {
  std::u16string_view start;
  std::u16string_view end;
  SectionMarkers DefinitionSections::*markers;
};
// The files section is not listed; its open state comes from the map, and
// CheckLinesOutsideSections skips its markers separately.
constexpr std::array<SectionOf, 5> kSections = {{
    {u"<PROGRAMINFO>", u"</PROGRAMINFO>", &DefinitionSections::ProgramInfo},
    {u"<REGISTRY>", u"</REGISTRY>", &DefinitionSections::Registry},
    {u"<MISCELLANEOUS>", u"</MISCELLANEOUS>", &DefinitionSections::Miscellaneous},
    {u"<REMOVEPROGRAMFOLDERS>", u"</REMOVEPROGRAMFOLDERS>", &DefinitionSections::ProgramFolders},
    {u"<RUNPROGRAMS>", u"</RUNPROGRAMS>", &DefinitionSections::RunPrograms},
}};

// The keys the reader looks for in the program information section.
constexpr std::array<std::u16string_view, 12> kProgramInfoKeys = {u"NAME:",
                                                                  u"VERSION:",
                                                                  u"TYPE:",
                                                                  u"OLDREMOVEDSAMEFOLDER:",
                                                                  u"REMPROGFOLDER:",
                                                                  u"ADMINREQ:",
                                                                  u"ADMREQTHREAD:",
                                                                  u"USEDINSTALLMODE:",
                                                                  u"64BITMODE:",
                                                                  u"LOGGEDON_USER_ACCOUNT:",
                                                                  u"INSTALLED_UNDER_USER:",
                                                                  u"INSTALLEDPATH:"};

// The keys the reader looks for anywhere in a line of the miscellaneous section ("LANGUAGE:"
// counts only at the start of a line).
constexpr std::array<std::u16string_view, 16> kMiscellaneousKeys = {u"LANGUAGENAME:",
                                                                    u"LANGUAGEFORCE:",
                                                                    u"PATCHESINCLUDED:",
                                                                    u"AUTOKEEPEXTRAFILES:",
                                                                    u"UNINSTDIAG:",
                                                                    u"OVFOLDERNUM:",
                                                                    u"SFBFOLDERNUM:",
                                                                    u"ADDEDAUTORUNUNINSTALLTO:",
                                                                    u"UNINSTALLSHELLREFRESH:",
                                                                    u"DISPLAYVERSION:",
                                                                    u"PROCESSCLOSEMODE:",
                                                                    u"NOVIRTUALSTOREPROCESS:",
                                                                    u"OPENURLUNINSTALL:",
                                                                    u"MODIFYRIGHTS:",
                                                                    u"ACLCUSTOMLINE:",
                                                                    u"TASKSCHEDULERITEM:"};
// Kept apart from the list because it counts only at the start of a line.
constexpr std::u16string_view kLanguageKey = u"LANGUAGE:";

// The order is used as the index k: it matches the before and after size arrays, the lists in
// `located_`, and k == 2 marks "DELETEVALUE:", which needs only "<VALUE>".
constexpr std::array<std::u16string_view, 4> kRegistryKeywords = {u"DELETEKEY:", u"CREATEKEY:",
                                                                  u"DELETEVALUE:", u"SETKEYVALUE:"};

std::u16string Quoted(std::u16string_view text) { return u"\"" + std::u16string(text) + u"\""; }

// A decimal number through std::to_string, widened with FromUtf8.
std::u16string Number(std::size_t n) { return FromUtf8(std::to_string(n)); }

template <class Keys>
bool HasAnyKey(const KeyLine& line, const Keys& keys) {
  for (std::u16string_view key : keys)
    if (line.Has(key)) return true;
  return false;
}

class LineChecks {
 public:
  // The sections are located on a copy of the reading; the map itself is left unchanged.
  LineChecks(const DefinitionFileMap& map, Findings& findings)
      : map_(map), reading_(map.reading), findings_(findings) {
    reading_.Sections = LocateDefinitionSections(reading_.DefinitionLines);
  }

  LocatedDefinition Run();

 private:
  std::size_t FileLine(std::size_t n) const { return map_.FileLineOf(n); }
  void Refuse(std::size_t fileLine, std::string code, std::u16string message);

  void CheckMarkers();
  void CheckLinesOutsideSections();
  void CheckProgramInfo();
  void CheckRegistry();
  void CheckMiscellaneous();
  void CheckProgramsAndFolders();

  const DefinitionFileMap& map_;
  DefinitionReading reading_;  // the definition lines with their sections found
  Findings& findings_;
  // Gathers the rebuilt definition, the file lines of its records, and the first refusal.
  LocatedDefinition located_;
  std::set<std::size_t> taskBlockLines_;  // definition lines read as part of a task block
};

// The first call wins. `incomplete` therefore names the earliest cause in the order Run calls the
// checks, which need not be the earliest line. For example, a program-information number refusal
// stands over a full registry list found earlier in the file.
void LineChecks::Refuse(std::size_t fileLine, std::string code, std::u16string message) {
  if (!located_.incomplete.code.empty()) return;
  located_.incomplete = {fileLine, std::move(code), std::move(message)};
}

// A marker on several lines: the last counts. A section whose end marker is missing or stands
// before its start has no lines.
void LineChecks::CheckMarkers() {
  const std::size_t count = reading_.DefinitionLines.size();
  for (const SectionOf& section : kSections) {
    for (const std::u16string_view marker : {section.start, section.end}) {
      std::vector<std::size_t> at;
      for (std::size_t n = 1; n <= count; ++n)
        if (Contains(UpperCase(Trim(reading_.Line(n))), marker)) at.push_back(n);
      for (std::size_t i = 0; i + 1 < at.size(); ++i)
        findings_.Add(FileLine(at[i]), Severity::kWarning, "duplicate-marker",
                      Quoted(marker) + u" is also on line " + Number(FileLine(at.back())) +
                          u": the last one counts, this one is passed over");
    }
    // Three cases give an empty section: a start with no end, an end that stands before its start,
    // or an end with no start.
    const SectionMarkers& markers = reading_.Sections.*section.markers;
    if (markers.Start != 0 && markers.End == 0)
      findings_.Add(FileLine(markers.Start), Severity::kWarning, "section-unclosed",
                    u"no " + Quoted(section.end) + u" follows: the section is empty");
    else if (markers.Start != 0 && markers.End < markers.Start)
      findings_.Add(FileLine(markers.Start), Severity::kWarning, "section-unclosed",
                    Quoted(section.end) + u" stands before it, on line " +
                        Number(FileLine(markers.End)) + u": the section is empty");
    else if (markers.Start == 0 && markers.End != 0)
      findings_.Add(FileLine(markers.End), Severity::kWarning, "section-unopened",
                    u"no " + Quoted(section.start) + u" before it: the section is empty");
  }
  if (map_.unclosedFilesSectionAt != 0)
    findings_.Add(map_.unclosedFilesSectionAt, Severity::kWarning, "section-unclosed",
                  u"no \"</UNINSTALLFILES>\" follows: every later line is read as a file entry");
}

void LineChecks::CheckLinesOutsideSections() {
  const std::size_t count = reading_.DefinitionLines.size();
  for (std::size_t n = 1; n <= count; ++n) {
    const std::u16string upper = UpperCase(Trim(reading_.Line(n)));
    // Blank lines and lines inside a task block are skipped.
    if (upper.empty() || taskBlockLines_.contains(n)) continue;
    // Matching "UNINSTALLFILES>" covers both the opening and the closing files marker.
    if (Contains(upper, u"UNINSTALLFILES>")) continue;
    bool marker = false, inside = false;
    for (const SectionOf& section : kSections) {
      marker = marker || Contains(upper, section.start) || Contains(upper, section.end);
      const SectionMarkers& markers = reading_.Sections.*section.markers;
      // A section counts only when its end stands after its start, which matches the empty
      // sections CheckMarkers reports.
      inside = inside || (markers.HasStart() && markers.End > markers.Start &&
                          n >= markers.FirstLine() && n <= markers.LastLine());
    }
    if (!marker && !inside)
      findings_.Add(FileLine(n), Severity::kWarning, "outside-sections",
                    u"outside every section: the reader passes it over");
  }
}

void LineChecks::CheckProgramInfo() {
  const SectionMarkers& section = reading_.Sections.ProgramInfo;
  if (!section.HasStart()) return;
  for (std::size_t n = section.FirstLine(); n <= section.LastLine(); ++n) {
    const KeyLine line(reading_.Line(n));
    if (line.Trimmed().empty()) continue;
    // Every non-empty line is parsed before the key test, and there is no continue after a
    // refusal. So a line can both refuse the file and be warned as unknown.
    if (!ApplyProgramInfoLine(line, located_.definition))
      Refuse(FileLine(n), "number-out-of-range",
             u"a number outside -32768 to 32767: the reader refuses the file");
    if (!HasAnyKey(line, kProgramInfoKeys)) {
      findings_.Add(FileLine(n), Severity::kWarning, "unknown-line",
                    u"no key of the program information: the reader passes it over");
      continue;
    }
    // A value that reads "PATCH" only after trimming and upper-casing, but not when only
    // upper-cased, is warned. The warning comes from spaces around the word.
    if (const auto type = line.ValueOf(u"TYPE:"))
      if (UpperCase(Trim(*type)) == u"PATCH" && UpperCase(*type) != u"PATCH")
        findings_.Add(FileLine(n), Severity::kWarning, "type-not-patch",
                      u"taken as an application: \"PATCH\" counts only right after \"TYPE:\", "
                      u"with nothing around it");
  }
}

void LineChecks::CheckRegistry() {
  const SectionMarkers& section = reading_.Sections.Registry;
  if (!section.HasStart()) return;
  UninstallDefinition& d = located_.definition;
  for (std::size_t n = section.FirstLine(); n <= section.LastLine(); ++n) {
    const KeyLine line(reading_.Line(n));
    if (line.Trimmed().empty()) continue;
    if (!HasAnyKey(line, kRegistryKeywords)) {
      findings_.Add(FileLine(n), Severity::kWarning, "unknown-line",
                    u"no registry instruction: the reader passes it over");
      continue;
    }
    // List sizes taken before parsing, indexed like kRegistryKeywords.
    const std::array<std::size_t, 4> before = {
        d.DeleteKeyInstructions.size(), d.CreateKeyInstructions.size(),
        d.DeleteValueInstructions.size(), d.SetValueInstructions.size()};
    if (!ApplyRegistryLine(line, d)) {
      // The failure counts as a full list when the line holds a keyword whose list had already
      // reached kMaxRegistryInstructions; any other failure is taken as a number out of range.
      bool full = false;
      for (std::size_t k = 0; k < kRegistryKeywords.size(); ++k)
        full = full || (line.Has(kRegistryKeywords[k]) && before[k] >= kMaxRegistryInstructions);
      if (full)
        Refuse(FileLine(n), "list-full",
               u"more than 600 records of one registry instruction: the reader refuses the file");
      else
        Refuse(FileLine(n), "number-out-of-range",
               u"a \"<LINENUM>\" number outside -32768 to 32767: the reader refuses the file");
      // A refused line adds no file line, so the lists in `located_` stay parallel to the
      // instruction lists.
      continue;
    }
    const std::array<std::vector<std::size_t>*, 4> lineLists = {
        &located_.deleteKeyAt, &located_.createKeyAt, &located_.deleteValueAt,
        &located_.setValueAt};
    const std::array<std::size_t, 4> after = {
        d.DeleteKeyInstructions.size(), d.CreateKeyInstructions.size(),
        d.DeleteValueInstructions.size(), d.SetValueInstructions.size()};
    // Each list that grew gets this file line. A keyword present on a line that added nothing to
    // its list is reported as malformed.
    for (std::size_t k = 0; k < kRegistryKeywords.size(); ++k) {
      if (after[k] > before[k]) lineLists[k]->push_back(FileLine(n));
      if (line.Has(kRegistryKeywords[k]) && after[k] == before[k])
        findings_.Add(FileLine(n), Severity::kWarning, "malformed-line",
                      Quoted(kRegistryKeywords[k]) +
                          (k == 2 ? u" without \"<VALUE>\" after it"
                                  : u" without \"<VALUE>\" and then \"<TO>\" after it") +
                          u": the reader makes no record of it");
    }
  }
}

// Why the reader refuses a line of the miscellaneous section.
void LineChecks::CheckMiscellaneous() {
  const SectionMarkers& section = reading_.Sections.Miscellaneous;
  if (!section.HasStart()) return;
  UninstallDefinition& d = located_.definition;
  // The fraction ApplyMiscellaneousLine asks for is fixed at 0.0, so each check of the same file
  // gets the same value from it.
  const RandomFraction keepThePage = [] { return 0.0; };
  for (std::size_t n = section.FirstLine(); n <= section.LastLine(); ++n) {
    const KeyLine line(reading_.Line(n));
    if (line.Trimmed().empty()) continue;
    // A line passes on to the parser if it starts with "LANGUAGE:" or contains any other key. A
    // line holding "LANGUAGE:" only elsewhere gets its own warning.
    const bool languageAtStart = StartsWith(line.Upper(), kLanguageKey);
    if (!languageAtStart && !HasAnyKey(line, kMiscellaneousKeys)) {
      if (line.Has(kLanguageKey))
        findings_.Add(FileLine(n), Severity::kWarning, "key-not-at-start",
                      u"\"LANGUAGE:\" counts only at the start of its line: the reader passes "
                      u"it over");
      else
        findings_.Add(FileLine(n), Severity::kWarning, "unknown-line",
                      u"no key of the miscellaneous section: the reader passes it over");
      continue;
    }
    // Sizes taken before parsing tell a full list from another failure, and show when
    // "MODIFYRIGHTS:" added no record.
    const std::size_t rights = d.RightsChanges.size();
    const std::size_t acls = d.AclCommandLines.size();
    const std::size_t tasks = d.TaskItems.size();
    std::size_t taskClosing = 0;
    if (!ApplyMiscellaneousLine(reading_, n, d, keepThePage, taskClosing)) {
      const bool opensTask = line.Has(u"TASKSCHEDULERITEM:");
      // The order of the tests matters: an unclosed block is blamed only while the task list still
      // has room. Then come the three full lists, and any other failure is taken as a number out
      // of range.
      if (opensTask && tasks < kMaxTaskItems && taskClosing == 0)
        Refuse(FileLine(n), "task-block-unclosed",
               u"no \"/TASKSCHEDULERITEM\" line closes this task block: the reader refuses the "
               u"file");
      else if ((opensTask && tasks >= kMaxTaskItems) ||
               (line.Has(u"ACLCUSTOMLINE:") && acls >= kMaxAclCommandLines) ||
               (line.Has(u"MODIFYRIGHTS:") && rights >= kMaxRightsChanges))
        Refuse(FileLine(n), "list-full",
               u"more records than the list holds (50 rights changes, 80 ACL lines, 30 task "
               u"items): the reader refuses the file");
      else
        Refuse(FileLine(n), "number-out-of-range",
               u"a number outside -32768 to 32767: the reader refuses the file");
      continue;
    }
    // When several lines carry this key, the last one's file line is kept for the patch findings.
    if (line.Has(u"ADDEDAUTORUNUNINSTALLTO:")) located_.addedAutorunAt = FileLine(n);
    if (line.Has(u"MODIFYRIGHTS:") && d.RightsChanges.size() == rights)
      findings_.Add(FileLine(n), Severity::kWarning, "malformed-line",
                    u"\"MODIFYRIGHTS:\" without \"<TYPE>\" after it: the reader makes no record "
                    u"of it");
    if (taskClosing != 0) {
      for (std::size_t inBlock = n + 1; inBlock <= taskClosing; ++inBlock)
        taskBlockLines_.insert(inBlock);
      n = taskClosing;
    }
  }
}

void LineChecks::CheckProgramsAndFolders() {
  UninstallDefinition& d = located_.definition;
  const SectionMarkers& programs = reading_.Sections.RunPrograms;
  if (programs.HasStart()) {
    for (std::size_t n = programs.FirstLine(); n <= programs.LastLine(); ++n) {
      const KeyLine line(reading_.Line(n));
      if (line.Trimmed().empty()) continue;
      // The first line beyond the limit refuses the file, and the rest of the section is not read.
      if (d.RunProgramItems.size() >= kMaxRunProgramItems) {
        Refuse(FileLine(n), "list-full", u"a 101st program to run: the reader refuses the file");
        break;
      }
      d.RunProgramItems.push_back(ParseProgramLine(line));
    }
  }
  const SectionMarkers& folders = reading_.Sections.ProgramFolders;
  if (!folders.HasStart()) return;
  for (std::size_t n = folders.FirstLine(); n <= folders.LastLine(); ++n) {
    const KeyLine line(reading_.Line(n));
    if (line.Trimmed().empty()) continue;
    if (d.ProgramFoldersToRemove.size() >= kMaxProgramFolders) {
      Refuse(FileLine(n), "list-full", u"a 51st program folder: the reader refuses the file");
      break;
    }
    // Folders are stored trimmed, and programFolderAt stays parallel to ProgramFoldersToRemove.
    d.ProgramFoldersToRemove.push_back(line.Trimmed());
    located_.programFolderAt.push_back(FileLine(n));
  }
}

LocatedDefinition LineChecks::Run() {
  // File and "KEEP:" entries come from the map's files section, not from the sections checked
  // here.
  located_.definition.FileEntries = map_.entries.FileEntries;
  located_.definition.KeepEntries = map_.entries.KeepEntries;
  CheckMarkers();
  CheckProgramInfo();
  // Placed after CheckProgramInfo, so a program-information refusal outranks a missing file entry
  // under Refuse's first-wins rule.
  if (located_.definition.FileEntries.empty())
    Refuse(0, "no-file-entries",
           u"the files section holds no file entry: the reader refuses the file");
  CheckRegistry();
  CheckMiscellaneous();
  CheckProgramsAndFolders();
  // Runs last, because it needs the task-block lines CheckMiscellaneous collected.
  CheckLinesOutsideSections();
  return std::move(located_);
}

}  // namespace

LocatedDefinition CheckDefinitionLines(const DefinitionFileMap& map, Findings& findings) {
  return LineChecks(map, findings).Run();
}

}  // namespace qoz::checker
