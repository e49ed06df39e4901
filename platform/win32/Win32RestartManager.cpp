/*
 * Forwards Restart Manager calls to rstrtmgr.dll without linking against it. Function loads the
 * library on first need and looks up the named export on every call. Each public method gets its
 * function there and turns a missing library or export into a Failure with that code. It then
 * passes its arguments on and maps any return other than ERROR_SUCCESS to Failure. The caller
 * keeps the library's order: start a session for its handle and key, register files, list or shut
 * down the processes using them, then end the session. Once a load succeeds, library_ keeps the
 * DLL loaded for this object's lifetime.
 */
#include "platform/win32/Win32RestartManager.h"

#include <restartmanager.h>

#include <string>

#include "platform/win32/WindowsHeaders.h"

namespace qoz::win32 {
namespace {

// Length of the key buffer. UpToNul stops at this many characters even if the library writes no
// terminator.
constexpr std::size_t kKeyBufferLength = 255;

// Copies at most capacity characters, stopping at the first NUL, so a fixed-size field with no
// terminator converts without reading past its end.
std::u16string UpToNul(const WCHAR* text, std::size_t capacity) {
  std::size_t length = 0;
  while (length < capacity && text[length] != L'\0') ++length;
  return FromWide(text, length);
}

}  // namespace

void* Win32RestartManager::Function(const char* name, std::uint32_t& error) {
  if (!library_.ok()) {
    const std::wstring folder = SystemDllFolder();
    // With no System folder path there is nothing to load by full path, so no load is tried.
    if (folder.empty()) {
      error = ERROR_MOD_NOT_FOUND;
      return nullptr;
    }
    library_.reset(::LoadLibraryW((folder + L"\\rstrtmgr.dll").c_str()));
    // A failed load leaves library_ empty, so the next call tries again. A last error of zero is
    // still reported as ERROR_MOD_NOT_FOUND, so the caller always gets a nonzero code with the
    // null.
    if (!library_.ok()) {
      error = ::GetLastError();
      if (error == 0) error = ERROR_MOD_NOT_FOUND;
      return nullptr;
    }
  }
  void* function = reinterpret_cast<void*>(::GetProcAddress(library_.get(), name));
  // The library stays loaded when an export is missing; only this call fails.
  if (function == nullptr) error = ERROR_PROC_NOT_FOUND;
  return function;
}

Result<port::RmSession> Win32RestartManager::RmStartSession(std::uint32_t flags) {
  using Fn = DWORD(WINAPI*)(DWORD*, DWORD, WCHAR*);
  std::uint32_t error = 0;
  const auto fn = reinterpret_cast<Fn>(Function("RmStartSession", error));
  if (fn == nullptr) return Result<port::RmSession>::Failure(error);
  DWORD handle = 0;
  // Room for far more than the key's CCH_RM_SESSION_KEY characters and its NUL.
  WCHAR key[kKeyBufferLength] = {};
  const DWORD result = fn(&handle, flags, key);
  if (result != ERROR_SUCCESS) return Result<port::RmSession>::Failure(result);
  return Result<port::RmSession>::Success({handle, UpToNul(key, kKeyBufferLength)});
}

Status Win32RestartManager::RmRegisterResources(std::uint32_t session,
                                                const std::vector<std::u16string>& files) {
  using Fn = DWORD(WINAPI*)(DWORD, UINT, LPCWSTR[], UINT, RM_UNIQUE_PROCESS[], UINT, LPCWSTR[]);
  std::uint32_t error = 0;
  const auto fn = reinterpret_cast<Fn>(Function("RmRegisterResources", error));
  if (fn == nullptr) return Status::Failure(error);
  std::vector<LPCWSTR> names;
  names.reserve(files.size());
  for (const std::u16string& file : files) names.push_back(Wide(file));
  // Only files are registered; the process and service arrays are passed as zero counts with null
  // pointers. An empty file list passes null rather than an empty vector's data pointer.
  const DWORD result = fn(session, static_cast<UINT>(names.size()),
                          names.empty() ? nullptr : names.data(), 0, nullptr, 0, nullptr);
  return result == ERROR_SUCCESS ? Status::Success() : Status::Failure(result);
}

port::RmList Win32RestartManager::RmGetList(std::uint32_t session, std::uint32_t capacity) {
  using Fn = DWORD(WINAPI*)(DWORD, UINT*, UINT*, RM_PROCESS_INFO[], LPDWORD);
  port::RmList list;
  std::uint32_t error = 0;
  const auto fn = reinterpret_cast<Fn>(Function("RmGetList", error));
  if (fn == nullptr) {
    list.result = error;
    return list;
  }
  // entries holds capacity records; the call fills up to count of them and reports in needed how
  // many exist. With capacity 0 no array is passed, so the call serves only to learn needed.
  std::vector<RM_PROCESS_INFO> entries(capacity);
  UINT needed = 0;
  UINT count = capacity;
  DWORD reasons = 0;
  list.result = fn(session, &needed, &count, entries.empty() ? nullptr : entries.data(), &reasons);
  // needed and rebootReasons are stored before the result check, so a failed call such as
  // ERROR_MORE_DATA still tells the caller what capacity to retry with.
  list.needed = needed;
  list.rebootReasons = reasons;
  if (list.result != ERROR_SUCCESS) return list;
  // The returned count is clamped to capacity, so the loop never indexes past entries.
  if (count > capacity) count = capacity;
  for (UINT i = 0; i < count; ++i) {
    const RM_PROCESS_INFO& entry = entries[i];
    port::RmProcessInfo info;
    info.processId = entry.Process.dwProcessId;
    // Each name field holds its maximum length plus one characters; UpToNul stops at the field's
    // end when no NUL is present.
    info.appName = UpToNul(entry.strAppName, CCH_RM_MAX_APP_NAME + 1);
    info.serviceShortName = UpToNul(entry.strServiceShortName, CCH_RM_MAX_SVC_NAME + 1);
    info.applicationType = static_cast<std::uint32_t>(entry.ApplicationType);
    info.appStatus = entry.AppStatus;
    info.sessionId = entry.TSSessionId;
    info.restartable = entry.bRestartable != FALSE;
    list.processes.push_back(std::move(info));
  }
  return list;
}

Status Win32RestartManager::RmShutdown(std::uint32_t session, std::uint32_t flags) {
  using Fn = DWORD(WINAPI*)(DWORD, ULONG, RM_WRITE_STATUS_CALLBACK);
  std::uint32_t error = 0;
  const auto fn = reinterpret_cast<Fn>(Function("RmShutdown", error));
  if (fn == nullptr) return Status::Failure(error);
  // No status callback is passed, so shutdown progress is not reported to the caller.
  const DWORD result = fn(session, flags, nullptr);
  return result == ERROR_SUCCESS ? Status::Success() : Status::Failure(result);
}

Status Win32RestartManager::RmEndSession(std::uint32_t session) {
  using Fn = DWORD(WINAPI*)(DWORD);
  std::uint32_t error = 0;
  const auto fn = reinterpret_cast<Fn>(Function("RmEndSession", error));
  if (fn == nullptr) return Status::Failure(error);
  const DWORD result = fn(session);
  return result == ERROR_SUCCESS ? Status::Success() : Status::Failure(result);
}

}  // namespace qoz::win32
