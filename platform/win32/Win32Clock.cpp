#include "platform/win32/Win32Clock.h"

#include "platform/win32/WindowsHeaders.h"

namespace qoz::win32 {

port::LocalTime Win32Clock::GetLocalTime() {
  SYSTEMTIME t{};
  ::GetLocalTime(&t);
  return {t.wYear, t.wMonth, t.wDayOfWeek, t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds};
}

std::uint64_t Win32Clock::GetTickCount64() {
  // GetTickCount64 arrived with Vista; before it the 32-bit count is all there is.
  using Fn = ULONGLONG(WINAPI*)();
  static const auto fn = SystemFunction<Fn>(L"kernel32.dll", "GetTickCount64");
  return fn != nullptr ? fn() : ::GetTickCount();
}

void Win32Clock::Sleep(std::uint32_t milliseconds) { ::Sleep(milliseconds); }

}  // namespace qoz::win32
