// A probe for the end-to-end tests: shows one notice dialog through ShowNotice, the way qozun
// does, and ends with its answer as the exit code (also written to "notice-answer.txt").
// While the dialog is up, a watcher writes "notice-geometry.txt" with the screen positions a
// person would aim at: the window, its close box and each visible button.
//   notice_probe <language> <buttons> <swap 0|1> <default button> <title> <message>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "app/ClearType.h"
#include "app/RunContext.h"
#include "platform/win32/Win32Port.h"
#include "platform/win32/WindowsHeaders.h"
#include "ui/LoadLanguage.h"
#include "ui/ShowNotice.h"

namespace {

using qoz::win32::FromWide;

// Writes a line of text to the file as UTF-8.
void WriteLine(FILE* file, const std::wstring& line) {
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
  if (std::wstring(className) != L"Button" && std::wstring(className) != L"BUTTON") return TRUE;
  if (!::IsWindowVisible(child)) return TRUE;
  wchar_t text[128] = {};
  ::GetWindowTextW(child, text, 128);
  RECT r{};
  ::GetWindowRect(child, &r);
  WriteLine(reinterpret_cast<FILE*>(file), L"button " + std::wstring(text) + L" " +
                                               std::to_wstring((r.left + r.right) / 2) + L" " +
                                               std::to_wstring((r.top + r.bottom) / 2));
  return TRUE;
}

// Waits for the visible dialog with that caption and writes where its parts are.
void WatchDialog(std::wstring title) {
  for (int attempt = 0; attempt < 200; ++attempt) {
    HWND dialog = ::FindWindowW(L"QozunDialog", title.c_str());
    if (dialog != nullptr && ::IsWindowVisible(dialog)) {
      ::Sleep(200);  // let it settle
      RECT r{};
      ::GetWindowRect(dialog, &r);
      FILE* file = ::_wfopen(L"notice-geometry.tmp", L"wb");
      if (file == nullptr) return;
      std::fprintf(file, "pid %lu\n", ::GetCurrentProcessId());
      std::fprintf(file, "window %ld %ld %ld %ld\n", r.left, r.top, r.right, r.bottom);
      // The close box is the rightmost caption button.
      const int frame = ::GetSystemMetrics(SM_CXFIXEDFRAME);
      std::fprintf(
          file, "close %ld %ld\n", r.right - frame - ::GetSystemMetrics(SM_CXSIZE) / 2 - 2,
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

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  const int argc = __argc;
  wchar_t** argv = __wargv;
  if (argv == nullptr || argc != 7) return 99;
  ::DeleteFileW(L"notice-answer.txt");
  ::DeleteFileW(L"notice-geometry.txt");

  qoz::win32::Win32Port port;
  qoz::RunContext run(port.port());
  qoz::IdentifyWindows(run.port.system, run.windows);
  run.ClearTypeEnabled = qoz::DetectClearType(run.port.ui, run.windows);
  qoz::LoadLanguage(run, FromWide(argv[1]));

  std::thread watcher(WatchDialog, std::wstring(argv[5]));
  const std::int32_t answer =
      qoz::ShowNotice(run, FromWide(argv[6]), FromWide(argv[5]), std::wcstol(argv[2], nullptr, 10),
                      std::wcstol(argv[3], nullptr, 10) != 0,
                      static_cast<std::int16_t>(std::wcstol(argv[4], nullptr, 10)));
  watcher.join();
  if (FILE* file = ::_wfopen(L"notice-answer.txt", L"w")) {
    std::fprintf(file, "%d\n", static_cast<int>(answer));
    std::fclose(file);
  }
  return answer;
}
