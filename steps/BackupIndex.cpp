#include "steps/BackupIndex.h"

#include <string>

#include "base/Text.h"

namespace qoz {

std::optional<BackupIndexLine> ReadBackupIndexLine(const std::u16string& line) {
  constexpr std::u16string_view kSeparator = u"<TO>";
  const std::size_t at = UpperCase(line).find(kSeparator);
  if (at == std::u16string::npos) return std::nullopt;
  return BackupIndexLine{line.substr(0, at), line.substr(at + kSeparator.size())};
}

std::u16string NumberedBackupFolder(const std::u16string& base, std::int16_t number) {
  if (number == 0) return base;
  return base + u"\\" + FromUtf8(std::to_string(number));
}

}  // namespace qoz
