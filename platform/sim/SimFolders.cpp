/*
 * Answers one simulated process's folder queries from its machine. Each call first takes any fault
 * the test queued for it, and only then reads the machine's folder table, its accounts or the
 * process's environment. Buffer-style calls hand their text back through FillBuffer. Special
 * folders that lie in the first account's profile are moved into the profile of the account the
 * thread acts as. NotifyAssociationsChanged only counts notices on the machine.
 */
#include "platform/sim/SimFolders.h"

#include "base/Text.h"
#include "platform/sim/SimMachine.h"
#include "platform/sim/SimProcess.h"

namespace qoz::sim {
namespace {

// The buffer contract of the kernel's folder calls: the text and its NUL when they fit, else
// only the length needed.
Result<port::BufferAnswer> FillBuffer(const std::u16string& text, std::uint32_t bufferLength) {
  // The buffer is always bufferLength characters long, zero-filled, whether or not the text fits.
  port::BufferAnswer answer;
  answer.buffer.assign(bufferLength, u'\0');
  // Strictly less, so the NUL has room: a 10-character path fits a buffer of 11 and gives length
  // 10, but a buffer of 10 gives length 11 and an all-NUL buffer.
  if (text.size() < bufferLength) {
    answer.buffer.replace(0, text.size(), text);
    answer.length = static_cast<std::uint32_t>(text.size());
  } else {
    answer.length = static_cast<std::uint32_t>(text.size() + 1);
  }
  return Result<port::BufferAnswer>::Success(std::move(answer));
}

}  // namespace

Result<std::u16string> SimFolders::SHGetSpecialFolderLocation(std::int32_t csidl) {
  SimMachine& machine = process_.machine();
  if (const auto error = machine.Faults().Take(SimCall::SHGetSpecialFolderLocation))
    return Result<std::u16string>::Failure(*error);
  if (csidl == port::kCsidlProfile) {
    // Known to the shell from Windows 2000 on; the folder of the account the thread acts as.
    if (machine.VersionInfo().platformId != port::kPlatformNt || !machine.IsAtLeast(5, 0))
      return Result<std::u16string>::Failure(port::kHresultInvalidArg);
    // An impersonated account takes precedence over the process's own; an unknown SID gives
    // E_FAIL-style failure rather than a folder.
    const SimUser* user = machine.FindUser(process_.impersonatedSid.value_or(process_.userSid));
    if (user == nullptr) return Result<std::u16string>::Failure(port::kHresultFail);
    return Result<std::u16string>::Success(machine.ProfileFolder(*user));
  }
  const auto& special = machine.windowsFolders.special;
  const auto it = special.find(csidl);
  // A CSIDL absent from the table is an invalid argument, while one present with an empty path
  // means the folder does not exist on this release.
  if (it == special.end()) return Result<std::u16string>::Failure(port::kHresultInvalidArg);
  if (it->second.empty()) return Result<std::u16string>::Failure(winerr::kPathNotFound);
  // The folders are those of the machine's first account; a folder in its profile is, for
  // another account the thread acts as, the same folder in that account's profile.
  const SimUser* first = machine.FindUser(machine.Users().front().sid);
  const SimUser* acting = machine.FindUser(process_.impersonatedSid.value_or(process_.userSid));
  // Only rewrites when both accounts are known and differ. For example, with the first profile
  // C:\Users\User and the acting profile C:\Users\Other, C:\Users\User\Desktop becomes
  // C:\Users\Other\Desktop; a path merely sharing the prefix without the backslash is left alone.
  if (first != nullptr && acting != nullptr && acting != first) {
    const std::u16string firstProfile = machine.ProfileFolder(*first) + u"\\";
    if (it->second.compare(0, firstProfile.size(), firstProfile) == 0)
      return Result<std::u16string>::Success(machine.ProfileFolder(*acting) + u"\\" +
                                             it->second.substr(firstProfile.size()));
  }
  return Result<std::u16string>::Success(it->second);
}

Result<port::BufferAnswer> SimFolders::GetTempPathW(std::uint32_t bufferLength) {
  SimMachine& machine = process_.machine();
  if (const auto error = machine.Faults().Take(SimCall::GetTempPathW))
    return Result<port::BufferAnswer>::Failure(*error);
  std::u16string path;
  // The first non-empty variable wins in this order. A variable that is set but empty is skipped,
  // so TMP="" with TEMP=C:\T gives C:\T\.
  for (const char16_t* name : {u"TMP", u"TEMP", u"USERPROFILE"}) {
    const auto it = process_.environment.find(name);
    if (it != process_.environment.end() && !it->second.second.empty()) {
      path = it->second.second;
      break;
    }
  }
  if (path.empty()) path = machine.windowsFolders.windowsDirectory;
  if (path.empty() || path.back() != u'\\') path += u'\\';
  return FillBuffer(path, bufferLength);
}

Result<port::BufferAnswer> SimFolders::GetWindowsDirectoryW(std::uint32_t bufferLength) {
  SimMachine& machine = process_.machine();
  if (const auto error = machine.Faults().Take(SimCall::GetWindowsDirectoryW))
    return Result<port::BufferAnswer>::Failure(*error);
  return FillBuffer(machine.windowsFolders.windowsDirectory, bufferLength);
}

Result<port::BufferAnswer> SimFolders::GetSystemDirectoryW(std::uint32_t bufferLength) {
  SimMachine& machine = process_.machine();
  if (const auto error = machine.Faults().Take(SimCall::GetSystemDirectoryW))
    return Result<port::BufferAnswer>::Failure(*error);
  return FillBuffer(machine.windowsFolders.systemDirectory, bufferLength);
}

Result<port::BufferAnswer> SimFolders::GetSystemWow64DirectoryW(std::uint32_t bufferLength) {
  SimMachine& machine = process_.machine();
  if (const auto error = machine.Faults().Take(SimCall::GetSystemWow64DirectoryW))
    return Result<port::BufferAnswer>::Failure(*error);
  // Exported from XP on; it fails on every 32-bit Windows.
  if (!machine.IsAtLeast(5, 1)) return Result<port::BufferAnswer>::Failure(winerr::kProcNotFound);
  if (!machine.Is64Bit()) return Result<port::BufferAnswer>::Failure(winerr::kCallNotImplemented);
  return FillBuffer(machine.windowsFolders.sysWow64Directory, bufferLength);
}

void SimFolders::NotifyAssociationsChanged() { ++process_.machine().associationNotices; }

}  // namespace qoz::sim
