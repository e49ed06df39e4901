/*
 * Implements the file-system port over the Windows API: each path-taking method first passes its
 * path through Seen, calls the matching Windows function, copies the answer into a port struct and
 * turns a failing return into a Status or Result that carries GetLastError. Handles travel as
 * opaque Handle values and are cast back with AsHandle on every call. The two calls that may be
 * absent from kernel32 are looked up once, on first use, into function-local statics, and the
 * disposition call falls back to ntdll when its kernel32 entry is missing. Answers of unknown
 * length use a 520-character buffer that is retried once at the size Windows reports.
 */
#include "platform/win32/Win32FileSystem.h"

#include <vector>

#include "platform/win32/Win32Handles.h"
#include "platform/win32/WindowsHeaders.h"

// After <windows.h>: the shell's file operation and the security calls.
#include <aclapi.h>
#include <shellapi.h>

namespace qoz::win32 {
namespace {

// Must run straight after the failing call, since a later API call may overwrite the thread's last
// error.
Status LastErrorStatus() { return Status::Failure(::GetLastError()); }

HANDLE AsHandle(Handle handle) { return reinterpret_cast<HANDLE>(handle); }

// Only the attributes, the two size halves, reserved0 and both names are carried over; the three
// timestamps are dropped.
port::FindData FromFindData(const WIN32_FIND_DATAW& data) {
  port::FindData out;
  out.attributes = data.dwFileAttributes;
  out.fileSizeHigh = data.nFileSizeHigh;
  out.fileSizeLow = data.nFileSizeLow;
  out.reserved0 = data.dwReserved0;
  // cFileName is a NUL-terminated fixed array, so the wstring stops at the NUL rather than taking
  // the whole array.
  out.fileName = FromWide(std::wstring(data.cFileName));
  out.alternateFileName = FromWide(std::wstring(data.cAlternateFileName));
  return out;
}

}  // namespace

// Every path-taking method below routes through here, except the delayed-until-reboot move, which
// keeps its paths as given.
std::u16string Win32FileSystem::Seen(const std::u16string& path) { return system_.SeenPath(path); }

Result<Handle> Win32FileSystem::CreateFileW(const std::u16string& path, std::uint32_t access,
                                            std::uint32_t shareMode, std::uint32_t disposition,
                                            std::uint32_t flagsAndAttributes) {
  // No security attributes and no template file; for this call failure is INVALID_HANDLE_VALUE,
  // not a null handle.
  const HANDLE file = ::CreateFileW(Wide(Seen(path)), access, shareMode, nullptr, disposition,
                                    flagsAndAttributes, nullptr);
  if (file == INVALID_HANDLE_VALUE) return Result<Handle>::Failure(::GetLastError());
  return Result<Handle>::Success(reinterpret_cast<Handle>(file));
}

Result<std::uint32_t> Win32FileSystem::ReadFile(Handle file, std::uint8_t* buffer,
                                                std::uint32_t count) {
  // On success the count may be below what was asked; zero on a synchronous handle means end of
  // file.
  DWORD read = 0;
  if (!::ReadFile(AsHandle(file), buffer, count, &read, nullptr))
    return Result<std::uint32_t>::Failure(::GetLastError());
  return Result<std::uint32_t>::Success(read);
}

Result<std::uint32_t> Win32FileSystem::WriteFile(Handle file, const std::uint8_t* data,
                                                 std::uint32_t count) {
  // A successful write can still report fewer bytes than count, so callers compare the returned
  // number.
  DWORD written = 0;
  if (!::WriteFile(AsHandle(file), data, count, &written, nullptr))
    return Result<std::uint32_t>::Failure(::GetLastError());
  return Result<std::uint32_t>::Success(written);
}

Status Win32FileSystem::FlushFileBuffers(Handle file) {
  if (!::FlushFileBuffers(AsHandle(file))) return Status::Failure(::GetLastError());
  return Status::Success();
}

Result<std::int64_t> Win32FileSystem::SetFilePointerEx(Handle file, std::int64_t distance,
                                                       std::uint32_t moveMethod) {
  // moveMethod picks the origin (begin, current or end); the new absolute offset is returned, so a
  // distance of 0 from the current position reads the offset without moving.
  LARGE_INTEGER move{};
  move.QuadPart = distance;
  LARGE_INTEGER position{};
  if (!::SetFilePointerEx(AsHandle(file), move, &position, moveMethod))
    return Result<std::int64_t>::Failure(::GetLastError());
  return Result<std::int64_t>::Success(position.QuadPart);
}

Status Win32FileSystem::SetFileTime(Handle file, std::uint64_t lastWriteTime) {
  FILETIME written{};
  // The 64-bit FILETIME value is split into halves, e.g. 0x0000000100000002 gives high 1 and low
  // 2; the null creation and access times leave those two unchanged.
  written.dwLowDateTime = static_cast<DWORD>(lastWriteTime & 0xFFFFFFFFu);
  written.dwHighDateTime = static_cast<DWORD>(lastWriteTime >> 32);
  if (!::SetFileTime(AsHandle(file), nullptr, nullptr, &written)) return LastErrorStatus();
  return Status::Success();
}

// Copies attributes, volume serial, size halves and link count only; times and the file index are
// not returned.
Result<port::ByHandleFileInformation> Win32FileSystem::GetFileInformationByHandle(Handle file) {
  BY_HANDLE_FILE_INFORMATION data{};
  if (!::GetFileInformationByHandle(AsHandle(file), &data))
    return Result<port::ByHandleFileInformation>::Failure(::GetLastError());
  port::ByHandleFileInformation out;
  out.attributes = data.dwFileAttributes;
  out.volumeSerialNumber = data.dwVolumeSerialNumber;
  out.fileSizeHigh = data.nFileSizeHigh;
  out.fileSizeLow = data.nFileSizeLow;
  out.numberOfLinks = data.nNumberOfLinks;
  return Result<port::ByHandleFileInformation>::Success(out);
}

Result<std::u16string> Win32FileSystem::GetFinalPathNameByHandleW(Handle file) {
  using R = Result<std::u16string>;
  using FinalPathFn = DWORD(WINAPI*)(HANDLE, LPWSTR, DWORD, DWORD);
  static const auto finalPath =
      SystemFunction<FinalPathFn>(L"kernel32.dll", "GetFinalPathNameByHandleW");
  if (finalPath == nullptr) return R::Failure(ERROR_PROC_NOT_FOUND);
  constexpr DWORD kNormalizedDos = 0;  // FILE_NAME_NORMALIZED | VOLUME_NAME_DOS
  // A first buffer of 520 characters; a longer answer is asked once more with the size Windows
  // asks for (the object may move in between, hence the check).
  std::vector<wchar_t> buffer(520, L'\0');
  DWORD length =
      finalPath(AsHandle(file), buffer.data(), static_cast<DWORD>(buffer.size()), kNormalizedDos);
  // On a short buffer the function returns the size needed including the NUL, otherwise the length
  // without it; e.g. a 600-character path first returns 601, the buffer grows to 602 and the
  // second call returns 600.
  if (length >= buffer.size()) {
    buffer.assign(length + 1, L'\0');
    length =
        finalPath(AsHandle(file), buffer.data(), static_cast<DWORD>(buffer.size()), kNormalizedDos);
    if (length >= buffer.size()) return R::Failure(ERROR_INSUFFICIENT_BUFFER);
  }
  // Zero is the function's failure result, tested after any retry so the error comes from the last
  // call.
  if (length == 0) return R::Failure(::GetLastError());
  return R::Success(FromWide(buffer.data(), length));
}

// Sets or clears delete-on-close for an open handle; the handle must have been opened with delete
// access for Windows to accept it.
Status Win32FileSystem::SetFileDispositionInfo(Handle file, bool deleteFile) {
  using SetInformationFn = BOOL(WINAPI*)(HANDLE, int, LPVOID, DWORD);
  static const auto setInformation =
      SystemFunction<SetInformationFn>(L"kernel32.dll", "SetFileInformationByHandle");
  if (setInformation != nullptr) {
    constexpr int kFileDispositionInfo = 4;  // FILE_INFO_BY_HANDLE_CLASS
    // Mirrors the one-BOOLEAN layout the disposition class expects, so sizeof info is the size
    // passed.
    struct {
      BOOLEAN deleteFile;
    } info{static_cast<BOOLEAN>(deleteFile ? TRUE : FALSE)};
    if (!setInformation(AsHandle(file), kFileDispositionInfo, &info, sizeof info))
      return LastErrorStatus();
    return Status::Success();
  }
  // Before Vista: the native call SetFileInformationByHandle makes.
  struct IoStatusBlock {
    void* status;
    ULONG_PTR information;
  };
  using NtSetInformationFileFn = LONG(WINAPI*)(HANDLE, IoStatusBlock*, void*, ULONG, int);
  using StatusToErrorFn = ULONG(WINAPI*)(LONG);
  // Resolved once per process, like the kernel32 lookup above; a missing entry point makes every
  // later call fail with ERROR_PROC_NOT_FOUND.
  static const auto ntSetInformation =
      SystemFunction<NtSetInformationFileFn>(L"ntdll.dll", "NtSetInformationFile");
  static const auto toError =
      SystemFunction<StatusToErrorFn>(L"ntdll.dll", "RtlNtStatusToDosError");
  if (ntSetInformation == nullptr || toError == nullptr)
    return Status::Failure(ERROR_PROC_NOT_FOUND);
  constexpr int kFileDispositionInformation = 13;  // FILE_INFORMATION_CLASS
  // Receives the native call's status block; nothing reads it after the call.
  IoStatusBlock io{};
  BOOLEAN info = deleteFile ? TRUE : FALSE;
  const LONG status =
      ntSetInformation(AsHandle(file), &io, &info, sizeof info, kFileDispositionInformation);
  // A negative NTSTATUS is an error, converted to a Win32 code so callers see the same kind of
  // value as on the kernel32 path.
  if (status < 0) return Status::Failure(toError(status));
  return Status::Success();
}

Result<std::uint32_t> Win32FileSystem::GetFileAttributesW(const std::u16string& path) {
  const DWORD attributes = ::GetFileAttributesW(Wide(Seen(path)));
  // INVALID_FILE_ATTRIBUTES is the only failure signal, since any other value is a valid attribute
  // mask.
  if (attributes == INVALID_FILE_ATTRIBUTES)
    return Result<std::uint32_t>::Failure(::GetLastError());
  return Result<std::uint32_t>::Success(attributes);
}

Result<port::FileAttributeData> Win32FileSystem::GetFileAttributesExW(const std::u16string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!::GetFileAttributesExW(Wide(Seen(path)), GetFileExInfoStandard, &data))
    return Result<port::FileAttributeData>::Failure(::GetLastError());
  port::FileAttributeData out;
  out.attributes = data.dwFileAttributes;
  out.fileSizeHigh = data.nFileSizeHigh;
  out.fileSizeLow = data.nFileSizeLow;
  // Rejoins the FILETIME halves in the form SetFileTime expects, e.g. high 1 and low 2 give
  // 0x100000002.
  out.lastWriteTime = (static_cast<std::uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
                      data.ftLastWriteTime.dwLowDateTime;
  return Result<port::FileAttributeData>::Success(out);
}

Status Win32FileSystem::SetFileAttributesW(const std::u16string& path, std::uint32_t attributes) {
  if (!::SetFileAttributesW(Wide(Seen(path)), attributes)) return LastErrorStatus();
  return Status::Success();
}

Status Win32FileSystem::DeleteFileW(const std::u16string& path) {
  if (!::DeleteFileW(Wide(Seen(path)))) return LastErrorStatus();
  return Status::Success();
}

Status Win32FileSystem::RemoveDirectoryW(const std::u16string& path) {
  if (!::RemoveDirectoryW(Wide(Seen(path)))) return LastErrorStatus();
  return Status::Success();
}

Status Win32FileSystem::CreateDirectoryW(const std::u16string& path) {
  // Null security attributes give the new directory the default security descriptor.
  if (!::CreateDirectoryW(Wide(Seen(path)), nullptr)) return LastErrorStatus();
  return Status::Success();
}

Status Win32FileSystem::CopyFileW(const std::u16string& existing, const std::u16string& target,
                                  bool failIfExists) {
  // With failIfExists true the copy fails when the target already exists instead of overwriting
  // it.
  if (!::CopyFileW(Wide(Seen(existing)), Wide(Seen(target)), failIfExists ? TRUE : FALSE))
    return LastErrorStatus();
  return Status::Success();
}

Status Win32FileSystem::MoveFileExW(const std::u16string& existing, const std::u16string& target,
                                    std::uint32_t flags) {
  // A delayed move is carried out at the next boot, so both paths are passed as given instead of
  // through Seen.
  const bool atRestart = (flags & MOVEFILE_DELAY_UNTIL_REBOOT) != 0;
  const std::u16string from = atRestart ? existing : Seen(existing);
  // An empty target stays empty and becomes nullptr below, which with the reboot flag schedules
  // deletion of the source.
  const std::u16string to = target.empty() || atRestart ? target : Seen(target);
  if (!::MoveFileExW(Wide(from), to.empty() ? nullptr : Wide(to), flags)) return LastErrorStatus();
  return Status::Success();
}

Result<std::u16string> Win32FileSystem::GetShortPathNameW(const std::u16string& path) {
  const std::u16string seen = Seen(path);
  // A first buffer of 520 characters; a longer answer is asked once more with the size
  // Windows asks for (the path may change in between, hence the check).
  std::vector<wchar_t> buffer(520, L'\0');
  DWORD length = ::GetShortPathNameW(Wide(seen), buffer.data(), static_cast<DWORD>(buffer.size()));
  // Unlike the final-path call, a short buffer here returns the size including the NUL, so length
  // alone is enough when regrowing.
  if (length >= buffer.size()) {
    buffer.assign(length, L'\0');
    length = ::GetShortPathNameW(Wide(seen), buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length >= buffer.size()) return Result<std::u16string>::Failure(ERROR_INSUFFICIENT_BUFFER);
  }
  if (length == 0) return Result<std::u16string>::Failure(::GetLastError());
  // Builds the string up to the first NUL rather than using length.
  return Result<std::u16string>::Success(FromWide(std::wstring(buffer.data())));  // to the NUL
}

Result<port::FindFirst> Win32FileSystem::FindFirstFileW(const std::u16string& pattern) {
  WIN32_FIND_DATAW data{};
  // The search handle returned must be ended with FindClose, not CloseHandle.
  const HANDLE search = ::FindFirstFileW(Wide(Seen(pattern)), &data);
  if (search == INVALID_HANDLE_VALUE) return Result<port::FindFirst>::Failure(::GetLastError());
  port::FindFirst first;
  first.handle = reinterpret_cast<Handle>(search);
  first.data = FromFindData(data);
  return Result<port::FindFirst>::Success(std::move(first));
}

Result<port::FindData> Win32FileSystem::FindNextFileW(Handle search) {
  WIN32_FIND_DATAW data{};
  // End of the listing also arrives here as a failure, with ERROR_NO_MORE_FILES.
  if (!::FindNextFileW(AsHandle(search), &data))
    return Result<port::FindData>::Failure(::GetLastError());
  return Result<port::FindData>::Success(FromFindData(data));
}

Status Win32FileSystem::FindClose(Handle search) {
  if (!::FindClose(AsHandle(search))) return LastErrorStatus();
  return Status::Success();
}

port::ShellFileOperationResult Win32FileSystem::SHFileOperationW(
    const port::ShellFileOperation& operation) {
  // The lists end with a double NUL; the string's own terminator supplies the second one.
  const std::u16string from = Seen(operation.from);
  const std::u16string to = Seen(operation.to);
  SHFILEOPSTRUCTW op{};
  // No owner window, so any UI the shell shows has no parent.
  op.hwnd = nullptr;
  op.wFunc = operation.function;
  op.pFrom = Wide(from);
  // An empty target becomes nullptr, as a delete has no destination.
  op.pTo = to.empty() ? nullptr : Wide(to);
  op.fFlags = operation.flags;
  port::ShellFileOperationResult result;
  // Nonzero means failure; a user cancel is reported through the aborted flag rather than this
  // code.
  result.result = ::SHFileOperationW(&op);
  result.anyOperationsAborted = op.fAnyOperationsAborted != FALSE;
  return result;
}

Status Win32FileSystem::SetNamedSecurityInfoEmptyDacl(const std::u16string& path,
                                                      std::uint32_t securityInformation) {
  // An ACL with no entries: applied as the DACL it grants no access to anyone, unlike a null DACL.
  ACL empty{};
  // sizeof(ACL) covers just the header, enough for a list holding zero entries.
  if (!::InitializeAcl(&empty, sizeof(ACL), ACL_REVISION)) return LastErrorStatus();
  std::u16string target = Seen(path);
  const DWORD error =
      ::SetNamedSecurityInfoW(const_cast<wchar_t*>(Wide(target)), SE_FILE_OBJECT,
                              securityInformation, nullptr, nullptr, &empty, nullptr);
  return error == ERROR_SUCCESS ? Status::Success() : Status::Failure(error);
}

Status Win32FileSystem::AdjustTokenPrivilege(const std::string& privilegeName, bool enable) {
  UniqueKernelHandle token;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY,
                          token.out()))
    return LastErrorStatus();
  Status status = Status::Success();
  LUID luid{};
  if (!::LookupPrivilegeValueA(nullptr, privilegeName.c_str(), &luid)) {
    status = LastErrorStatus();
  } else {
    TOKEN_PRIVILEGES request{};
    request.PrivilegeCount = 1;
    request.Privileges[0].Luid = luid;
    // Attributes 0 disables the privilege for now while Windows fills previous with its earlier
    // state.
    request.Privileges[0].Attributes = 0;
    TOKEN_PRIVILEGES previous{};
    DWORD previousSize = sizeof(previous);
    if (!::AdjustTokenPrivileges(token.get(), FALSE, &request, sizeof(request), &previous,
                                 &previousSize)) {
      status = LastErrorStatus();
    } else {
      // If the first call changed nothing, previous may list no entries, so count and LUID are set
      // again before the enable bit is changed.
      previous.PrivilegeCount = 1;
      previous.Privileges[0].Luid = luid;
      if (enable)
        previous.Privileges[0].Attributes |= SE_PRIVILEGE_ENABLED;
      else
        previous.Privileges[0].Attributes &= ~static_cast<DWORD>(SE_PRIVILEGE_ENABLED);
      // Applies the edited earlier state, so the privilege ends up enabled or disabled as asked
      // while its other attribute bits are kept.
      if (!::AdjustTokenPrivileges(token.get(), FALSE, &previous, previousSize, nullptr, nullptr))
        status = LastErrorStatus();
    }
  }
  return status;
}

}  // namespace qoz::win32
