// The names of the platform's own bookkeeping files and folders: the backup folders of a
// program folder and their index, and the list of an in-use processing folder. The steps that
// write and read them use these names, and the deletion guard recognises them by these names
// among what remains.
#pragma once

namespace qoz {

// The program folder's folder of the files the installation overwrote.
inline constexpr char16_t kOverwriteBackupsName[] = u"\\OverwriteFileBackups";
// The program folder's folder of the system files the installation replaced.
inline constexpr char16_t kSystemBackupsName[] = u"\\SystemFileBackups";
// The index of a backup folder.
inline constexpr char16_t kBackupIndexName[] = u"\\ovindex.dat";
// The list of system files of an in-use processing folder, which the helper registers after
// the restart.
inline constexpr char16_t kInUseListName[] = u"\\QOZregisf.dat";

}  // namespace qoz
