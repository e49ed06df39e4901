// The index of a backup folder ("\ovindex.dat"): one line per backed-up file, the copy's name
// in the folder, "<TO>" (any case), and the full path the file belongs to. The texts are taken
// as they stand.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace qoz {

inline constexpr char16_t kBackupIndexName[] = u"\\ovindex.dat";

struct BackupIndexLine {
  std::u16string copyName;  // the copy's name inside the backup folder
  std::u16string target;    // where it belongs
};

// The parts of an index line; nothing for a line without "<TO>".
std::optional<BackupIndexLine> ReadBackupIndexLine(const std::u16string& line);

// The backup folder of a number from the definition: `base` alone for 0, else `base` + "\" and
// the number.
std::u16string NumberedBackupFolder(const std::u16string& base, std::int16_t number);

}  // namespace qoz
