#include "steps/BackupIndex.h"

#include <string>

#include "base/Text.h"
#include "core/RunContext.h"
#include "core/UninstallLog.h"

namespace qoz {

std::optional<BackupIndexLine> ReadBackupIndexLine(const std::u16string& line) {
  constexpr std::u16string_view kSeparator = u"<TO>";
  const std::size_t at = UpperCase(line).find(kSeparator);
  if (at == std::u16string::npos) return std::nullopt;
  return BackupIndexLine{line.substr(0, at), line.substr(at + kSeparator.size())};
}

bool IsPlainFileName(const std::u16string& name) {
  if (name.empty() || name == u"." || name == u"..") return false;
  return name.find_first_of(u"\\/:*?") == std::u16string::npos;
}

std::optional<std::u16string> CopyPathOf(RunContext& run, const std::u16string& folder,
                                         const std::u16string& index, const BackupIndexLine& line) {
  if (IsPlainFileName(line.copyName)) return folder + u"\\" + line.copyName;
  NoteInJournal(run, journal::Action::kPassedOverLine, line.copyName + u"<TO>" + line.target,
                index + u": the copy's name is not one file name in the backup folder");
  return std::nullopt;
}

void NoteNewerTargetKept(RunContext& run, const std::u16string& target,
                         const std::u16string& copy) {
  NoteInJournal(run, journal::Action::kKeptNewerFile, target,
                u"written after the installation finished: not restored, the old copy stays "
                u"as " +
                    copy);
}

std::u16string NumberedBackupFolder(const std::u16string& base, std::int16_t number) {
  if (number == 0) return base;
  return base + u"\\" + FromUtf8(std::to_string(number));
}

}  // namespace qoz
