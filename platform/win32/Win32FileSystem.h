// port::FileSystem over the Windows API.
//
// Paths go to Windows as given; the core adds "\\?\" where a path needs it. The 64-bit build
// applies the System-folder redirection of a 32-bit process itself while the redirection
// switch of Win32System is on, so that it sees the files the 32-bit program sees.
#pragma once

#include <string>

#include "platform/FileSystem.h"
#include "platform/win32/Win32System.h"

namespace qoz::win32 {

class Win32FileSystem final : public port::FileSystem {
 public:
  explicit Win32FileSystem(Win32System& system) : system_(system) {}

  Result<Handle> CreateFileW(const std::u16string& path, std::uint32_t access,
                             std::uint32_t shareMode, std::uint32_t disposition,
                             std::uint32_t flagsAndAttributes) override;
  Result<std::uint32_t> ReadFile(Handle file, std::uint8_t* buffer, std::uint32_t count) override;
  Result<std::uint32_t> WriteFile(Handle file, const std::uint8_t* data,
                                  std::uint32_t count) override;
  Status FlushFileBuffers(Handle file) override;
  Result<std::int64_t> SetFilePointerEx(Handle file, std::int64_t distance,
                                        std::uint32_t moveMethod) override;
  Status SetFileTime(Handle file, std::uint64_t lastWriteTime) override;
  Result<port::ByHandleFileInformation> GetFileInformationByHandle(Handle file) override;
  // The 64-bit build names, like the 32-bit one, the SysWOW64 folder where the object lies.
  Result<std::u16string> GetFinalPathNameByHandleW(Handle file) override;
  Status SetFileDispositionInfo(Handle file, bool deleteFile) override;
  Result<std::uint32_t> GetFileAttributesW(const std::u16string& path) override;
  Result<port::FileAttributeData> GetFileAttributesExW(const std::u16string& path) override;
  Status SetFileAttributesW(const std::u16string& path, std::uint32_t attributes) override;
  Status DeleteFileW(const std::u16string& path) override;
  Status RemoveDirectoryW(const std::u16string& path) override;
  Status CreateDirectoryW(const std::u16string& path) override;
  Status CopyFileW(const std::u16string& existing, const std::u16string& target,
                   bool failIfExists) override;
  // With MOVEFILE_DELAY_UNTIL_REBOOT the 64-bit build passes the paths unredirected, as the
  // record of a 32-bit program is.
  Status MoveFileExW(const std::u16string& existing, const std::u16string& target,
                     std::uint32_t flags) override;
  // The 64-bit build looks the path up where a 32-bit program would reach it, and so names the
  // SysWOW64 folder in the answer where the 32-bit program's answer keeps System32.
  Result<std::u16string> GetShortPathNameW(const std::u16string& path) override;
  Result<port::FindFirst> FindFirstFileW(const std::u16string& pattern) override;
  Result<port::FindData> FindNextFileW(Handle search) override;
  Status FindClose(Handle search) override;
  port::ShellFileOperationResult SHFileOperationW(
      const port::ShellFileOperation& operation) override;
  Status SetNamedSecurityInfoEmptyDacl(const std::u16string& path,
                                       std::uint32_t securityInformation) override;
  Status AdjustTokenPrivilege(const std::string& privilegeName, bool enable) override;

 private:
  // The path as a 32-bit process would reach it (64-bit build, redirection on).
  std::u16string Seen(const std::u16string& path);

  Win32System& system_;
};

}  // namespace qoz::win32
