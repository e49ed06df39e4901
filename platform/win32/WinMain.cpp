// qozun.exe's entry point: library loading restricted to the system folder, the Windows port,
// one run context, and Main, which ends the process through EndProgram on every path.
#include "app/Main.h"
#include "platform/win32/Win32Port.h"
#include "platform/win32/WindowsHeaders.h"

namespace {

// The working copy runs from the temporary folder, possibly elevated: a library that somebody
// put beside it must never be loaded in place of the system's. From here on, libraries that
// the program loads come from the system folder only (SetDefaultDllDirectories, present from
// Windows 8 and on updated Vista and 7); where that is missing, at least the current folder
// leaves the search (SetDllDirectoryW with an empty folder).
void RestrictLibraryLoading() {
  using SetDefaultFn = BOOL(WINAPI*)(DWORD);
  using SetDirectoryFn = BOOL(WINAPI*)(LPCWSTR);
  constexpr DWORD kSearchSystem32 = 0x00000800;  // LOAD_LIBRARY_SEARCH_SYSTEM32
  const auto setDefault =
      qoz::win32::SystemFunction<SetDefaultFn>(L"kernel32.dll", "SetDefaultDllDirectories");
  if (setDefault != nullptr && setDefault(kSearchSystem32)) return;
  const auto setDirectory =
      qoz::win32::SystemFunction<SetDirectoryFn>(L"kernel32.dll", "SetDllDirectoryW");
  if (setDirectory != nullptr) setDirectory(L"");
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  RestrictLibraryLoading();
  qoz::win32::Win32Port port;
  qoz::RunContext run(port.port());
  qoz::Main(run);
  qoz::EndProgram(run, 0);
}
