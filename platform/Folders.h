// The port's Windows folders: the shell's special folders by CSIDL, and the Windows, System,
// SysWOW64 and temporary folders as the kernel reports them; and the shell's notice that file
// associations changed.
//
// The four kernel calls keep the Windows buffer contract, because callers size their buffers
// from the answers: the call is given a buffer of `bufferLength` characters; when the text
// and its terminating NUL fit, the call writes them and returns the text's length; when they do
// not, it writes nothing and returns the length the buffer needs, NUL included. Each method
// names the Windows call it stands for and reports failure with that call's Windows error code.
#pragma once

#include <cstdint>
#include <string>

#include "platform/WinTypes.h"

namespace qoz::port {

// CSIDL values of the special folders the system uses.
inline constexpr std::int32_t kCsidlFonts = 20;             // CSIDL_FONTS
inline constexpr std::int32_t kCsidlLocalAppData = 28;      // CSIDL_LOCAL_APPDATA
inline constexpr std::int32_t kCsidlCommonAppData = 35;     // CSIDL_COMMON_APPDATA
inline constexpr std::int32_t kCsidlWindows = 36;           // CSIDL_WINDOWS
inline constexpr std::int32_t kCsidlSystem = 37;            // CSIDL_SYSTEM
inline constexpr std::int32_t kCsidlProfile = 40;           // CSIDL_PROFILE: the user's profile
inline constexpr std::int32_t kCsidlPrograms = 2;           // CSIDL_PROGRAMS
inline constexpr std::int32_t kCsidlPersonal = 5;           // CSIDL_PERSONAL: Documents
inline constexpr std::int32_t kCsidlStartMenu = 11;         // CSIDL_STARTMENU
inline constexpr std::int32_t kCsidlDesktopDirectory = 16;  // CSIDL_DESKTOPDIRECTORY
inline constexpr std::int32_t kCsidlCommonStartMenu = 22;   // CSIDL_COMMON_STARTMENU
inline constexpr std::int32_t kCsidlCommonPrograms = 23;    // CSIDL_COMMON_PROGRAMS
inline constexpr std::int32_t kCsidlCommonDesktop = 25;     // CSIDL_COMMON_DESKTOPDIRECTORY
inline constexpr std::int32_t kCsidlAppData = 26;           // CSIDL_APPDATA: Roaming
inline constexpr std::int32_t kCsidlProgramFiles = 38;      // CSIDL_PROGRAM_FILES
inline constexpr std::int32_t kCsidlProgramFilesX86 = 42;   // CSIDL_PROGRAM_FILESX86
inline constexpr std::int32_t kCsidlCommonDocuments = 46;   // CSIDL_COMMON_DOCUMENTS
inline constexpr std::int32_t kCsidlFavorites = 6;          // CSIDL_FAVORITES
inline constexpr std::int32_t kCsidlMyMusic = 13;           // CSIDL_MYMUSIC
inline constexpr std::int32_t kCsidlMyVideo = 14;           // CSIDL_MYVIDEO
inline constexpr std::int32_t kCsidlMyPictures = 39;        // CSIDL_MYPICTURES
inline constexpr std::int32_t kCsidlCommonMusic = 53;       // CSIDL_COMMON_MUSIC
inline constexpr std::int32_t kCsidlCommonPictures = 54;    // CSIDL_COMMON_PICTURES
inline constexpr std::int32_t kCsidlCommonVideo = 55;       // CSIDL_COMMON_VIDEO

// HRESULTs of the shell calls.
inline constexpr std::uint32_t kHresultFail = 0x80004005;        // E_FAIL
inline constexpr std::uint32_t kHresultInvalidArg = 0x80070057;  // E_INVALIDARG

// The answer of a call that fills a caller's buffer.
struct BufferAnswer {
  std::uint32_t length = 0;  // the call's return value, as described above
  std::u16string buffer;     // the buffer as the call left it: bufferLength characters
};

class Folders {
 public:
  virtual ~Folders() = default;

  // SHGetSpecialFolderLocation for the calling thread's account (the impersonated user's
  // folders while the thread impersonates), then SHGetPathFromIDListW into a
  // buffer of 2048 characters, then CoTaskMemFree of the item list: the folder's path, up to the
  // first NUL. Fails with the HRESULT of SHGetSpecialFolderLocation (E_INVALIDARG for an id
  // this Windows does not know, E_FAIL for a folder that does not exist), or with
  // ERROR_PATH_NOT_FOUND when the folder has no file-system path.
  virtual Result<std::u16string> SHGetSpecialFolderLocation(std::int32_t csidl) = 0;

  // GetTempPathW: the first of the TMP, TEMP and USERPROFILE variables that is set, else the
  // Windows folder; always with a trailing backslash. A failure is the call returning 0.
  virtual Result<BufferAnswer> GetTempPathW(std::uint32_t bufferLength) = 0;

  // GetWindowsDirectoryW, without a trailing backslash unless it is a drive root.
  virtual Result<BufferAnswer> GetWindowsDirectoryW(std::uint32_t bufferLength) = 0;

  // GetSystemDirectoryW, without a trailing backslash.
  virtual Result<BufferAnswer> GetSystemDirectoryW(std::uint32_t bufferLength) = 0;

  // GetSystemWow64DirectoryW: the 32-bit system folder of 64-bit Windows. Fails with
  // ERROR_CALL_NOT_IMPLEMENTED on 32-bit Windows and with ERROR_PROC_NOT_FOUND on Windows
  // releases without the function (before XP).
  virtual Result<BufferAnswer> GetSystemWow64DirectoryW(std::uint32_t bufferLength) = 0;

  // SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, NULL, NULL): the shell reloads the file
  // associations and the icons that depend on them. Nothing is reported.
  virtual void NotifyAssociationsChanged() = 0;
};

}  // namespace qoz::port
