// port::Processes over the Windows API: opening processes, their sessions, the two listings
// and termination.
//
// The process-status functions come from kernel32's K32 forms (Windows 7 on) or else from
// psapi.dll in the System folder; Toolhelp and QueryFullProcessImageNameW are looked up in
// kernel32. Nothing is imported at load time, so the program starts where they are missing
// (Windows 9x, NT 4, XP for QueryFullProcessImageNameW) and the call fails with
// ERROR_PROC_NOT_FOUND instead.
//
// Bitness: the x86 build under WOW64 cannot read the memory of 64-bit processes, so
// EnumProcessModules, GetModuleFileNameExW and the module snapshot fail for them with
// ERROR_PARTIAL_COPY; the x64 build reads them. That difference is not emulated: from Vista on
// the listing reads image paths with QueryFullProcessImageNameW, which works across bitness in
// both builds, and before Vista on 64-bit Windows (XP and Server 2003 x64) the x64 build only
// lists full paths where the x86 build falls back to file names, which matches the installed
// file more exactly, never less.
#include "platform/win32/Win32Processes.h"

#include <algorithm>
#include <cwchar>

#include "platform/win32/Win32Handles.h"
#include "platform/win32/WindowsHeaders.h"

// Toolhelp's declarations need <windows.h> before them.
#include <tlhelp32.h>

namespace qoz::win32 {

namespace {

HANDLE AsHandle(Handle handle) { return reinterpret_cast<HANDLE>(handle); }

// A function of psapi: the K32 form of kernel32, else the one psapi.dll exports.
template <class Function>
Function PsapiFunction(const char* kernelName, const char* psapiName) {
  if (const auto fn = SystemFunction<Function>(L"kernel32.dll", kernelName)) return fn;
  wchar_t folder[MAX_PATH] = {};
  const UINT length = ::GetSystemDirectoryW(folder, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return nullptr;
  // Loaded by its full path, never through the search path; it stays loaded.
  const std::wstring path = std::wstring(folder, length) + L"\\psapi.dll";
  HMODULE psapi = ::LoadLibraryW(path.c_str());
  if (psapi == nullptr) return nullptr;
  return reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(psapi, psapiName)));
}

using EnumProcessesFn = BOOL(WINAPI*)(DWORD*, DWORD, DWORD*);
using EnumProcessModulesFn = BOOL(WINAPI*)(HANDLE, HMODULE*, DWORD, DWORD*);
using GetModuleFileNameExFn = DWORD(WINAPI*)(HANDLE, HMODULE, LPWSTR, DWORD);
using SnapshotFn = HANDLE(WINAPI*)(DWORD, DWORD);
using Process32Fn = BOOL(WINAPI*)(HANDLE, PROCESSENTRY32W*);
using Module32Fn = BOOL(WINAPI*)(HANDLE, MODULEENTRY32W*);
using QueryImageFn = BOOL(WINAPI*)(HANDLE, DWORD, LPWSTR, PDWORD);

// Looked up on first use and kept once found (a failed look-up is tried again next time).
template <class Function>
Function Cached(Function& slot, Function (*find)()) {
  if (slot == nullptr) slot = find();
  return slot;
}

constexpr DWORD kLongPath = 32768;

std::u16string FixedText(const wchar_t* text, std::size_t capacity) {
  return FromWide(text, ::wcsnlen(text, capacity));
}

}  // namespace

std::uint32_t Win32Processes::GetCurrentProcessId() { return ::GetCurrentProcessId(); }

Result<Handle> Win32Processes::OpenProcess(std::uint32_t access, std::uint32_t processId) {
  HANDLE process = ::OpenProcess(access, FALSE, processId);
  if (process == nullptr) return Result<Handle>::Failure(::GetLastError());
  return Result<Handle>::Success(reinterpret_cast<Handle>(process));
}

Result<std::uint32_t> Win32Processes::ProcessIdToSessionId(std::uint32_t processId) {
  DWORD session = 0;
  if (!::ProcessIdToSessionId(processId, &session))
    return Result<std::uint32_t>::Failure(::GetLastError());
  return Result<std::uint32_t>::Success(session);
}

std::uint32_t Win32Processes::WTSGetActiveConsoleSessionId() {
  return ::WTSGetActiveConsoleSessionId();
}

Result<std::vector<std::uint32_t>> Win32Processes::EnumProcesses(std::uint32_t bufferBytes) {
  using R = Result<std::vector<std::uint32_t>>;
  static EnumProcessesFn slot = nullptr;
  const auto fn = Cached<EnumProcessesFn>(
      slot, [] { return PsapiFunction<EnumProcessesFn>("K32EnumProcesses", "EnumProcesses"); });
  if (fn == nullptr) return R::Failure(ERROR_PROC_NOT_FOUND);
  std::vector<DWORD> ids(bufferBytes / sizeof(DWORD) + 1);
  DWORD returned = 0;
  if (!fn(ids.data(), bufferBytes, &returned)) return R::Failure(::GetLastError());
  returned = std::min<DWORD>(returned, bufferBytes);
  return R::Success(
      std::vector<std::uint32_t>(ids.begin(), ids.begin() + returned / sizeof(DWORD)));
}

Result<std::vector<port::ModuleHandle>> Win32Processes::EnumProcessModules(Handle process) {
  using R = Result<std::vector<port::ModuleHandle>>;
  static EnumProcessModulesFn slot = nullptr;
  const auto fn = Cached<EnumProcessModulesFn>(slot, [] {
    return PsapiFunction<EnumProcessModulesFn>("K32EnumProcessModules", "EnumProcessModules");
  });
  if (fn == nullptr) return R::Failure(ERROR_PROC_NOT_FOUND);
  std::vector<HMODULE> modules(64);
  for (;;) {
    DWORD needed = 0;
    const DWORD bytes = static_cast<DWORD>(modules.size() * sizeof(HMODULE));
    if (!fn(AsHandle(process), modules.data(), bytes, &needed)) return R::Failure(::GetLastError());
    if (needed <= bytes) {
      modules.resize(needed / sizeof(HMODULE));
      break;
    }
    modules.resize(needed / sizeof(HMODULE));
  }
  std::vector<port::ModuleHandle> handles;
  handles.reserve(modules.size());
  for (HMODULE module : modules) handles.push_back(reinterpret_cast<port::ModuleHandle>(module));
  return R::Success(std::move(handles));
}

Result<std::u16string> Win32Processes::GetModuleFileNameExW(Handle process,
                                                            port::ModuleHandle module) {
  using R = Result<std::u16string>;
  static GetModuleFileNameExFn slot = nullptr;
  const auto fn = Cached<GetModuleFileNameExFn>(slot, [] {
    return PsapiFunction<GetModuleFileNameExFn>("K32GetModuleFileNameExW", "GetModuleFileNameExW");
  });
  if (fn == nullptr) return R::Failure(ERROR_PROC_NOT_FOUND);
  std::wstring path(kLongPath, L'\0');
  const DWORD length =
      fn(AsHandle(process), reinterpret_cast<HMODULE>(module), path.data(), kLongPath);
  if (length == 0) return R::Failure(::GetLastError());
  return R::Success(FromWide(path.data(), length));
}

Result<std::vector<port::ProcessEntry>> Win32Processes::SnapshotProcesses() {
  using R = Result<std::vector<port::ProcessEntry>>;
  const auto snapshot = SystemFunction<SnapshotFn>(L"kernel32.dll", "CreateToolhelp32Snapshot");
  const auto first = SystemFunction<Process32Fn>(L"kernel32.dll", "Process32FirstW");
  const auto next = SystemFunction<Process32Fn>(L"kernel32.dll", "Process32NextW");
  if (snapshot == nullptr || first == nullptr || next == nullptr)
    return R::Failure(ERROR_PROC_NOT_FOUND);
  UniqueKernelHandle handle(snapshot(TH32CS_SNAPPROCESS, 0));
  if (!handle) return R::Failure(::GetLastError());
  std::vector<port::ProcessEntry> entries;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof(entry);
  for (BOOL more = first(handle.get(), &entry); more; more = next(handle.get(), &entry)) {
    entries.push_back(
        {entry.th32ProcessID, FixedText(entry.szExeFile, MAX_PATH), entry.th32ParentProcessID});
    entry.dwSize = sizeof(entry);
  }
  const DWORD error = ::GetLastError();
  handle.reset();
  if (entries.empty() && error != ERROR_NO_MORE_FILES) return R::Failure(error);
  return R::Success(std::move(entries));
}

Result<std::u16string> Win32Processes::SnapshotFirstModulePath(std::uint32_t processId) {
  using R = Result<std::u16string>;
  const auto snapshot = SystemFunction<SnapshotFn>(L"kernel32.dll", "CreateToolhelp32Snapshot");
  const auto first = SystemFunction<Module32Fn>(L"kernel32.dll", "Module32FirstW");
  if (snapshot == nullptr || first == nullptr) return R::Failure(ERROR_PROC_NOT_FOUND);
  // A module snapshot can fail with ERROR_BAD_LENGTH while the process loads or unloads a
  // module; Windows asks to try again.
  UniqueKernelHandle handle;
  DWORD error = ERROR_BAD_LENGTH;
  for (int attempt = 0; attempt < 5 && error == ERROR_BAD_LENGTH; ++attempt) {
    handle.reset(snapshot(TH32CS_SNAPMODULE | TH32CS_SNAPMODULE32, processId));
    error = handle ? ERROR_SUCCESS : ::GetLastError();
  }
  if (!handle) return R::Failure(error);
  MODULEENTRY32W module{};
  module.dwSize = sizeof(module);
  const BOOL found = first(handle.get(), &module);
  error = found ? ERROR_SUCCESS : ::GetLastError();
  handle.reset();
  if (!found) return R::Failure(error);
  return R::Success(FixedText(module.szExePath, MAX_PATH));
}

Result<std::u16string> Win32Processes::QueryFullProcessImageNameW(Handle process) {
  using R = Result<std::u16string>;
  const auto fn = SystemFunction<QueryImageFn>(L"kernel32.dll", "QueryFullProcessImageNameW");
  if (fn == nullptr) return R::Failure(ERROR_PROC_NOT_FOUND);
  std::wstring path(kLongPath, L'\0');
  DWORD length = kLongPath;
  if (!fn(AsHandle(process), 0, path.data(), &length)) return R::Failure(::GetLastError());
  return R::Success(FromWide(path.data(), length));
}

Status Win32Processes::TerminateProcess(Handle process, std::uint32_t exitCode) {
  if (!::TerminateProcess(AsHandle(process), exitCode)) return Status::Failure(::GetLastError());
  return Status::Success();
}

}  // namespace qoz::win32
