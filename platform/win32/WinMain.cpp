// qozun.exe's entry point: library loading restricted to the system folder, the Windows port
// under the journal of the run's changes, one run context, and Main, which ends the process through
// EndProgram on every path.
#include "app/Main.h"
#include "platform/journal/JournalingPort.h"
#include "platform/win32/Win32Port.h"
#include "platform/win32/WindowsHeaders.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  qoz::win32::RestrictLibraryLoading();
  qoz::win32::Win32Port port;
  qoz::journal::JournalingPort journaling(port.port());
  qoz::RunContext run(journaling.port());
  run.journal = &journaling.journal();
  qoz::Main(run);
  qoz::EndProgram(run, 0);
}
