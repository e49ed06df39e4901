#include "platform/win32/Win32Clock.h"

#include "platform/win32/WindowsHeaders.h"

namespace qoz::win32 {

port::LocalTime Win32Clock::GetLocalTime() {
  SYSTEMTIME t{};
  ::GetLocalTime(&t);
  return {t.wYear, t.wMonth, t.wDayOfWeek, t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds};
}

namespace {

// GetTickCount64 arrived with Vista; before it the 32-bit count is all there is.
ULONGLONG WINAPI TickCount64() {
  using Fn = ULONGLONG(WINAPI*)();
  static const auto fn = SystemFunction<Fn>(L"kernel32.dll", "GetTickCount64");
  return fn != nullptr ? fn() : ::GetTickCount();
}

}  // namespace

std::uint64_t Win32Clock::GetTickCount64() { return TickCount64(); }

}  // namespace qoz::win32

#if defined(__i386__)
// The statically linked thread library calls GetTickCount64 through its import slot, which
// would make the 32-bit program refuse to load on Windows XP. This definition of the slot
// takes the place of kernel32's, so the call finds the function when Windows has it and the
// 32-bit count when it does not. (scripts/check-binaries.sh keeps the imports to XP's.)
extern "C" {
ULONGLONG(WINAPI* qoz_GetTickCount64_slot)
() __asm__("__imp__GetTickCount64@0") = qoz::win32::TickCount64;
}
#endif

namespace qoz::win32 {

void Win32Clock::Sleep(std::uint32_t milliseconds) { ::Sleep(milliseconds); }

}  // namespace qoz::win32
