// The port's file system: files, folders, attributes, directory searches, copy and move, the
// shell's move operation, the security reset of a moved item and the process token's
// privileges.
//
// Paths go to the system as the caller gives them: the file layer above decides when a path
// needs the "\\?\" (or "\\?\UNC\") form. Without that form a path is limited to MAX_PATH
// (259 characters, 247 for a new folder) and is normalised (relative parts, "/"); with it the
// path is taken literally. File and search handles are closed with System::CloseHandle and
// FindClose. Each method names its Windows call and fails with that call's error code.
#pragma once

#include <cstdint>
#include <string>

#include "platform/SecurityDescriptor.h"
#include "platform/WinTypes.h"

namespace qoz::port {

// CreateFileW access rights.
inline constexpr std::uint32_t kGenericRead = 0x80000000;
inline constexpr std::uint32_t kGenericWrite = 0x40000000;
inline constexpr std::uint32_t kAccessDelete = 0x00010000;     // DELETE
inline constexpr std::uint32_t kFileReadAttributes = 0x0080;   // FILE_READ_ATTRIBUTES
inline constexpr std::uint32_t kFileWriteAttributes = 0x0100;  // FILE_WRITE_ATTRIBUTES

// CreateFileW share modes.
inline constexpr std::uint32_t kFileShareRead = 0x1;
inline constexpr std::uint32_t kFileShareWrite = 0x2;
inline constexpr std::uint32_t kFileShareDelete = 0x4;

// CreateFileW creation dispositions.
inline constexpr std::uint32_t kCreateNew = 1;
inline constexpr std::uint32_t kCreateAlways = 2;
inline constexpr std::uint32_t kOpenExisting = 3;
inline constexpr std::uint32_t kOpenAlways = 4;
inline constexpr std::uint32_t kTruncateExisting = 5;

// FILE_ATTRIBUTE_* and CreateFileW flags.
inline constexpr std::uint32_t kFileAttributeReadOnly = 0x1;
inline constexpr std::uint32_t kFileAttributeHidden = 0x2;
inline constexpr std::uint32_t kFileAttributeSystem = 0x4;
inline constexpr std::uint32_t kFileAttributeDirectory = 0x10;
inline constexpr std::uint32_t kFileAttributeArchive = 0x20;
inline constexpr std::uint32_t kFileAttributeNormal = 0x80;
inline constexpr std::uint32_t kFileAttributeTemporary = 0x100;
inline constexpr std::uint32_t kFileAttributeReparsePoint = 0x400;
inline constexpr std::uint32_t kFileFlagSequentialScan = 0x08000000;
inline constexpr std::uint32_t kFileFlagBackupSemantics = 0x02000000;   // folders open too
inline constexpr std::uint32_t kFileFlagOpenReparsePoint = 0x00200000;  // a link at the end is
                                                                        // opened, not followed

// SetFilePointerEx move methods.
inline constexpr std::uint32_t kFileBegin = 0;
inline constexpr std::uint32_t kFileCurrent = 1;
inline constexpr std::uint32_t kFileEnd = 2;

// MoveFileExW flags.
inline constexpr std::uint32_t kMoveFileReplaceExisting = 0x1;
inline constexpr std::uint32_t kMoveFileCopyAllowed = 0x2;
inline constexpr std::uint32_t kMoveFileDelayUntilReboot = 0x4;
inline constexpr std::uint32_t kMoveFileWriteThrough = 0x8;

// SHFileOperationW functions and flags.
inline constexpr std::uint32_t kFoMove = 0x1;
inline constexpr std::uint32_t kFoCopy = 0x2;
inline constexpr std::uint32_t kFoDelete = 0x3;
inline constexpr std::uint16_t kFofSilent = 0x0004;
inline constexpr std::uint16_t kFofNoConfirmation = 0x0010;
inline constexpr std::uint16_t kFofNoConfirmMkdir = 0x0200;
inline constexpr std::uint16_t kFofNoErrorUi = 0x0400;
inline constexpr std::uint16_t kFofNoCopySecurityAttribs = 0x0800;

// Error codes of the file calls beyond those in WinTypes.h.
namespace fileerr {
inline constexpr std::uint32_t kTooManyOpenFiles = 4;
inline constexpr std::uint32_t kNotSameDevice = 17;
inline constexpr std::uint32_t kNoMoreFiles = 18;
inline constexpr std::uint32_t kSharingViolation = 32;
inline constexpr std::uint32_t kLockViolation = 33;
inline constexpr std::uint32_t kHandleEof = 38;
inline constexpr std::uint32_t kBadNetPath = 53;
inline constexpr std::uint32_t kBadNetName = 67;
inline constexpr std::uint32_t kFileExists = 80;
inline constexpr std::uint32_t kNegativeSeek = 131;
inline constexpr std::uint32_t kDirNotEmpty = 145;
inline constexpr std::uint32_t kFilenameExcedRange = 206;
inline constexpr std::uint32_t kDirectory = 267;
inline constexpr std::uint32_t kNotAllAssigned = 1300;
inline constexpr std::uint32_t kNoSuchPrivilege = 1313;
inline constexpr std::uint32_t kReparsePointEncountered = 4395;
}  // namespace fileerr

// What GetFileAttributesExW(GetFileExInfoStandard) gives.
struct FileAttributeData {
  std::uint32_t attributes = 0;
  std::uint32_t fileSizeHigh = 0;
  std::uint32_t fileSizeLow = 0;
  // ftLastWriteTime as one number: 100-nanosecond units since 1601-01-01 (UTC). Writing
  // content sets it; CopyFileW and MoveFileExW keep the source's.
  std::uint64_t lastWriteTime = 0;
};

// What GetFileInformationByHandle gives (BY_HANDLE_FILE_INFORMATION, without the times and
// the file index).
struct ByHandleFileInformation {
  std::uint32_t attributes = 0;
  std::uint32_t volumeSerialNumber = 0;
  std::uint32_t fileSizeHigh = 0;
  std::uint32_t fileSizeLow = 0;
  std::uint32_t numberOfLinks = 0;
};

// One entry of a directory search (WIN32_FIND_DATAW).
struct FindData {
  std::uint32_t attributes = 0;
  std::uint32_t fileSizeHigh = 0;
  std::uint32_t fileSizeLow = 0;
  std::uint32_t reserved0 = 0;       // the reparse tag when the entry is a reparse point
  std::u16string fileName;           // the long name
  std::u16string alternateFileName;  // the 8.3 name, empty when the long name is one
};

// FindFirstFileW's search handle and first entry.
struct FindFirst {
  Handle handle = 0;
  FindData data;
};

// SHFileOperationW's SHFILEOPSTRUCTW, without the window and the progress title. `from` and
// `to` are lists of paths, each followed by a NUL, the list ending with one more NUL (the
// caller writes the terminating NULs into the strings).
struct ShellFileOperation {
  std::uint32_t function = kFoMove;
  std::u16string from;
  std::u16string to;
  std::uint16_t flags = 0;
};

// What SHFileOperationW returns: its result code (0 on success; otherwise mostly a Windows
// error code, a few older shell codes) and fAnyOperationsAborted.
struct ShellFileOperationResult {
  int result = 0;
  bool anyOperationsAborted = false;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // CreateFileW without security attributes or template. Fails with ERROR_FILE_NOT_FOUND /
  // ERROR_PATH_NOT_FOUND when the file or a folder above it is missing, ERROR_ACCESS_DENIED
  // for a folder (unless FILE_FLAG_BACKUP_SEMANTICS opens it), for write access to a read-only
  // file, for replacing a hidden or system file with other attributes and for a file whose
  // deletion is pending, ERROR_SHARING_VIOLATION when an open handle's share mode (or a
  // running program's image, or a process's working folder) refuses the access,
  // ERROR_FILE_EXISTS for CREATE_NEW on an existing file, ERROR_INVALID_NAME for a malformed
  // name. Junctions and links in the middle of the path are followed; one at its end is too,
  // unless FILE_FLAG_OPEN_REPARSE_POINT opens the link itself.
  virtual Result<Handle> CreateFileW(const std::u16string& path, std::uint32_t access,
                                     std::uint32_t shareMode, std::uint32_t disposition,
                                     std::uint32_t flagsAndAttributes) = 0;

  // ReadFile at the file pointer: the number of bytes read, 0 at the end of the file.
  // ERROR_ACCESS_DENIED without read access, ERROR_LOCK_VIOLATION on a range another process
  // locked, ERROR_INVALID_HANDLE for a handle that is not an open file.
  virtual Result<std::uint32_t> ReadFile(Handle file, std::uint8_t* buffer,
                                         std::uint32_t count) = 0;

  // WriteFile at the file pointer: the number of bytes written. ERROR_ACCESS_DENIED without
  // write access, ERROR_LOCK_VIOLATION, ERROR_INVALID_HANDLE as ReadFile.
  virtual Result<std::uint32_t> WriteFile(Handle file, const std::uint8_t* data,
                                          std::uint32_t count) = 0;

  // FlushFileBuffers: what was written to the file is on the disk when this returns.
  virtual Status FlushFileBuffers(Handle file) = 0;

  // SetFilePointerEx: the new position. ERROR_NEGATIVE_SEEK before the start,
  // ERROR_INVALID_PARAMETER for an unknown method.
  virtual Result<std::int64_t> SetFilePointerEx(Handle file, std::int64_t distance,
                                                std::uint32_t moveMethod) = 0;

  // SetFileTime with only the last write time (a file time); the other times stay. The handle
  // needs FILE_WRITE_ATTRIBUTES or GENERIC_WRITE, else ERROR_ACCESS_DENIED.
  virtual Status SetFileTime(Handle file, std::uint64_t lastWriteTime) = 0;

  // GetFileInformationByHandle: what the object the handle refers to is now (a handle needs
  // FILE_READ_ATTRIBUTES or more). ERROR_INVALID_HANDLE for a handle that is no file handle.
  virtual Result<ByHandleFileInformation> GetFileInformationByHandle(Handle file) = 0;

  // GetFinalPathNameByHandleW(FILE_NAME_NORMALIZED | VOLUME_NAME_DOS): where the object the
  // handle refers to is now, every junction and link on the way resolved and every name in
  // its long form, as "\\?\C:\..." or "\\?\UNC\server\share\...". Looked up at run time:
  // ERROR_PROC_NOT_FOUND before Vista. A handle keeps its object when the folders above it
  // are moved, and this gives the object's new place.
  virtual Result<std::u16string> GetFinalPathNameByHandleW(Handle file) = 0;

  // SetFileInformationByHandle(FileDispositionInfo), before Vista the NtSetInformationFile call
  // it stands for (both looked up at run time): marks the object the handle refers to for
  // deletion when its last handle closes, or takes the mark off again. The handle needs DELETE
  // access. ERROR_ACCESS_DENIED for a read-only file or folder, a running program's image or
  // loaded module, and a drive's root; ERROR_DIR_NOT_EMPTY for a folder that holds anything.
  // A link (opened with FILE_FLAG_OPEN_REPARSE_POINT) goes by itself, its target stays.
  virtual Status SetFileDispositionInfo(Handle file, bool deleteFile) = 0;

  // GetFileAttributesW. ERROR_FILE_NOT_FOUND / ERROR_PATH_NOT_FOUND when missing,
  // ERROR_INVALID_NAME for a malformed path (a file name followed by "\").
  virtual Result<std::uint32_t> GetFileAttributesW(const std::u16string& path) = 0;

  // GetFileAttributesExW(GetFileExInfoStandard). Fails as GetFileAttributesW.
  virtual Result<FileAttributeData> GetFileAttributesExW(const std::u16string& path) = 0;

  // SetFileAttributesW. Fails as GetFileAttributesW.
  virtual Status SetFileAttributesW(const std::u16string& path, std::uint32_t attributes) = 0;

  // DeleteFileW. ERROR_ACCESS_DENIED for a read-only file, a folder, or a file a running
  // program or loaded module holds; ERROR_SHARING_VIOLATION while a handle without
  // FILE_SHARE_DELETE is open.
  virtual Status DeleteFileW(const std::u16string& path) = 0;

  // RemoveDirectoryW. ERROR_DIR_NOT_EMPTY, ERROR_DIRECTORY for a file, ERROR_ACCESS_DENIED
  // for a read-only folder, ERROR_SHARING_VIOLATION for a process's working folder.
  virtual Status RemoveDirectoryW(const std::u16string& path) = 0;

  // CreateDirectoryW with default security. ERROR_ALREADY_EXISTS when a file or folder of
  // that name exists, ERROR_PATH_NOT_FOUND when the folder above is missing,
  // ERROR_FILENAME_EXCED_RANGE for a path of 248 characters or more without "\\?\".
  virtual Status CreateDirectoryW(const std::u16string& path) = 0;

  // CopyFileW. ERROR_FILE_EXISTS when failIfExists and the target exists, ERROR_ACCESS_DENIED
  // for a read-only or hidden target or a folder, ERROR_SHARING_VIOLATION for a held target.
  virtual Status CopyFileW(const std::u16string& existing, const std::u16string& target,
                           bool failIfExists) = 0;

  // MoveFileExW. ERROR_ALREADY_EXISTS for an existing target without
  // MOVEFILE_REPLACE_EXISTING, ERROR_NOT_SAME_DEVICE across volumes without
  // MOVEFILE_COPY_ALLOWED (or for a folder), ERROR_SHARING_VIOLATION while the source is open
  // without FILE_SHARE_DELETE. With MOVEFILE_DELAY_UNTIL_REBOOT the operation is only
  // recorded, under full paths (an empty target deletes); the files need not exist. The WOW64
  // redirection of the System folder does not reach the record, which the 64-bit system
  // carries out at boot: a 32-bit caller names the SysWOW64 folder itself where it means it.
  virtual Status MoveFileExW(const std::u16string& existing, const std::u16string& target,
                             std::uint32_t flags) = 0;

  // GetShortPathNameW: the path with each name that has an 8.3 name replaced by it, the rest
  // (root, separators, names without one, a relative start) as written; a volume without 8.3
  // names gives the path back as written. The path must exist: ERROR_FILE_NOT_FOUND for a
  // missing name in an existing folder, ERROR_FILE_NOT_FOUND or ERROR_PATH_NOT_FOUND (the
  // releases differ) when a folder above it is missing, ERROR_INVALID_NAME for wildcards.
  virtual Result<std::u16string> GetShortPathNameW(const std::u16string& path) = 0;

  // FindFirstFileW: the search handle and the first entry matching the last component (the
  // system's wildcard rules, on the long and the 8.3 name). ERROR_FILE_NOT_FOUND when
  // nothing matches, ERROR_PATH_NOT_FOUND when the folder is missing.
  virtual Result<FindFirst> FindFirstFileW(const std::u16string& pattern) = 0;

  // FindNextFileW. ERROR_NO_MORE_FILES after the last entry.
  virtual Result<FindData> FindNextFileW(Handle search) = 0;

  // FindClose. ERROR_INVALID_HANDLE for anything but a search handle.
  virtual Status FindClose(Handle search) = 0;

  // SHFileOperationW, silent (no window).
  virtual ShellFileOperationResult SHFileOperationW(const ShellFileOperation& operation) = 0;

  // InitializeAcl(sizeof(ACL), ACL_REVISION) and SetNamedSecurityInfoW(path, SE_FILE_OBJECT,
  // securityInformation, no owner, no group, that empty DACL, no SACL): the item keeps only
  // what it inherits from its parent. Fails with SetNamedSecurityInfoW's code.
  virtual Status SetNamedSecurityInfoEmptyDacl(const std::u16string& path,
                                               std::uint32_t securityInformation) = 0;

  // OpenProcessToken(TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY), LookupPrivilegeValueA, then
  // AdjustTokenPrivileges twice (reading the previous state, then enabling or disabling the
  // privilege in it). The status of the last call made: ERROR_NO_SUCH_PRIVILEGE for an
  // unknown name; success even when the token lacks the privilege, as the system reports it.
  virtual Status AdjustTokenPrivilege(const std::string& privilegeName, bool enable) = 0;
};

}  // namespace qoz::port
