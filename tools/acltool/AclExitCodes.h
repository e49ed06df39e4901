// The ACL tool's exit codes: the process's exit code tells the caller what went wrong.
#pragma once

namespace qoz::acltool::exitcode {

inline constexpr int kSuccess = 0;
inline constexpr int kHelp = 1;
inline constexpr int kGeneral = 2;
inline constexpr int kBadCommandLine = 3;
inline constexpr int kObjectNotSet = 4;
inline constexpr int kReadFailed = 5;  // also: the object does not exist
inline constexpr int kTrusteeUnknown = 6;
inline constexpr int kBadFilePermission = 7;
inline constexpr int kBadRegistryPermission = 9;
inline constexpr int kBadServicePermission = 10;
inline constexpr int kPrivilege = 12;
inline constexpr int kEnumerationFailed = 16;
inline constexpr int kInternal = 18;
inline constexpr int kBadRegistryPath = 20;
inline constexpr int kOpenKeyFailed = 22;
inline constexpr int kEnumerateKeysFailed = 23;
inline constexpr int kWriteFailed = 25;
inline constexpr int kBackupFileOpen = 34;
inline constexpr int kBackupFileWrite = 36;
inline constexpr int kOutOfMemory = 46;
inline constexpr int kNothingToDo = 47;
inline constexpr int kRecursionImpossible = 49;

}  // namespace qoz::acltool::exitcode
