/*
 * Polls for a visible top-level window of class "QozunDialog" with the given caption and, once
 * found, writes a geometry file for a test script to read. The file holds the process id, the
 * window rectangle, an estimated close-box point and the centre and caption of each visible Button
 * child. WatchDialog runs the polling on its own thread, so the caller can show the dialog
 * meanwhile and join afterwards. The data goes to a temporary name first and is then renamed, so a
 * reader finds either no file or a complete one. If no dialog appears within about 15 seconds,
 * nothing is written.
 */
#include "platform/win32/testing/DialogWatcher.h"

#include <cstdio>

#include "platform/win32/WindowsHeaders.h"

namespace qoz::win32::testing {
namespace {

// Writes a line of text to the file as UTF-8.
void WriteLine(FILE* file, const std::wstring& line) {
  // The first call, with no buffer, returns the byte count needed; the length is passed
  // explicitly, so no terminating NUL is counted or written.
  const int size = ::WideCharToMultiByte(CP_UTF8, 0, line.c_str(), static_cast<int>(line.size()),
                                         nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, line.c_str(), static_cast<int>(line.size()), utf8.data(), size,
                        nullptr, nullptr);
  std::fputs((utf8 + "\n").c_str(), file);
}

BOOL CALLBACK WriteButton(HWND child, LPARAM file) {
  wchar_t className[32] = {};
  ::GetClassNameW(child, className, 32);
  // Class names are compared without regard to case; hidden buttons and non-button children are
  // skipped, and TRUE keeps the enumeration going.
  if (::lstrcmpiW(className, L"Button") != 0 || !::IsWindowVisible(child)) return TRUE;
  wchar_t text[128] = {};
  ::GetWindowTextW(child, text, 128);
  RECT r{};
  ::GetWindowRect(child, &r);
  // The point written is the rectangle's centre in screen coordinates, for example left 100 and
  // right 180 give x 140.
  WriteLine(reinterpret_cast<FILE*>(file), L"button " + std::wstring(text) + L" " +
                                               std::to_wstring((r.left + r.right) / 2) + L" " +
                                               std::to_wstring((r.top + r.bottom) / 2));
  return TRUE;
}

void Watch(std::wstring caption) {
  // 300 attempts with 50 ms pauses give the dialog about 15 seconds to appear.
  for (int attempt = 0; attempt < 300; ++attempt) {
    HWND dialog = ::FindWindowW(L"QozunDialog", caption.c_str());
    if (dialog != nullptr && ::IsWindowVisible(dialog)) {
      ::Sleep(200);  // let it paint
      RECT r{};
      ::GetWindowRect(dialog, &r);
      // The temporary name is renamed once the file is closed, so a reader never sees a
      // half-written geometry file.
      FILE* file = ::_wfopen(L"notice-geometry.tmp", L"wb");
      if (file == nullptr) return;
      std::fprintf(file, "pid %lu\n", ::GetCurrentProcessId());
      std::fprintf(file, "window %ld %ld %ld %ld\n", r.left, r.top, r.right, r.bottom);
      // The close box is the rightmost caption button.
      std::fprintf(
          file, "close %ld %ld\n",
          r.right - ::GetSystemMetrics(SM_CXFIXEDFRAME) - ::GetSystemMetrics(SM_CXSIZE) / 2 - 2,
          r.top + ::GetSystemMetrics(SM_CYFIXEDFRAME) + ::GetSystemMetrics(SM_CYCAPTION) / 2);
      ::EnumChildWindows(dialog, WriteButton, reinterpret_cast<LPARAM>(file));
      std::fclose(file);
      ::MoveFileExW(L"notice-geometry.tmp", L"notice-geometry.txt", MOVEFILE_REPLACE_EXISTING);
      return;
    }
    ::Sleep(50);
  }
}

}  // namespace

std::thread WatchDialog(std::wstring caption) { return std::thread(Watch, std::move(caption)); }

}  // namespace qoz::win32::testing
