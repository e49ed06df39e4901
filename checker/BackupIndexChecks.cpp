#include "checker/BackupIndexChecks.h"

#include <optional>
#include <string>

#include "base/Text.h"
#include "base/WindowsPathText.h"
#include "core/FileRedirection.h"
#include "files/FileOperations.h"
#include "files/InstallationTime.h"
#include "files/TextFiles.h"
#include "steps/BackupIndex.h"
#include "steps/OverwrittenFiles.h"
#include "steps/SystemFileBackups.h"

namespace qoz::checker {
namespace {

constexpr char16_t kSixtyFourBitTag[] = u"<64BIT>";

std::u16string Number(std::size_t n) { return FromUtf8(std::to_string(n)); }

// The lines of an index, as the restore reads them; none when it cannot be read.
std::vector<std::u16string> IndexLines(RunContext& run, const std::u16string& index) {
  std::vector<std::u16string> lines;
  // A missing index, or the lack of a free file number, gives no lines, so nothing is reported for
  // that folder.
  if (!FileExists(run, index)) return lines;
  const int number = FreeFileNumber(run);
  if (number <= 0) return lines;
  // A read error keeps the lines read before it, and the file is closed either way.
  try {
    (void)OpenForInput(run, index, number);
    for (LineRead line = ReadLine(run, number);; line = ReadLine(run, number)) {
      // Each line's text is stored before moreFollows is tested, so the last line, which reports
      // that no more follow, is kept.
      lines.push_back(line.text);
      if (!line.moreFollows) break;
    }
  } catch (const FileError&) {
    // What was read is checked.
  }
  CloseFile(run, number);
  return lines;
}

void CheckIndex(RunContext& run, const std::u16string& folder, bool systemFiles,
                Findings& findings) {
  const std::u16string index = folder + kBackupIndexName;
  const std::vector<std::u16string> lines = IndexLines(run, index);
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const std::optional<BackupIndexLine> line = ReadBackupIndexLine(lines[n]);
    // Lines the parser rejects are passed over without a finding, but n still counts them, so the
    // reported numbers match the lines in the file.
    if (!line) continue;
    const std::u16string where = index + u", line " + Number(n + 1) + u": ";
    if (!IsPlainFileName(line->copyName)) {
      findings.Add(0, Severity::kError, "backup-copy-name",
                   where + u"the copy's name \"" + line->copyName +
                       u"\" is not one file name in the backup folder: the uninstaller passes "
                       u"the line over; as written it would put another file in place of the "
                       u"target and then delete that file");
      continue;
    }
    if (!HasPlainTarget(*line)) {
      findings.Add(0, Severity::kError, "backup-target-not-plain",
                   where + u"the target \"" + line->target +
                       u"\" is not a drive or share path: the uninstaller passes the line over; "
                       u"as written it would restore the copy where the working folder, a device "
                       u"or a stream decides");
      continue;
    }
    std::u16string target = line->target;
    bool is64 = false;
    if (systemFiles) {
      // The tag is found case-insensitively and everything from it on is dropped; for example,
      // C:\Windows\a.dll<64BIT> becomes C:\Windows\a.dll.
      const std::size_t tag = UpperCase(target).find(kSixtyFourBitTag);
      is64 = tag != std::u16string::npos;
      if (is64) target.resize(tag);
    }
    // A 64-bit file is looked at with the System folder's redirection off, as it is restored.
    const bool switched = is64 && run.windows.Is64BitWindows && !run.redirection.FsRedirectionOff &&
                          DisableFileRedirection(run.port.system, run.redirection) != 0;
    const bool newer = WrittenAfterInstallation(run, target);
    // Redirection is turned back on only if this check turned it off, so a state the caller had
    // set is left as it was.
    if (switched) (void)RevertFileRedirection(run.port.system, run.redirection);
    if (newer)
      findings.Add(0, Severity::kWarning, "backup-target-newer",
                   where + u"the target " + target +
                       u" was written after the installation finished (after the definition "
                       u"file): the uninstaller leaves it as it is and keeps the old copy");
  }
}

}  // namespace

void CheckBackupIndexes(RunContext& run, Findings& findings) {
  const std::u16string& program = run.question.ActualCurDir;
  // Both backup folders are named from the program folder, so a blank program folder means there
  // is nothing to check.
  if (Trim(program).empty()) return;
  // The overwrite backups are checked without <64BIT> handling; the system backups below are
  // checked with it.
  CheckIndex(run,
             NumberedBackupFolder(program + kOverwriteBackupsName,
                                  run.definition.OverwriteBackupFolderNumber),
             false, findings);
  CheckIndex(
      run,
      NumberedBackupFolder(program + kSystemBackupsName, run.definition.SystemBackupFolderNumber),
      true, findings);
}

}  // namespace qoz::checker
