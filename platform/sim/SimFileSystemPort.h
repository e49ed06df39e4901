// The simulated process's port::FileSystem: resolves paths against the process's working
// folder, applies the System-folder redirection of a 32-bit process on 64-bit Windows while
// it is on, keeps file and search handles in the process's handle table, injects the test's
// faults, and leaves the rules to the machine's SimFileSystem.
#pragma once

#include <string>

#include "platform/FileSystem.h"
#include "platform/sim/SimFileSystem.h"

namespace qoz::sim {

class SimProcess;
struct SimKernelObject;

// The file a handle of a process's table has open; null when the handle is no file handle.
const SimNode* OpenedFileNode(const SimKernelObject& object);

class SimFileSystemPort final : public port::FileSystem {
 public:
  explicit SimFileSystemPort(SimProcess& process) : process_(process) {}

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
  Status MoveFileExW(const std::u16string& existing, const std::u16string& target,
                     std::uint32_t flags) override;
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
  SimFileSystem& Files();
  // The path as the process's view of the file system sees it, taken apart.
  Result<SimPath> Path(const std::u16string& path, std::size_t maxLength = 260,
                       bool wildcards = false, std::uint32_t tooLongError = 3);
  SimOpenFile* OpenFile(Handle file);

  SimProcess& process_;
};

}  // namespace qoz::sim
