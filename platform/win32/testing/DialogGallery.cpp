// The dialog gallery: shows one of qozun's dialogs in one language with the texts the program
// uses, so that a script can take its picture (tests/gallery/run-gallery.sh). The dialog's
// caption is written to "gallery-caption.txt" first; a watcher writes "notice-geometry.txt"
// once the dialog is up.
//   dialog_gallery <language>
//                  <notice|question|error|warning|cancel|xp|confirm|progress|complete|
//                   complete-restart>
// "progress" is the confirmation dialog while the uninstall runs behind it: the label with the
// count of the installed files and the bar in the place of its buttons. With no button left to
// press, it closes itself a few seconds after it came up.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/Text.h"
#include "core/RunContext.h"
#include "platform/win32/Win32Port.h"
#include "platform/win32/WindowsHeaders.h"
#include "platform/win32/testing/DialogWatcher.h"
#include "ui/ClearType.h"
#include "ui/LoadLanguage.h"
#include "ui/ShowNotice.h"
#include "ui/UninstQuestionForm.h"
#include "ui/UninstallCompleteForm.h"
#include "ui/UninstallProgress.h"

namespace {

void WriteCaption(const std::u16string& caption) {
  if (FILE* file = ::_wfopen(L"gallery-caption.txt", L"wb")) {
    std::fwrite(caption.data(), sizeof(char16_t), caption.size(), file);
    std::fclose(file);
  }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  using qoz::win32::FromWide;
  if (__argc != 3) return 99;
  const std::wstring dialog = __wargv[2];
  ::DeleteFileW(L"notice-geometry.txt");

  qoz::win32::Win32Port port;
  qoz::RunContext run(port.port());
  qoz::IdentifyWindows(run.port.system, run.windows);
  run.ClearTypeEnabled = qoz::DetectClearType(run.port.ui, run.windows);
  if (dialog == L"xp") run.windows.MajorVersion = 5;  // the look before Vista
  qoz::LoadLanguage(run, FromWide(__wargv[1]));
  const auto& text = run.CurrentLanguage.Text;
  const std::u16string program = u"Sample App";
  const std::u16string uninstallTitle = qoz::ReplaceAll(text[1], u"%1", program);

  if (dialog == L"confirm" || dialog == L"progress") {
    // The confirmation dialog as the load step leaves it: look, fonts and captions.
    qoz::UninstQuestionForm form;
    form.ChooseLook(run.windows.MajorVersion <= 5);
    form.ApplyFonts(qoz::DialogFontContextOf(run));
    form.SetCaptions(run.CurrentLanguage, program, u" 2.5");
    qoz::port::DialogSpec layout = form.ToDialogSpec(run.port.dialogs.GetScreenDpi());
    const std::wstring caption(form.caption.begin(), form.caption.end());
    std::thread closer;
    if (dialog == L"progress") {
      // As the uninstall leaves it a fifth of the way through the installed files.
      using Form = qoz::UninstQuestionForm;
      layout.controls[Form::kTitleIndex].text = text[19];
      layout.controls[Form::kYesIndex].visible = false;
      layout.controls[Form::kNoIndex].visible = false;
      qoz::port::ControlSpec& label = layout.controls[Form::kProgressLabelIndex];
      label.text =
          qoz::ProgressLabelText(run.CurrentLanguage, qoz::kProgressFilesText, 12300, 61500);
      label.visible = true;
      qoz::port::ControlSpec& bar = layout.controls[Form::kProgressBarIndex];
      bar.range = 61500;
      bar.position = 12300;
      bar.visible = true;
      closer = std::thread([caption] {
        for (int i = 0;
             i < 150 && ::GetFileAttributesW(L"notice-geometry.txt") == INVALID_FILE_ATTRIBUTES;
             ++i)
          ::Sleep(100);
        ::Sleep(2000);
        if (HWND window = ::FindWindowW(nullptr, caption.c_str()))
          ::PostMessageW(window, WM_CLOSE, 0, 0);
      });
    }
    WriteCaption(form.caption);
    std::thread watcher = qoz::win32::testing::WatchDialog(caption);
    int answer = 0;
    (void)run.port.dialogs.RunModalDialog(layout, [&answer](const qoz::port::DialogEvent& event) {
      answer = event.kind == qoz::port::DialogEvent::Kind::kButtonClicked ? 6 : 2;
      return true;
    });
    watcher.join();
    if (closer.joinable()) closer.join();
    return answer;
  }

  if (dialog == L"complete" || dialog == L"complete-restart") {
    // The completion dialog as its load step leaves it; "complete-restart" after an uninstall
    // that recommends a restart. Its buttons only close it here: nothing restarts.
    qoz::UninstallCompleteForm form;
    form.Load(qoz::DialogFontContextOf(run), program, dialog == L"complete" ? 0 : 1);
    const int dpi = run.port.dialogs.GetScreenDpi();
    form.SizeRemovalTextToFit(run.port.dialogs, dpi);
    WriteCaption(form.caption);
    std::thread watcher =
        qoz::win32::testing::WatchDialog(std::wstring(form.caption.begin(), form.caption.end()));
    int answer = 0;
    (void)run.port.dialogs.RunModalDialog(
        form.ToDialogSpec(dpi), [&answer](const qoz::port::DialogEvent& event) {
          answer = event.kind == qoz::port::DialogEvent::Kind::kButtonClicked ? 1 : 2;
          return true;
        });
    watcher.join();
    return answer;
  }

  std::u16string message, title;
  std::int32_t buttons = 0;
  if (dialog == L"notice") {
    message = qoz::ReplaceAll(text[6], u"%1", program);
    title = qoz::ReplaceAll(text[5], u"%1", program);
  } else if (dialog == L"question") {
    message = text[14];
    title = uninstallTitle;
    buttons = 4;
  } else if (dialog == L"error") {
    message = text[17];
    title = run.CurrentLanguage.IsEnglish ? u"Uninstall Error" : text[26];
  } else if (dialog == L"warning") {
    message =
        qoz::ReplaceAll(qoz::ReplaceAll(text[27], u"%1", u"OLDPC\\Anna"), u"%2", u"NEWPC\\Ben");
    title = uninstallTitle;
    buttons = 4;
  } else if (dialog == L"cancel") {
    message = text[13] + u"\r\n\r\nC:\\Program Files\\Sample App\\notes & settings.txt";
    buttons = 3;
  } else if (dialog == L"xp") {
    message = text[10];
    buttons = 4;
  } else {
    return 98;
  }
  const std::u16string caption = title.empty() ? text[8] : title;
  WriteCaption(caption);

  std::thread watcher =
      qoz::win32::testing::WatchDialog(std::wstring(caption.begin(), caption.end()));
  const std::int32_t answer = qoz::ShowNotice(run, message, title, buttons, false, 1);
  watcher.join();
  return answer;
}
