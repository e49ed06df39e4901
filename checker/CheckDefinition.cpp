/*
 * Checks a definition file by running the uninstaller's own reader through a CheckerPort, then
 * re-reading the same file line by line to say where and why. PrepareRun must come first, because
 * MapDefinitionFile and the reader both open the file named by run.question.UninstallSettingsFile.
 * The reader's verdict picks the path. An unreadable file gets only its reason. Any other verdict
 * goes through the line checks, which rebuild the definition with the file line of each record.
 * That definition then feeds the folder lookup and the file-entry, backup-index, registry and
 * patch checks. ProgramNameOf shares the preparation and the reader but maps no lines.
 */
#include "checker/CheckDefinition.h"

#include "base/Text.h"
#include "checker/BackupIndexChecks.h"
#include "checker/CheckerPort.h"
#include "checker/DefinitionFileMap.h"
#include "checker/DefinitionLineChecks.h"
#include "checker/FileEntryChecks.h"
#include "checker/RegistryChecks.h"
#include "core/RunContext.h"
#include "core/SystemFolders.h"
#include "core/WindowsVersion.h"
#include "files/FileOperations.h"
#include "files/InstallationTime.h"
#include "registry/RegistryLayer.h"
#include "steps/InstalledFiles.h"
#include "steps/MainRunList.h"
#include "uninstall/DefinitionReader.h"
#include "uninstall/ProgramFilesFolder.h"

namespace qoz::checker {
namespace {

// How far the reader went: the stage that refused the file, or accepted.
enum class ReaderVerdict { kAccepted, kUnreadable, kSectionsMissing, kIncomplete };

// The run as the confirmation dialog's load step prepares it before reading the definition.
void PrepareRun(RunContext& run, const std::u16string& path) {
  IdentifyWindows(run.port.system, run.windows);
  run.files.LongPathMode = true;
  FindSystemFolders(run);
  run.question.AutoUninstallMode = kFlagTrue;
  run.question.UninstallSettingsFile = path;
  SetRegView32(run.registry);
}

// The uninstaller's reader; a refusal ends the run, which the checker's port turns into
// ReaderEnded.
ReaderVerdict RunReader(RunContext& run) {
  // The stage moves forward just before each step, so when the port turns the reader's exit into
  // ReaderEnded, the caught value names the step that was running. For example, an end inside
  // FindDefinitionSections returns kSectionsMissing.
  ReaderVerdict stage = ReaderVerdict::kUnreadable;
  try {
    ReadDefinitionFile(run);
    stage = ReaderVerdict::kSectionsMissing;
    FindDefinitionSections(run);
    stage = ReaderVerdict::kIncomplete;
    ParseDefinition(run);
    FreeDefinitionLines(run);
  } catch (const ReaderEnded&) {
    return stage;
  }
  return ReaderVerdict::kAccepted;
}

// The reader clears the file's attributes; the checker puts them back.
ReaderVerdict RunReaderKeepingAttributes(RunContext& run, const std::u16string& path) {
  // Attributes are read before the reader runs and restored only when that read succeeded; the
  // result of restoring them is dropped.
  const auto attributes = run.port.files.GetFileAttributesW(path);
  const ReaderVerdict verdict = RunReader(run);
  if (attributes.ok()) (void)run.port.files.SetFileAttributesW(path, attributes.value);
  return verdict;
}

// Picks one reason, in this order: the file could not be opened or read, a file-entry limit was
// passed, the line limit was passed, or else a generic refusal. It relies on the map, not on the
// reader.
void AddUnreadable(const DefinitionFileMap& map, Findings& findings) {
  if (!map.readable)
    findings.Add(0, Severity::kError, "unreadable",
                 u"the file is missing or cannot be read: the uninstaller refuses it");
  else if (map.overflowLine != 0 && map.overflowIsEntry)
    findings.Add(map.overflowLine, Severity::kError, "too-many-file-entries",
                 u"the 61501st file entry: the uninstaller refuses a file with more than 61500");
  else if (map.overflowLine != 0)
    findings.Add(map.overflowLine, Severity::kError, "too-many-lines",
                 u"the 2501st line outside the files section: the uninstaller refuses a file "
                 u"with more than 2500");
  else
    findings.Add(0, Severity::kError, "unreadable",
                 u"the uninstaller cannot read the file and refuses it");
}

void AddRefusal(ReaderVerdict verdict, const LocatedDefinition& located, Findings& findings) {
  if (verdict == ReaderVerdict::kSectionsMissing) {
    findings.Add(0, Severity::kError, "sections-missing",
                 u"no \"<PROGRAMINFO>\" or no \"</PROGRAMINFO>\" line: the uninstaller refuses "
                 u"the file");
    return;
  }
  if (verdict != ReaderVerdict::kIncomplete) return;
  const IncompleteCause& cause = located.incomplete;
  if (cause.code.empty())
    findings.Add(0, Severity::kError, "definition-incomplete",
                 u"the uninstaller refuses the file as incomplete");
  else
    findings.Add(cause.line, Severity::kError, cause.code, cause.message);
}

// A patch names the main program's definition, which its uninstall reads and rewrites: a file on
// this machine that is no definition file is flagged on the line that names it.
void AddPatchFindings(RunContext& run, const LocatedDefinition& located, Findings& findings) {
  // An empty value after trimming means the file is no patch, and nothing is added.
  const std::u16string mainDefinition = Trim(run.definition.AddedAutorunUninstallTo);
  if (mainDefinition.empty()) return;
  findings.Add(0, Severity::kNote, "patch-order",
               u"a patch of the program whose definition is " + mainDefinition +
                   u": an interactive uninstall is refused unless this patch is the newest one "
                   u"there");
  // When the named file is not on this machine, only the note stands.
  if (!FileExists(run, mainDefinition)) return;
  const MainDefinitionFound found = InspectMainDefinition(run, mainDefinition);
  if (!found.definition)
    findings.Add(located.addedAutorunAt, Severity::kError, "autorun-not-a-definition",
                 u"names a file that is not a definition file (it does not read as text with a "
                 u"program information section): the uninstaller never rewrites it, and an "
                 u"interactive uninstall is refused");
  else if (found.ownRunLines == 0)
    findings.Add(located.addedAutorunAt, Severity::kWarning, "autorun-line-missing",
                 u"the main definition's run list holds no line that runs this patch's "
                 u"uninstall: the uninstaller leaves the file as it is, and an interactive "
                 u"uninstall is refused");
}

}  // namespace

std::vector<Finding> CheckDefinition(Port& machine, const std::u16string& path) {
  CheckerPort checkerPort(machine);
  RunContext run(checkerPort.port());
  PrepareRun(run, path);
  const DefinitionFileMap map = MapDefinitionFile(run);
  // The findings are built over the file's lines as the map read them.
  Findings findings(map.lines);
  const ReaderVerdict verdict = RunReaderKeepingAttributes(run, path);
  // With no lines read by the reader, the line checks would have nothing to place, so only the
  // reason is returned.
  if (verdict == ReaderVerdict::kUnreadable) {
    AddUnreadable(map, findings);
    return findings.Sorted();
  }

  // The line checks also run when the reader refused the file at the sections or completeness
  // stage, so line warnings appear beside the refusal.
  const LocatedDefinition located = CheckDefinitionLines(map, findings);
  AddRefusal(verdict, located, findings);

  // The program's folders as the uninstall sequence finds them.
  run.definition = located.definition;
  SetUninstallEntryRegView(run.registry, run.definition.Bitness64Mode);
  FindProgramFilesFolder(run);
  // The program's current folder is the file's folder. For example, "C:\Program
  // Files\App\qozun.dat" gives "C:\Program Files\App", and a path with no backslash gives an empty
  // folder.
  const std::size_t slash = path.rfind(u'\\');
  run.question.ActualCurDir = slash == std::u16string::npos ? u"" : path.substr(0, slash);
  FindSetupCreatedFolders(run);

  FindInstallationFinished(run);
  CheckFileEntries(run, map, located, findings);
  CheckBackupIndexes(run, findings);
  CheckRegistryRecords(run, map, located, findings);
  AddPatchFindings(run, located, findings);
  return findings.Sorted();
}

std::u16string ProgramNameOf(Port& machine, const std::u16string& path) {
  CheckerPort checkerPort(machine);
  RunContext run(checkerPort.port());
  PrepareRun(run, path);
  // Any refusal gives an empty name, even when the reader had already parsed "NAME:".
  if (RunReaderKeepingAttributes(run, path) != ReaderVerdict::kAccepted) return {};
  return Trim(run.definition.ProgramName);
}

}  // namespace qoz::checker
