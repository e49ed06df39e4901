// port::Folders over the Windows API.
#pragma once

#include "platform/Folders.h"

namespace qoz::win32 {

// Holds no state; each call goes straight to the shell or kernel folder function and turns a
// failed HRESULT, a failed conversion or a zero length into a Failure with an error code.
class Win32Folders final : public port::Folders {
 public:
  Result<std::u16string> SHGetSpecialFolderLocation(std::int32_t csidl) override;
  Result<port::BufferAnswer> GetTempPathW(std::uint32_t bufferLength) override;
  Result<port::BufferAnswer> GetWindowsDirectoryW(std::uint32_t bufferLength) override;
  Result<port::BufferAnswer> GetSystemDirectoryW(std::uint32_t bufferLength) override;
  // Fails with ERROR_PROC_NOT_FOUND when kernel32 has no such export.
  Result<port::BufferAnswer> GetSystemWow64DirectoryW(std::uint32_t bufferLength) override;
  void NotifyAssociationsChanged() override;
};

}  // namespace qoz::win32
