// The one gateway to <windows.h>, for platform/win32 only, with the string conversions
// between the system's UTF-16 text and the Windows API's wide strings (wchar_t is 16 bits on
// Windows).
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef UNICODE
#define UNICODE
#endif
#include <windows.h>

#include <string>

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows wide characters are UTF-16");

namespace qoz::win32 {

inline const wchar_t* Wide(const std::u16string& text) {
  return reinterpret_cast<const wchar_t*>(text.c_str());
}

inline std::u16string FromWide(const wchar_t* text, std::size_t length) {
  return std::u16string(reinterpret_cast<const char16_t*>(text), length);
}

inline std::u16string FromWide(const std::wstring& text) {
  return FromWide(text.data(), text.size());
}

// A function of a system DLL that older Windows releases lack, looked up when first used.
template <class Function>
Function SystemFunction(const wchar_t* module, const char* name) {
  HMODULE handle = GetModuleHandleW(module);
  if (handle == nullptr) return nullptr;
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(handle, name)));
}

// Our programs run from temporary folders, possibly elevated: a library that somebody put
// beside them must never be loaded in place of the system's. From here on, libraries that
// the program loads come from the system folder only (SetDefaultDllDirectories, present from
// Windows 8 and on updated Vista and 7); where that is missing, at least the current folder
// leaves the search (SetDllDirectoryW with an empty folder).
inline void RestrictLibraryLoading() {
  using SetDefaultFn = BOOL(WINAPI*)(DWORD);
  using SetDirectoryFn = BOOL(WINAPI*)(LPCWSTR);
  constexpr DWORD kSearchSystem32 = 0x00000800;  // LOAD_LIBRARY_SEARCH_SYSTEM32
  const auto setDefault = SystemFunction<SetDefaultFn>(L"kernel32.dll", "SetDefaultDllDirectories");
  if (setDefault != nullptr && setDefault(kSearchSystem32)) return;
  const auto setDirectory = SystemFunction<SetDirectoryFn>(L"kernel32.dll", "SetDllDirectoryW");
  if (setDirectory != nullptr) setDirectory(L"");
}

// The folder that holds the system DLLs of this build's bitness, without a trailing backslash;
// empty when Windows does not say. Under WOW64 the 32-bit DLLs are in SysWOW64, whatever the
// file redirection of the calling thread.
inline std::wstring SystemDllFolder() {
  wchar_t folder[MAX_PATH] = {};
#if !defined(_WIN64)
  using Fn = UINT(WINAPI*)(LPWSTR, UINT);
  static const auto wow64 = SystemFunction<Fn>(L"kernel32.dll", "GetSystemWow64DirectoryW");
  if (wow64 != nullptr) {
    const UINT length = wow64(folder, MAX_PATH);
    if (length != 0 && length < MAX_PATH) return std::wstring(folder, length);
  }
#endif
  const UINT length = ::GetSystemDirectoryW(folder, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return {};
  return std::wstring(folder, length);
}

}  // namespace qoz::win32
