// A child program for the conformance tests of starting programs. It ends with the exit code
// its first argument that begins with a digit gives (a program path with blanks, unquoted,
// reaches it as several arguments); "/record:<path>" makes it first write its command line and its
// working folder (UTF-16LE, a line feed between them) into that file, "/sleep:<ms>" makes it
// wait before it ends. Built as a console program (exit_probe.exe) and as a windowed one
// (exit_probe_window.exe); exit code 255: no number among the arguments.
#include <cwchar>
#include <cwctype>
#include <string>

#include "platform/win32/WindowsHeaders.h"

namespace {

void Record(const wchar_t* path) {
  std::wstring text = ::GetCommandLineW();
  wchar_t folder[MAX_PATH] = {};
  const DWORD length = ::GetCurrentDirectoryW(MAX_PATH, folder);
  text += L'\n';
  text.append(folder, length < MAX_PATH ? length : 0);
  HANDLE file =
      ::CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  ::WriteFile(file, text.data(), static_cast<DWORD>(text.size() * sizeof(wchar_t)), &written,
              nullptr);
  ::CloseHandle(file);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  int exitCode = -1;
  DWORD sleepMs = 0;
  for (int i = 1; i < argc; ++i) {
    if (exitCode < 0 && std::iswdigit(argv[i][0]))
      exitCode = static_cast<int>(std::wcstoul(argv[i], nullptr, 10));
    if (std::wcsncmp(argv[i], L"/record:", 8) == 0) Record(argv[i] + 8);
    if (std::wcsncmp(argv[i], L"/sleep:", 7) == 0) sleepMs = std::wcstoul(argv[i] + 7, nullptr, 10);
  }
  if (sleepMs != 0) ::Sleep(sleepMs);
  return exitCode < 0 ? 255 : exitCode;
}
