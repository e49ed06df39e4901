// The notice dialog's form: a white band with an icon and the message, and up to three
// buttons (OK; OK and Cancel; Yes and No; Yes, No and Cancel). The form's code is here: its
// load step, InitEverything, the first layout that grows the form for long messages, and
// what its buttons and its close box do. ShowNotice runs it.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/Dialogs.h"
#include "ui/DialogFont.h"
#include "ui/FormControl.h"

namespace qoz {

// The kinds a button of the form can have.
enum class NoticeButtonKind : int { kNone = 0, kOk = 1, kCancel = 2, kYes = 3, kNo = 4 };

// The button sets of ShowNotice.
inline constexpr std::int32_t kNoticeOk = 0;
inline constexpr std::int32_t kNoticeOkCancel = 1;
inline constexpr std::int32_t kNoticeYesNoCancel = 3;
inline constexpr std::int32_t kNoticeYesNo = 4;

struct Notice2 {
  Notice2();

  // --- The form (twips) ---
  std::u16string caption = u"Notice";
  int left = 0;
  int top = 0;
  int width = 7860;
  int height = 2400;
  port::FontSpec font{u"Arial", 12, false, 1};
  std::u16string iconGroup;  // set by Load
  FormControl Shape1;        // the white band
  FormControl Picture1;      // the 48 x 48 icon
  FormControl Label1;        // the message
  FormControl cmdBtn1;       // rightmost button
  FormControl cmdBtn2;       // middle button
  FormControl cmdBtn3;       // leftmost button

  // --- Form state ---
  std::int32_t ReturnedMsgBoxResult = 0;  // 1 OK, 2 Cancel, 6 Yes, 7 No; 0 while unanswered
  std::u16string messageText;
  bool layoutPending = false;
  std::array<NoticeButtonKind, 3> kinds{};  // of cmdBtn1, cmdBtn2, cmdBtn3

  // Load: the program's icon, and the language's font on the label, the buttons and the form.
  void Load(const DialogFontContext& fonts);

  // Places the message, the buttons of the set with their captions, the default button, the
  // caption and the icon (`windowsMajor` picks the look).
  void InitEverything(const std::u16string& MessageToShow, std::int32_t ButtonsToShow,
                      const std::u16string& LanguageTextForOK,
                      const std::u16string& LanguageTextForCancel,
                      const std::u16string& LanguageTextForYes,
                      const std::u16string& LanguageTextForNo, bool SwapYesNoPositions,
                      std::int16_t DefaultButton, const std::u16string& MsgWindowTitle,
                      int windowsMajor);

  // The first resize: the message goes into the label, which takes its wrapped height; the
  // band, the buttons and the form follow it, and the form is centred on the screen (sizes
  // in pixels, converted at `dpi`).
  void FirstLayout(port::Dialogs& dialogs, int dpi, int screenWidthPx, int screenHeightPx);

  // A click on cmdBtn1, cmdBtn2 or cmdBtn3 (1 to 3): records the answer. True: the form hides.
  bool Click(int button);

  // The close box or the system menu's Close: answered by the Cancel button or by the only
  // button; a question without Cancel cannot be closed this way. True: the form hides.
  bool CloseRequest();

  // The form as the port shows it, at `dpi`.
  port::DialogSpec ToDialogSpec(int dpi) const;

  // The button 1 to 3 that the control of that index in ToDialogSpec's list is; 0 for none.
  static int ButtonOfControl(int controlIndex);

 private:
  FormControl& Button(int button);
  void PlaceButton(int button, NoticeButtonKind kind, const std::u16string& caption);
};

}  // namespace qoz
