// The Windows folders every step may need: found once at start (and again when the
// confirmation dialog loads), each from the shell or the kernel, with a fixed fallback where
// Windows gives no answer. No folder ends with a backslash.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Port.h"

namespace qoz {

struct RunContext;
struct WindowsVersion;

struct SystemFolders {
  std::u16string WindowsFolder;
  std::u16string SystemFolder;
  std::u16string SysWow64Folder;  // empty on 32-bit Windows
  std::u16string TempFolder;
  std::u16string FontsFolder;
  std::u16string CommonAppDataFolder;
  std::u16string LocalAppDataFolder;  // empty when the shell does not know it
  std::u16string ProgramFilesFolder;  // set by the program-folder step
};

// The path of a shell folder by CSIDL, or empty text.
std::u16string KnownFolderPath(port::Folders& folders, std::int32_t id);

// The temporary folder without its trailing backslash, or empty text. An answer longer than
// 1024 characters is read again with a buffer of the length Windows asks for.
std::u16string TempFolderPath(port::Folders& folders);

// The 32-bit system folder of 64-bit Windows without a trailing backslash, or empty text.
std::u16string SysWow64FolderPath(port::Folders& folders);

// Fills the seven system folders (not ProgramFilesFolder); never fails.
void FindSystemFolders(port::Folders& folders, const WindowsVersion& windows, SystemFolders& found);

// FindSystemFolders for the run: its port, its Windows version and its folders.
void FindSystemFolders(RunContext& run);

}  // namespace qoz
