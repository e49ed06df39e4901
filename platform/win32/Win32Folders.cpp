#include "platform/win32/Win32Folders.h"

#include <vector>

#include "platform/win32/WindowsHeaders.h"
// clang-format off
#include <shlobj.h>
// clang-format on

namespace qoz::win32 {
namespace {

// Calls a kernel folder function with a buffer of `bufferLength` characters and hands back the
// buffer as the function left it.
template <class Call>
Result<port::BufferAnswer> CallWithBuffer(std::uint32_t bufferLength, Call call) {
  std::vector<wchar_t> buffer(bufferLength + 1, L'\0');  // one spare NUL for a zero length
  const UINT length = call(bufferLength == 0 ? nullptr : buffer.data(), bufferLength);
  if (length == 0) return Result<port::BufferAnswer>::Failure(::GetLastError());
  port::BufferAnswer answer;
  answer.length = length;
  answer.buffer = FromWide(buffer.data(), bufferLength);
  return Result<port::BufferAnswer>::Success(std::move(answer));
}

}  // namespace

Result<std::u16string> Win32Folders::SHGetSpecialFolderLocation(std::int32_t csidl) {
  PIDLIST_ABSOLUTE items = nullptr;
  const HRESULT located = ::SHGetSpecialFolderLocation(nullptr, csidl, &items);
  if (located != S_OK) {
    if (items != nullptr) ::CoTaskMemFree(items);
    return Result<std::u16string>::Failure(
        static_cast<std::uint32_t>(FAILED(located) ? located : E_FAIL));
  }
  // SHGetPathFromIDListEx (Vista on) takes the buffer's size; the older SHGetPathFromIDListW,
  // all that Windows XP has, assumes MAX_PATH, which a 2048-character buffer also satisfies.
  using PathFromItemsEx = BOOL(WINAPI*)(PCIDLIST_ABSOLUTE, PWSTR, DWORD, GPFIDL_FLAGS);
  static const auto pathFromItemsEx =
      SystemFunction<PathFromItemsEx>(L"shell32.dll", "SHGetPathFromIDListEx");
  std::vector<wchar_t> buffer(2048, L'\0');
  const BOOL converted =
      pathFromItemsEx != nullptr
          ? pathFromItemsEx(items, buffer.data(), static_cast<DWORD>(buffer.size()), GPFIDL_DEFAULT)
          : ::SHGetPathFromIDListW(items, buffer.data());
  ::CoTaskMemFree(items);
  if (!converted) return Result<std::u16string>::Failure(ERROR_PATH_NOT_FOUND);
  buffer.back() = L'\0';
  return Result<std::u16string>::Success(FromWide(std::wstring(buffer.data())));
}

Result<port::BufferAnswer> Win32Folders::GetTempPathW(std::uint32_t bufferLength) {
  return CallWithBuffer(bufferLength,
                        [](wchar_t* b, UINT n) { return static_cast<UINT>(::GetTempPathW(n, b)); });
}

Result<port::BufferAnswer> Win32Folders::GetWindowsDirectoryW(std::uint32_t bufferLength) {
  return CallWithBuffer(bufferLength,
                        [](wchar_t* b, UINT n) { return ::GetWindowsDirectoryW(b, n); });
}

Result<port::BufferAnswer> Win32Folders::GetSystemDirectoryW(std::uint32_t bufferLength) {
  return CallWithBuffer(bufferLength,
                        [](wchar_t* b, UINT n) { return ::GetSystemDirectoryW(b, n); });
}

Result<port::BufferAnswer> Win32Folders::GetSystemWow64DirectoryW(std::uint32_t bufferLength) {
  // Exported from XP on; older releases do not have it.
  using Fn = UINT(WINAPI*)(LPWSTR, UINT);
  static const auto fn = SystemFunction<Fn>(L"kernel32.dll", "GetSystemWow64DirectoryW");
  if (fn == nullptr) return Result<port::BufferAnswer>::Failure(ERROR_PROC_NOT_FOUND);
  return CallWithBuffer(bufferLength, [](wchar_t* b, UINT n) { return fn(b, n); });
}

void Win32Folders::NotifyAssociationsChanged() {
  ::SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
}

}  // namespace qoz::win32
