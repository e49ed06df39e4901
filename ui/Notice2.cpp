/*
 * Builds and drives the notice form. The constructor lays out the controls in twips, Load applies
 * the language's fonts, and InitEverything gives the buttons their kinds and captions and picks
 * the icon. FirstLayout then fits the label to the wrapped message, grows the band, the buttons
 * and the form to match, and centres the form. Click and CloseRequest turn presses into
 * ReturnedMsgBoxResult through the kinds array that PlaceButton fills. ToDialogSpec's control
 * order is what ButtonOfControl decodes, and the calls run in the order Load, InitEverything,
 * FirstLayout, ToDialogSpec.
 */
#include "ui/Notice2.h"

#include <algorithm>

#include "ui/UnicodeCaption.h"

namespace qoz {
namespace {

// Lower bound on the band's height, so a short message still keeps a band about its designed 1455
// twips tall.
constexpr int kMinimumBandHeight = 1452;
constexpr int kBandBelowLabel = 500;
constexpr int kButtonsBelowBand = 120;
constexpr int kFormBelowButtons = 600;

// The images of the information and question icons: a resource type of its own each.
constexpr std::uint16_t kWin7InfoId = 3;
// Each number pairs with the resource type name that InitEverything sets on Picture1; the type and
// the number together pick the image.
constexpr std::uint16_t kWin7QuestionId = 2;
constexpr std::uint16_t kXpInfoId = 5;
constexpr std::uint16_t kXpQuestionId = 4;

// All three buttons share top, size and font, and start hidden. Only PlaceButton shows one, so a
// set shows just its own buttons. FirstLayout replaces the top of 1680.
FormControl MakeButton(std::u16string name, int left) {
  FormControl button =
      MakeFormControl(std::move(name), port::ControlKind::kButton, left, 1680, 1695, 495);
  button.visible = false;
  button.font = {u"Arial", 11.25, false, 1};
  return button;
}

}  // namespace

// The buttons stand 1800 twips apart from right to left: cmdBtn1 at 6000, cmdBtn2 at 4200 and
// cmdBtn3 at 2400.
Notice2::Notice2()
    : Shape1(MakeFormControl(u"Shape1", port::ControlKind::kRectangle, 0, -120, 7935, 1455)),
      Picture1(MakeFormControl(u"Picture1", port::ControlKind::kPicture, 120, 240, 720, 720)),
      Label1(MakeFormControl(u"Label1", port::ControlKind::kLabel, 960, 240, 6735, 270)),
      cmdBtn1(MakeButton(u"cmdBtn1", 6000)),
      cmdBtn2(MakeButton(u"cmdBtn2", 4200)),
      cmdBtn3(MakeButton(u"cmdBtn3", 2400)) {
  Label1.font = {u"Arial", 12, false, 1};
}

// Any number other than 1 or 2, such as 0 or 4, yields cmdBtn3.
FormControl& Notice2::Button(int button) {
  return button == 1 ? cmdBtn1 : button == 2 ? cmdBtn2 : cmdBtn3;
}

// The icon group is always set. Fonts change only for size classes 0 to 2, and any other class
// keeps the designed fonts.
void Notice2::Load(const DialogFontContext& fonts) {
  iconGroup = u"MAINSETUP";
  const std::int16_t sizeClass = fonts.language.FontSizeClass;
  if (sizeClass != 0 && sizeClass != 1 && sizeClass != 2) return;
  // Class 0 gives 11 points; classes 1 and 2 give 12.
  const std::int16_t size = sizeClass == 0 ? 11 : 12;
  for (FormControl* control : {&Label1, &cmdBtn1, &cmdBtn2, &cmdBtn3})
    ApplyDialogFont(fonts, control->font, size, false);
  ApplyDialogFont(fonts, font, 0, false);
}

// The kind goes to slot button - 1, which Click and CloseRequest read later, so `button` must be 1
// to 3.
void Notice2::PlaceButton(int button, NoticeButtonKind kind, const std::u16string& buttonCaption) {
  FormControl& control = Button(button);
  kinds[static_cast<std::size_t>(button - 1)] = kind;
  SetUnicodeCaption(control, buttonCaption);
  control.visible = true;
}

void Notice2::InitEverything(const std::u16string& MessageToShow, std::int32_t ButtonsToShow,
                             const std::u16string& LanguageTextForOK,
                             const std::u16string& LanguageTextForCancel,
                             const std::u16string& LanguageTextForYes,
                             const std::u16string& LanguageTextForNo, bool SwapYesNoPositions,
                             std::int16_t DefaultButton, const std::u16string& MsgWindowTitle,
                             int windowsMajor) {
  // Tells FirstLayout it has a message to lay out; until this is set, FirstLayout does nothing.
  layoutPending = true;
  messageText = MessageToShow;

  bool question = false;
  switch (ButtonsToShow) {
    case kNoticeOk:
    case kNoticeOkCancel:
      PlaceButton(1, NoticeButtonKind::kOk, LanguageTextForOK);
      cmdBtn1.font.bold = true;
      if (ButtonsToShow == kNoticeOkCancel)
        PlaceButton(2, NoticeButtonKind::kCancel, LanguageTextForCancel);
      break;
    case kNoticeYesNoCancel:
    case kNoticeYesNo:
      question = true;
      // Yes lands on cmdBtn1, the rightmost button, when swapped, and on cmdBtn2 otherwise. No
      // takes the other of the two.
      if (SwapYesNoPositions) {
        PlaceButton(2, NoticeButtonKind::kNo, LanguageTextForNo);
        PlaceButton(1, NoticeButtonKind::kYes, LanguageTextForYes);
      } else {
        PlaceButton(2, NoticeButtonKind::kYes, LanguageTextForYes);
        PlaceButton(1, NoticeButtonKind::kNo, LanguageTextForNo);
      }
      // Cancel of a question always goes to cmdBtn3, the leftmost button.
      if (ButtonsToShow == kNoticeYesNoCancel)
        PlaceButton(3, NoticeButtonKind::kCancel, LanguageTextForCancel);
      break;
    // Any other set, such as 2, places no button, and CloseRequest then lets the close box end the
    // form.
    default:
      break;
  }

  // A DefaultButton outside 1 to 3, such as 0, leaves no button as the default.
  for (int button = 1; button <= 3; ++button) Button(button).isDefault = button == DefaultButton;

  // An empty title keeps the designed caption "Notice".
  if (!MsgWindowTitle.empty()) SetUnicodeCaption(caption, MsgWindowTitle);

  // windowsMajor 6 or above takes the WIN7 images. For example, 5 takes the XP images and hides
  // the band.
  const bool vistaLook = windowsMajor >= 6;
  std::uint16_t image = 0;
  if (vistaLook) {
    image = question ? kWin7QuestionId : kWin7InfoId;
    Picture1.imageType = port::ResourceId::Text(question ? u"WIN7QUESTION" : u"WIN7INFO");
  } else {
    image = question ? kXpQuestionId : kXpInfoId;
    Picture1.imageType = port::ResourceId::Text(question ? u"XPQUESTION" : u"XPINFO");
    // No white band before Vista: the icon and the text sit on the form's colour.
    Shape1.visible = false;
    Picture1.formBackground = true;
    Label1.formBackground = true;
  }
  Picture1.imageName = port::ResourceId::Number(image);
}

// The label's width goes to pixels for measuring and its height comes back in twips. If measuring
// fails, the label keeps its designed 270 twips.
void Notice2::FirstLayout(port::Dialogs& dialogs, int dpi, int screenWidthPx, int screenHeightPx) {
  if (!layoutPending) return;
  Label1.text = messageText;
  const auto measured =
      dialogs.MeasureWrappedText(Label1.font, Label1.text, TwipsToPixels(Label1.width, dpi));
  if (measured.ok()) Label1.height = PixelsToTwips(measured.value, dpi);

  // Example: 240 + 270 + 500 = 1010, which is below 1452, so the band is 1452. A label 2000 twips
  // tall gives 2740.
  Shape1.height = std::max(Label1.top + Label1.height + kBandBelowLabel, kMinimumBandHeight);
  for (FormControl* button : {&cmdBtn1, &cmdBtn2, &cmdBtn3})
    button->top = Shape1.height + kButtonsBelowBand;
  layoutPending = false;
  // All the buttons share one top, so cmdBtn1 stands for all of them. Example: 1452 + 120 + 495 +
  // 600 = 2667.
  height = cmdBtn1.top + cmdBtn1.height + kFormBelowButtons;
  left = (PixelsToTwips(screenWidthPx, dpi) - width) / 2;
  top = (PixelsToTwips(screenHeightPx, dpi) - height) / 2;
}

// `button` must be 1 to 3. A kNone slot leaves the result unchanged, yet true still hides the
// form.
bool Notice2::Click(int button) {
  switch (kinds[static_cast<std::size_t>(button - 1)]) {
    case NoticeButtonKind::kOk:
      ReturnedMsgBoxResult = 1;
      break;
    case NoticeButtonKind::kCancel:
      ReturnedMsgBoxResult = 2;
      break;
    case NoticeButtonKind::kYes:
      ReturnedMsgBoxResult = 6;
      break;
    case NoticeButtonKind::kNo:
      ReturnedMsgBoxResult = 7;
      break;
    case NoticeButtonKind::kNone:
      break;
  }
  return true;
}

// Cancel is only ever placed on cmdBtn2 (OK and Cancel) or cmdBtn3 (Yes, No and Cancel), so only
// those two are searched. If either is visible without being Cancel, the set is Yes and No and the
// form stays open.
bool Notice2::CloseRequest() {
  if (cmdBtn2.visible || cmdBtn3.visible) {
    for (int button : {2, 3}) {
      if (Button(button).visible &&
          kinds[static_cast<std::size_t>(button - 1)] == NoticeButtonKind::kCancel)
        return Click(button);
    }
    return false;  // a question without Cancel needs an answer
  }
  if (cmdBtn1.visible) return Click(1);
  // No button at all: nothing else could ever close the form, so the close box does.
  return true;
}

namespace {
// The order of the controls in the port's description: back to front, buttons left to
// right (the tab order).
constexpr int kFirstButtonControl = 3;
}  // namespace

port::DialogSpec Notice2::ToDialogSpec(int dpi) const {
  port::DialogSpec layout;
  layout.name = u"Notice2";
  layout.caption = caption;
  layout.left = TwipsToPixels(left, dpi);
  layout.top = TwipsToPixels(top, dpi);
  layout.width = TwipsToPixels(width, dpi);
  layout.height = TwipsToPixels(height, dpi);
  layout.iconGroup = iconGroup;
  layout.font = font;
  layout.showInTaskbar = false;
  // The band comes first so that the icon and the label lie over it. The buttons follow from left
  // to right, which sets the tab order. ButtonOfControl depends on this order.
  for (const FormControl* control : {&Shape1, &Picture1, &Label1, &cmdBtn3, &cmdBtn2, &cmdBtn1})
    layout.controls.push_back(control->ToSpec(dpi));
  return layout;
}

// Example: index 4 gives 4 - 3 = 1, which is cmdBtn2. Indexes 0 to 2 give 0.
int Notice2::ButtonOfControl(int controlIndex) {
  switch (controlIndex - kFirstButtonControl) {
    case 0:
      return 3;
    case 1:
      return 2;
    case 2:
      return 1;
    default:
      return 0;
  }
}

}  // namespace qoz
