// qozun.exe's entry point: the Windows port, one run context, and Main. In the interactive
// working run Main returns with the confirmation dialog on the screen; the message loop then
// runs until the dialog ends the process.
#include "app/Main.h"
#include "platform/win32/Win32Port.h"
#include "platform/win32/WindowsHeaders.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  qoz::win32::Win32Port port;
  qoz::RunContext run(port.port());
  qoz::Main(run);

  MSG message;
  while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
  qoz::EndProgram(run, 0);
}
