/*
 * Passes font-file queries, loads and unloads on to GDI, mapping each path through the shared
 * Win32System's SeenPath first, so that the 64-bit build touches the file a 32-bit process would
 * reach. GetFontResourceInfoW is looked up in gdi32 on every call.
 */
#include "platform/win32/Win32Fonts.h"

#include <algorithm>
#include <vector>

#include "platform/win32/WindowsHeaders.h"

namespace qoz::win32 {

Result<std::u16string> Win32Fonts::GetFontResourceInfoW(const std::u16string& path,
                                                        std::uint32_t bufferChars,
                                                        std::uint32_t queryType) {
  using R = Result<std::u16string>;
  using Fn = BOOL(WINAPI*)(LPCWSTR, LPDWORD, LPVOID, DWORD);
  const auto fn = SystemFunction<Fn>(L"gdi32.dll", "GetFontResourceInfoW");
  if (fn == nullptr) return R::Failure(ERROR_PROC_NOT_FOUND);
  std::vector<wchar_t> buffer(bufferChars + 1, L'\0');
  // GDI takes the capacity in bytes and writes back the byte count it filled.
  DWORD size = bufferChars * sizeof(wchar_t);  // in bytes, as GDI counts it
  ::SetLastError(ERROR_SUCCESS);
  if (!fn(Wide(system_.SeenPath(path)), &size, buffer.data(), queryType)) {
    const DWORD error = ::GetLastError();
    // The last error was cleared before the call, so a FALSE with no error set is told apart and
    // reported as ERROR_INVALID_PARAMETER.
    return R::Failure(error == ERROR_SUCCESS ? ERROR_INVALID_PARAMETER : error);
  }
  // Bytes are halved to characters and capped at the buffer: a size of 40 with bufferChars 16
  // gives 16 characters.
  const std::size_t chars = std::min<std::size_t>(size / sizeof(wchar_t), bufferChars);
  return R::Success(FromWide(buffer.data(), chars));
}

std::int32_t Win32Fonts::AddFontResourceW(const std::u16string& path) {
  return ::AddFontResourceW(Wide(system_.SeenPath(path)));
}

bool Win32Fonts::RemoveFontResourceW(const std::u16string& path) {
  return ::RemoveFontResourceW(Wide(system_.SeenPath(path))) != FALSE;
}

}  // namespace qoz::win32
