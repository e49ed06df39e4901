// A probe for the end-to-end tests: shows one notice dialog through ShowNotice, the way qozun
// does, and ends with its answer as the exit code (also written to "notice-answer.txt").
// While the dialog is up, a watcher writes "notice-geometry.txt" with the screen positions a
// person would aim at.
//   notice_probe <language> <buttons> <swap 0|1> <default button> <title> <message>
#include <cstdio>
#include <cstdlib>

#include "core/RunContext.h"
#include "platform/win32/Win32Port.h"
#include "platform/win32/WindowsHeaders.h"
#include "platform/win32/testing/DialogWatcher.h"
#include "ui/ClearType.h"
#include "ui/LoadLanguage.h"
#include "ui/ShowNotice.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  using qoz::win32::FromWide;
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

  std::thread watcher = qoz::win32::testing::WatchDialog(argv[5]);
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
