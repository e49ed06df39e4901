/*
 * Splits backup index lines at "<TO>", checks each line's copy name and then its target before
 * building a copy path, and writes journal notes for lines passed over and for targets kept. A
 * line that fails both checks is noted for its copy name only.
 */
#include "steps/BackupIndex.h"

#include <string>

#include "base/Text.h"
#include "base/WindowsPathText.h"
#include "core/RunContext.h"
#include "core/UninstallLog.h"
#include "files/DeletionGuard.h"

namespace qoz {

std::optional<BackupIndexLine> ReadBackupIndexLine(const std::u16string& line) {
  constexpr std::u16string_view kSeparator = u"<TO>";
  // Searching an upper-cased copy lets "<to>" or "<To>" match; the line splits at the first one,
  // so the target may itself contain "<TO>".
  const std::size_t at = UpperCase(line).find(kSeparator);
  if (at == std::u16string::npos) return std::nullopt;
  return BackupIndexLine{line.substr(0, at), line.substr(at + kSeparator.size())};
}

bool HasPlainTarget(const BackupIndexLine& line) {
  // Only the text before the first '<' is checked, so "C:\x<64BIT>" is judged as "C:\x"; with no
  // '<', find gives npos and the whole target is kept.
  return IsPlainPath(line.target.substr(0, line.target.find(u'<')));
}

std::optional<std::u16string> CopyPathOf(RunContext& run, const std::u16string& folder,
                                         const std::u16string& index, const BackupIndexLine& line) {
  // The line is rebuilt with an upper-case "<TO>", whatever case the index used, to name it in the
  // journal.
  const std::u16string passedOver = line.copyName + u"<TO>" + line.target;
  if (!IsPlainFileName(line.copyName)) {
    NoteInJournal(run, journal::Action::kPassedOverLine, passedOver,
                  index + u": the copy's name is not one file name in the backup folder");
    return std::nullopt;
  }
  if (!HasPlainTarget(line)) {
    NoteInJournal(run, journal::Action::kPassedOverLine, passedOver,
                  index + u": the target is not a drive or share path");
    return std::nullopt;
  }
  return folder + u"\\" + line.copyName;
}

void NoteNewerTargetKept(RunContext& run, const std::u16string& target,
                         const std::u16string& copy) {
  NoteInJournal(run, journal::Action::kKeptNewerFile, target,
                u"written after the installation finished: not restored, the old copy stays "
                u"as " +
                    copy);
}

std::u16string NumberedBackupFolder(const std::u16string& base, std::int16_t number) {
  // For example, 3 gives base + "\3".
  if (number == 0) return base;
  return base + u"\\" + FromUtf8(std::to_string(number));
}

}  // namespace qoz
