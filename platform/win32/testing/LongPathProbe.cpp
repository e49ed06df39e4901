// A probe for the demo and the end-to-end tests: prints the long form of each path argument
// (GetLongPathNameW), one a line in UTF-8, so that the short paths Windows keeps for the
// operations pending at the restart can be shown and compared by their real names. A path that
// cannot be resolved (it no longer exists) is printed unchanged. Exit code 0.
#include <cstdio>
#include <string>

#include "platform/win32/WindowsHeaders.h"

namespace {

std::string Utf8(const std::wstring& text) {
  const int size = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size,
                        nullptr, nullptr);
  return bytes;
}

std::wstring LongForm(const wchar_t* path) {
  const DWORD size = ::GetLongPathNameW(path, nullptr, 0);
  if (size == 0) return path;
  std::wstring result(size, L'\0');
  const DWORD length = ::GetLongPathNameW(path, result.data(), size);
  if (length == 0 || length >= size) return path;
  result.resize(length);
  return result;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  for (int i = 1; i < argc; ++i) std::printf("%s\n", Utf8(LongForm(argv[i])).c_str());
  return 0;
}
