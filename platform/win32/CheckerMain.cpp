// qozcheck.exe's entry point: a console program that checks a definition file against this
// machine (its protected folders, its registry) through the Windows port. The findings go to
// the console as UTF-16, or, when redirected, as UTF-8. The exit code is the checker's.
#include <string>
#include <vector>

#include "checker/CheckerCommandLine.h"
#include "checker/Finding.h"
#include "platform/win32/Win32Port.h"
#include "platform/win32/WindowsHeaders.h"

namespace {

void Write(DWORD which, const std::string& utf8) {
  if (utf8.empty()) return;
  const HANDLE handle = ::GetStdHandle(which);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return;
  DWORD mode = 0;
  DWORD written = 0;
  if (::GetConsoleMode(handle, &mode)) {
    const int length =
        ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    if (length <= 0) return;
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(),
                          length);
    ::WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
    return;
  }
  ::WriteFile(handle, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
}

// The full path of the file as Windows resolves it against the working folder.
std::u16string FullPathOf(const std::u16string& file) {
  const wchar_t* name = qoz::win32::Wide(file);
  const DWORD needed = ::GetFullPathNameW(name, 0, nullptr, nullptr);
  if (needed == 0) return file;
  std::wstring full(needed, L'\0');
  const DWORD length = ::GetFullPathNameW(name, needed, full.data(), nullptr);
  if (length == 0 || length >= needed) return file;
  full.resize(length);
  return qoz::win32::FromWide(full);
}

qoz::checker::CheckerOutput Run(int argc, wchar_t** argv) {
  std::vector<std::u16string> arguments;
  for (int i = 1; i < argc; ++i)
    arguments.push_back(qoz::win32::FromWide(argv[i], wcslen(argv[i])));
  const qoz::checker::CheckerArguments parsed = qoz::checker::ParseCheckerArguments(arguments);
  if (parsed.help) return {qoz::checker::CheckerHelpText(), "", qoz::checker::kExitClean};
  if (!parsed.error.empty()) return qoz::checker::ArgumentError(parsed.error);
  if (!parsed.windowsPath.empty())
    return qoz::checker::ArgumentError(
        u"--at is for the Linux build: here the file is checked "
        u"where it is");
  qoz::win32::Win32Port machine;
  return qoz::checker::RunCheck(machine.port(), FullPathOf(parsed.file), parsed.file, parsed.json);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const qoz::checker::CheckerOutput output = Run(argc, argv);
  Write(STD_OUTPUT_HANDLE, output.out);
  Write(STD_ERROR_HANDLE, output.err);
  return output.exitCode;
}
