// The Windows folders of each simulated release: the Windows and System folders, SysWOW64 on
// 64-bit Windows, and the shell's special folders that the release knows (the shell of Windows
// 95, 98 and NT 4 does not know the Windows, System, application-data and programs folders).
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "platform/sim/SimWindowsVersion.h"

namespace qoz::sim {

struct SimWindowsFolders {
  std::u16string windowsDirectory;   // GetWindowsDirectoryW
  std::u16string systemDirectory;    // GetSystemDirectoryW
  std::u16string sysWow64Directory;  // GetSystemWow64DirectoryW; empty on 32-bit Windows
  // SHGetSpecialFolderLocation by CSIDL; an id not listed is unknown to the release, an empty
  // path is a folder without a file-system path.
  std::map<std::int32_t, std::u16string> special;
};

// The folders of a fresh installation of that release, for the user "User".
SimWindowsFolders WindowsFoldersOf(WindowsRelease release, bool is64Bit);

// The programs folder (CSIDL_PROGRAM_FILES) as the simulated processes, which are 32-bit,
// see it: "C:\Program Files (x86)" on 64-bit Windows, "C:\Program Files" on 32-bit Windows.
std::u16string ProgramFilesOf(bool is64Bit);

}  // namespace qoz::sim
