// A program of the demo installation that keeps a DLL of the installation loaded until it is
// ended from outside, so that the uninstaller meets a file in use.
//   demo_dll_holder.exe <path of the DLL>
// Exit code 2: no argument; 3: the DLL could not be loaded. Otherwise it never ends by itself.
#include "platform/win32/WindowsHeaders.h"

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) return 2;
  HMODULE library = ::LoadLibraryW(argv[1]);
  if (library == nullptr) return 3;
  ::Sleep(INFINITE);
  ::FreeLibrary(library);
  return 0;
}
