// A plain DLL of the demo program: the shared components counted under SharedDLLs and the
// library that demo_dll_holder.exe keeps loaded are copies of it.
#include "platform/win32/WindowsHeaders.h"

extern "C" __declspec(dllexport) int __stdcall DemoLibraryVersion() { return 1; }
