/*
 * Builds the folder set that a fresh installation of each simulated Windows release reports, and
 * the programs folder as a 32-bit process sees it. WindowsFoldersOf picks the layout by release
 * family. The 9x line and NT 4 fill only the Windows, System and Fonts entries, and Me adds the
 * rest. 2000 and XP derive every path from their Windows folder and put profiles under Documents
 * and Settings. Vista and later fall through the switch to one shared layout.
 */
#include "platform/sim/SimWindowsFolders.h"

#include "platform/Folders.h"

namespace qoz::sim {

std::u16string ProgramFilesOf(bool is64Bit) {
  return is64Bit ? u"C:\\Program Files (x86)" : u"C:\\Program Files";
}

SimWindowsFolders WindowsFoldersOf(WindowsRelease release, bool is64Bit) {
  SimWindowsFolders f;
  switch (release) {
    case WindowsRelease::k95:
    case WindowsRelease::k98:
    case WindowsRelease::kMe:
      f.windowsDirectory = u"C:\\WINDOWS";
      f.systemDirectory = u"C:\\WINDOWS\\SYSTEM";
      f.special[port::kCsidlFonts] = u"C:\\WINDOWS\\FONTS";
      // Me gets the shell folders that 95 and 98 lack, and its programs folder ignores is64Bit and
      // is always the 32-bit path.
      if (release == WindowsRelease::kMe) {
        f.special[port::kCsidlWindows] = f.windowsDirectory;
        f.special[port::kCsidlSystem] = f.systemDirectory;
        f.special[port::kCsidlCommonAppData] = u"C:\\WINDOWS\\All Users\\Application Data";
        f.special[port::kCsidlLocalAppData] = u"C:\\WINDOWS\\Local Settings\\Application Data";
        f.special[port::kCsidlProgramFiles] = ProgramFilesOf(false);
      }
      return f;
    case WindowsRelease::kNt4:
      f.windowsDirectory = u"C:\\WINNT";
      f.systemDirectory = u"C:\\WINNT\\system32";
      f.special[port::kCsidlFonts] = u"C:\\WINNT\\Fonts";
      return f;
    case WindowsRelease::k2000:
    case WindowsRelease::kXp: {
      // Example: kXp with is64Bit true gives C:\WINDOWS, C:\WINDOWS\system32, C:\WINDOWS\SysWOW64
      // and C:\Program Files (x86).
      f.windowsDirectory = release == WindowsRelease::k2000 ? u"C:\\WINNT" : u"C:\\WINDOWS";
      f.systemDirectory = f.windowsDirectory + u"\\system32";
      if (is64Bit) f.sysWow64Directory = f.windowsDirectory + u"\\SysWOW64";
      const std::u16string profiles = u"C:\\Documents and Settings";
      f.special[port::kCsidlFonts] = f.windowsDirectory + u"\\Fonts";
      f.special[port::kCsidlWindows] = f.windowsDirectory;
      f.special[port::kCsidlSystem] = f.systemDirectory;
      f.special[port::kCsidlCommonAppData] = profiles + u"\\All Users\\Application Data";
      f.special[port::kCsidlLocalAppData] = profiles + u"\\User\\Local Settings\\Application Data";
      f.special[port::kCsidlProgramFiles] = ProgramFilesOf(is64Bit);
      return f;
    }
    case WindowsRelease::kVista:
    case WindowsRelease::k7:
    case WindowsRelease::k8:
    case WindowsRelease::k81:
    case WindowsRelease::k10:
    case WindowsRelease::k11:
      // These releases leave the switch and share the layout below, with the local profile under
      // C:\Users\User.
      break;
  }
  f.windowsDirectory = u"C:\\Windows";
  f.systemDirectory = u"C:\\Windows\\system32";
  if (is64Bit) f.sysWow64Directory = u"C:\\Windows\\SysWOW64";
  f.special[port::kCsidlFonts] = u"C:\\Windows\\Fonts";
  f.special[port::kCsidlWindows] = f.windowsDirectory;
  f.special[port::kCsidlSystem] = f.systemDirectory;
  f.special[port::kCsidlCommonAppData] = u"C:\\ProgramData";
  f.special[port::kCsidlLocalAppData] = u"C:\\Users\\User\\AppData\\Local";
  f.special[port::kCsidlProgramFiles] = ProgramFilesOf(is64Bit);
  return f;
}

}  // namespace qoz::sim
