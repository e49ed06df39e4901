// A probe for the end-to-end tests: tells whether a named mutex exists on the machine.
// Exit code 1: it exists; 0: it does not; 2: bad arguments.
#include <cstdio>

#include "platform/win32/WindowsHeaders.h"

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) return 2;
  HANDLE mutex = ::OpenMutexW(SYNCHRONIZE, FALSE, argv[1]);
  if (mutex == nullptr) {
    std::printf("absent (error %lu)\n", ::GetLastError());
    return 0;
  }
  ::CloseHandle(mutex);
  std::printf("present\n");
  return 1;
}
