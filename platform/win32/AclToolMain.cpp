// qozacl.exe's entry point: a 64-bit console program. It restricts library loading to the
// system folder (it runs elevated from a temporary folder), builds the parts of the Windows
// port the tool works through, runs the tool on the whole command line (split as the C
// runtime splits it) and writes its messages: to the console as UTF-16, or, when redirected,
// as UTF-8. The tool's exit code is the process's.
#include "platform/win32/Win32FileSystem.h"
#include "platform/win32/Win32Registry.h"
#include "platform/win32/Win32Security.h"
#include "platform/win32/Win32System.h"
#include "platform/win32/WindowsHeaders.h"
#include "tools/acltool/AclTool.h"

namespace {

void Write(DWORD which, const std::u16string& text) {
  if (text.empty()) return;
  const HANDLE handle = ::GetStdHandle(which);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return;
  DWORD mode = 0;
  DWORD written = 0;
  if (::GetConsoleMode(handle, &mode)) {
    ::WriteConsoleW(handle, qoz::win32::Wide(text), static_cast<DWORD>(text.size()), &written,
                    nullptr);
    return;
  }
  const int bytes =
      ::WideCharToMultiByte(CP_UTF8, 0, qoz::win32::Wide(text), static_cast<int>(text.size()),
                            nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return;
  std::string utf8(static_cast<std::size_t>(bytes), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, qoz::win32::Wide(text), static_cast<int>(text.size()),
                        utf8.data(), bytes, nullptr, nullptr);
  ::WriteFile(handle, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
}

}  // namespace

int wmain() {
  qoz::win32::RestrictLibraryLoading();
  qoz::win32::Win32System system;
  qoz::win32::Win32FileSystem files{system};
  qoz::win32::Win32Registry registry;
  qoz::win32::Win32Security security;
  qoz::acltool::AclToolPort port{security, files, registry, system};
  const wchar_t* line = ::GetCommandLineW();
  const qoz::acltool::ToolRun run =
      qoz::acltool::RunAclToolCommandLine(port, qoz::win32::FromWide(line, wcslen(line)));
  Write(STD_OUTPUT_HANDLE, run.out);
  Write(STD_ERROR_HANDLE, run.err);
  return run.exitCode;
}
