// The file system as the journal sees it: every change is recorded with its outcome, and in a
// preview answered as Windows would answer it without being made (PreviewFiles keeps what the
// preview did, so later reads agree with it).
#pragma once

#include <unordered_map>

#include "platform/FileSystem.h"
#include "platform/journal/JournalContext.h"
#include "platform/journal/PreviewFiles.h"

namespace qoz::journal {

class JournalingFileSystem final : public port::FileSystem {
 public:
  explicit JournalingFileSystem(JournalContext& context)
      : c_(context), inner_(context.inner.files) {}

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
  // The attributes as the preview left them, or the machine's.
  Result<std::uint32_t> PreviewAttributes(const std::u16string& path);
  bool PreviewGone(const std::u16string& path) const;
  // Whether a folder holds anything the preview has not deleted.
  bool PreviewFolderHasEntries(const std::u16string& folder);
  Result<Handle> PreviewCreateFile(const std::u16string& path, std::uint32_t access,
                                   std::uint32_t disposition);
  Status PreviewDeleteFile(const std::u16string& path);
  Status PreviewDisposition(const std::u16string& path);
  Status PreviewRemoveDirectory(const std::u16string& path);
  Status PreviewCreateDirectory(const std::u16string& path);
  Status PreviewCopyFile(const std::u16string& existing, const std::u16string& target,
                         bool failIfExists);
  Status PreviewMoveFile(const std::u16string& existing, const std::u16string& target,
                         std::uint32_t flags);
  // Skips, in a search, the entries the preview deleted; false when none is left.
  bool SkipGone(Handle search, const std::u16string& folder, port::FindData& data);
  Status Recorded(Status status, Action action, const std::u16string& subject,
                  std::u16string detail = {});

  JournalContext& c_;
  port::FileSystem& inner_;
  PreviewFiles preview_;
  std::unordered_map<Handle, std::u16string> searchFolders_;  // searches in a preview
};

}  // namespace qoz::journal
