// Each folder comes from the shell's special folders, with the kernel's Windows and System
// folder calls behind the first two, and a fixed path when both give nothing.
#include "core/SystemFolders.h"

#include "base/Text.h"
#include "core/RunContext.h"
#include "core/WindowsVersion.h"

namespace qoz {
namespace {

bool IsBlank(const std::u16string& text) { return Trim(text).empty(); }

void RemoveTrailingBackslash(std::u16string& path) {
  if (!path.empty() && path.back() == u'\\') path.pop_back();
}

// A kernel folder call with a first buffer of `firstLength` characters, asked once more with
// the length it needs plus one when the answer does not fit; the text up to the first NUL, or
// empty text when a call fails.
template <class Call>
std::u16string AskWithRetry(std::uint32_t firstLength, Call call) {
  auto answer = call(firstLength);
  if (!answer.ok()) return {};
  if (answer.value.length > firstLength) {
    answer = call(answer.value.length + 1);
    if (!answer.ok()) return {};
  }
  return CutAtNul(answer.value.buffer);
}

// GetWindowsDirectoryW and GetSystemDirectoryW: asked first for the length they need, then with
// a buffer of that length; the text up to the first NUL.
template <class Call>
std::u16string AskSized(Call call) {
  const auto needed = call(0);
  if (!needed.ok()) return {};
  const auto answer = call(needed.value.length);
  if (!answer.ok()) return {};
  return CutAtNul(answer.value.buffer);
}

}  // namespace

std::u16string KnownFolderPath(port::Folders& folders, std::int32_t id) {
  const auto path = folders.SHGetSpecialFolderLocation(id);
  return path.ok() ? CutAtNul(path.value) : std::u16string();
}

std::u16string TempFolderPath(port::Folders& folders) {
  std::u16string path =
      AskWithRetry(1024, [&](std::uint32_t length) { return folders.GetTempPathW(length); });
  RemoveTrailingBackslash(path);
  return path;
}

std::u16string SysWow64FolderPath(port::Folders& folders) {
  std::u16string path = AskWithRetry(
      520, [&](std::uint32_t length) { return folders.GetSystemWow64DirectoryW(length); });
  RemoveTrailingBackslash(path);
  return path;
}

void FindSystemFolders(port::Folders& folders, const WindowsVersion& windows,
                       SystemFolders& found) {
  found.WindowsFolder.clear();
  found.SystemFolder.clear();
  found.SysWow64Folder.clear();
  found.TempFolder.clear();
  found.FontsFolder.clear();
  found.CommonAppDataFolder.clear();
  found.LocalAppDataFolder.clear();

  if (windows.Is64BitWindows) found.SysWow64Folder = SysWow64FolderPath(folders);
  found.TempFolder = TempFolderPath(folders);
  found.WindowsFolder = KnownFolderPath(folders, port::kCsidlWindows);
  found.SystemFolder = KnownFolderPath(folders, port::kCsidlSystem);
  found.FontsFolder = KnownFolderPath(folders, port::kCsidlFonts);
  found.CommonAppDataFolder = KnownFolderPath(folders, port::kCsidlCommonAppData);
  found.LocalAppDataFolder = KnownFolderPath(folders, port::kCsidlLocalAppData);

  if (IsBlank(found.WindowsFolder) || IsBlank(found.SystemFolder)) {
    const std::u16string windowsDirectory =
        AskSized([&](std::uint32_t length) { return folders.GetWindowsDirectoryW(length); });
    const std::u16string systemDirectory =
        AskSized([&](std::uint32_t length) { return folders.GetSystemDirectoryW(length); });
    found.WindowsFolder = IsBlank(windowsDirectory) ? std::u16string() : windowsDirectory;
    found.SystemFolder = IsBlank(systemDirectory) ? std::u16string() : systemDirectory;
  }

  if (IsBlank(found.WindowsFolder)) found.WindowsFolder = u"C:\\WINDOWS";
  if (IsBlank(found.SystemFolder)) found.SystemFolder = u"C:\\WINDOWS\\SYSTEM";
  if (IsBlank(found.TempFolder)) found.TempFolder = u"C:\\WINDOWS\\TEMP";
  if (IsBlank(found.FontsFolder)) found.FontsFolder = u"C:\\WINDOWS\\Fonts";
  if (IsBlank(found.CommonAppDataFolder))
    found.CommonAppDataFolder = windows.MajorVersion < 6
                                    ? u"C:\\Documents and Settings\\All Users\\Application Data"
                                    : u"C:\\ProgramData";

  RemoveTrailingBackslash(found.WindowsFolder);
  RemoveTrailingBackslash(found.SystemFolder);
  RemoveTrailingBackslash(found.TempFolder);
  RemoveTrailingBackslash(found.FontsFolder);
  RemoveTrailingBackslash(found.CommonAppDataFolder);
  RemoveTrailingBackslash(found.LocalAppDataFolder);
}

void FindSystemFolders(RunContext& run) {
  FindSystemFolders(run.port.folders, run.windows, run.folders);
}

}  // namespace qoz
