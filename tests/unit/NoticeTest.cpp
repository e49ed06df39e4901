// The notice dialog on the simulated machine: its buttons and answers, the close box, the
// caption, the fonts, the layout that grows with the message, and the look before Vista.
#include <gtest/gtest.h>

#include "base/Text.h"
#include "tests/support/LanguageRun.h"
#include "ui/FormControl.h"
#include "ui/ShowNotice.h"

namespace qoz {
namespace {

using sim::SimDialog;
using sim::SimDialogAction;
using sim::WindowsRelease;
using testing::LanguageRun;

// A fixture whose Show helper queues the user's actions, shows one notice inside a LanguageRun and
// returns ShowNotice's answer.
class Notice : public ::testing::Test {
 protected:
  // Shows one notice in `language` with the user's actions; its answer.
  std::int32_t Show(LanguageRun& t, const std::u16string& message, std::u16string title,
                    std::int32_t buttons, bool swap, std::int16_t defaultButton,
                    std::vector<SimDialogAction> actions = {}) {
    // The actions are queued before the call, because the dialog consumes them while ShowNotice is
    // blocked in it.
    for (auto& action : actions) t.machine.User().ActOnDialog(action);
    // The answer starts at -1, so a call that never assigns it differs from every answer the
    // tables expect (0, 1, 2, 6 or 7).
    std::int32_t answer = -1;
    EXPECT_FALSE(t.Do([&] {
                    answer = ShowNotice(t.run, message, title, buttons, swap, defaultButton);
                  }).has_value());
    // Every queued action must be consumed. A case where the dialog ignores the close box
    // therefore needs a further action that really ends it.
    EXPECT_TRUE(t.machine.User().Unused().empty()) << "the dialog left actions unused";
    return answer;
  }

  SimDialog Last(LanguageRun& t) { return t.machine.User().Dialogs().back(); }

  // Each call builds a fresh machine, Windows 10 unless told otherwise, with the English table
  // loaded.
  std::unique_ptr<LanguageRun> English(WindowsRelease release = WindowsRelease::k10) {
    auto t = std::make_unique<LanguageRun>(release);
    EXPECT_FALSE(t->Load(u"ENGLISH").has_value());
    return t;
  }
};

TEST_F(Notice, ButtonSetsPlaceCaptionsKindsAndIcons) {
  struct Case {
    std::int32_t buttons;
    bool swap;
    std::u16string left, middle, right;  // "" for a hidden button
    bool okBold;
    std::u16string icon;
  };
  // cmdBtn1 is the right-hand button, cmdBtn2 the middle one and cmdBtn3 the left one. Set 0 is OK
  // alone, 1 is Cancel and OK, and 4 is Yes and No. Set 3 adds Cancel on the left, and swapping
  // exchanges Yes and No. Sets 2 and 7 show no button.
  const Case cases[] = {
      {0, false, u"", u"", u"OK", true, u"WIN7INFO"},
      {1, false, u"", u"Cancel", u"OK", true, u"WIN7INFO"},
      {4, false, u"", u"Yes", u"No", false, u"WIN7QUESTION"},
      {4, true, u"", u"No", u"Yes", false, u"WIN7QUESTION"},
      {3, false, u"Cancel", u"Yes", u"No", false, u"WIN7QUESTION"},
      {3, true, u"Cancel", u"No", u"Yes", false, u"WIN7QUESTION"},
      {2, false, u"", u"", u"", false, u"WIN7INFO"},
      {7, true, u"", u"", u"", false, u"WIN7INFO"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.buttons) + (c.swap ? " swapped" : ""));
    auto t = English();
    (void)Show(*t, u"Message", u"", c.buttons, c.swap, 1, {SimDialogAction::EndSession()});
    const SimDialog& dialog = Last(*t);
    const std::pair<const char16_t*, std::u16string> buttons[] = {
        {u"cmdBtn3", c.left}, {u"cmdBtn2", c.middle}, {u"cmdBtn1", c.right}};
    for (const auto& [name, caption] : buttons) {
      const port::ControlSpec& button = dialog.Control(name);
      EXPECT_EQ(button.visible, !caption.empty()) << ToUtf8(name);
      if (!caption.empty()) {
        EXPECT_EQ(button.text, caption) << ToUtf8(name);
      }
    }
    EXPECT_EQ(dialog.Control(u"cmdBtn1").font.bold, c.okBold);
    EXPECT_FALSE(dialog.Control(u"cmdBtn2").font.bold);
    EXPECT_EQ(dialog.Control(u"Picture1").imageType.text, c.icon);
    // The info icon is image 3 and the question icon is image 2, matching the names in the table.
    EXPECT_EQ(dialog.Control(u"Picture1").imageName.number, c.icon == u"WIN7INFO" ? 3 : 2);
    EXPECT_EQ(dialog.Control(u"Label1").text, u"Message");
  }
}

TEST_F(Notice, AnswersFromButtonsEnterAndTheCloseBox) {
  using A = SimDialogAction;
  struct Case {
    const char* what;
    std::int32_t buttons;
    bool swap;
    std::int16_t defaultButton;
    std::vector<A> actions;
    std::int32_t answer;
  };
  // Answers are 1 for OK, 2 for Cancel, 6 for Yes and 7 for No, and 0 when the dialog is closed
  // from outside or has no buttons. Default 1 is the right-hand button, so Enter on an unswapped
  // Yes/No answers No. The close box acts as Cancel where a Cancel or a lone OK exists, and it is
  // ignored on Yes/No.
  const Case cases[] = {
      {"OK by Enter", 0, false, 1, {A::Enter()}, 1},
      {"OK by a click", 0, false, 1, {A::Click(u"OK")}, 1},
      {"OK by the close box", 0, false, 1, {A::CloseBox()}, 1},
      {"OK/Cancel: Cancel", 1, false, 1, {A::Click(u"Cancel")}, 2},
      {"OK/Cancel: the close box cancels", 1, false, 1, {A::CloseBox()}, 2},
      {"remaining files: Enter answers No", 4, false, 1, {A::Enter()}, 7},
      {"Yes/No: a click on Yes", 4, false, 1, {A::Click(u"Yes")}, 6},
      {"Yes/No: a click on No", 4, false, 1, {A::Click(u"cmdBtn1")}, 7},
      {"Yes/No swapped: Enter answers Yes", 4, true, 1, {A::Enter()}, 6},
      {"Yes/No: Enter on the middle default", 4, false, 2, {A::Enter()}, 6},
      {"Yes/No: the close box is ignored", 4, false, 1, {A::CloseBox(), A::Click(u"No")}, 7},
      {"Yes/No: closed from outside", 4, false, 1, {A::CloseBox(), A::EndSession()}, 0},
      {"Yes/No/Cancel: the close box cancels", 3, false, 1, {A::CloseBox()}, 2},
      {"Yes/No/Cancel: Cancel on the left", 3, true, 1, {A::Click(u"cmdBtn3")}, 2},
      {"no default: Enter presses the first button", 1, false, 0, {A::Enter()}, 2},
      {"no buttons: the close box still closes", 9, false, 1, {A::CloseBox()}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto t = English();
    EXPECT_EQ(Show(*t, u"Question?", u"", c.buttons, c.swap, c.defaultButton, c.actions), c.answer);
    // The dialog records every action it receives, so equal counts show that none were dropped or
    // added.
    EXPECT_EQ(Last(*t).actions.size(), c.actions.size());
  }
}

TEST_F(Notice, DefaultMarkFollowsTheDefaultButton) {
  // Defaults 0 and 4 must mark no button; 1 to 3 mark cmdBtn1 to cmdBtn3.
  for (std::int16_t defaultButton : {0, 1, 2, 3, 4}) {
    auto t = English();
    (void)Show(*t, u"x", u"", 3, false, defaultButton, {SimDialogAction::EndSession()});
    const SimDialog& dialog = Last(*t);
    EXPECT_EQ(dialog.Control(u"cmdBtn1").isDefault, defaultButton == 1);
    EXPECT_EQ(dialog.Control(u"cmdBtn2").isDefault, defaultButton == 2);
    EXPECT_EQ(dialog.Control(u"cmdBtn3").isDefault, defaultButton == 3);
  }
}

TEST_F(Notice, CaptionComesFromTheTitleOrTheLanguage) {
  auto english = English();
  (void)Show(*english, u"x", u"", 0, false, 1);
  // An empty title takes the language's caption; a given title is used exactly, "&" included.
  EXPECT_EQ(Last(*english).layout.caption, u"Notice");
  (void)Show(*english, u"x", u"Tom & Jerry Uninstall", 0, false, 1);
  EXPECT_EQ(Last(*english).layout.caption, u"Tom & Jerry Uninstall");

  LanguageRun german;
  ASSERT_FALSE(german.Load(u"GERMAN").has_value());
  // Clicking Cancel still answers 2 in German, even though that caption stays in English.
  EXPECT_EQ(Show(german, u"x", u"", 3, false, 1, {SimDialogAction::Click(u"Cancel")}), 2);
  const SimDialog& dialog = Last(german);
  EXPECT_EQ(dialog.layout.caption, u"Hinweis");
  EXPECT_EQ(dialog.Control(u"cmdBtn2").text, u"Ja");
  EXPECT_EQ(dialog.Control(u"cmdBtn1").text, u"Nein");
  EXPECT_EQ(dialog.Control(u"cmdBtn3").text, u"Cancel") << "the table has no Cancel text";
}

TEST_F(Notice, ButtonCaptionsShowAmpersandsAsWritten) {
  LanguageRun t;
  // A one-language table with only the texts a Yes/No notice needs, so the captions come from
  // here.
  t.UseTable(
      "ADDLANGUAGE: ENGLISH; 09; ; SEGOE UI; 0; 1; 1\n\n"
      "[BEGINSERIES:1]\n3=Yes & go\n4=No&&stay\n7=OK\n8=Notice\n[ENDSERIES:1]\n");
  ASSERT_FALSE(t.Load(u"").has_value());
  (void)Show(t, u"R&D", u"", 4, false, 1);
  const SimDialog& dialog = Last(t);
  // A single "&" from the table is doubled, "&&" is kept as it stands, and the message label is
  // not changed.
  EXPECT_EQ(dialog.Control(u"cmdBtn2").text, u"Yes && go");
  EXPECT_EQ(dialog.Control(u"cmdBtn1").text, u"No&&stay");
  EXPECT_EQ(dialog.Control(u"Label1").text, u"R&D");
}

TEST_F(Notice, FontsFollowTheLanguage) {
  struct Case {
    std::u16string language;
    WindowsRelease release;
    std::u16string face;
    double size;
    int charset;
  };
  // The face, size and character set come from the language and the Windows release. English on XP
  // gets Arial instead of Segoe UI; Russian and Japanese use 12 points with charsets 204 and 128.
  const Case cases[] = {
      {u"ENGLISH", WindowsRelease::k10, u"Segoe UI", 11, 1},
      {u"ENGLISH", WindowsRelease::kXp, u"ARIAL", 11, 1},
      {u"RUSSIAN", WindowsRelease::k7, u"Segoe UI", 12, 204},
      {u"JAPANESE", WindowsRelease::k10, u"ＭＳ Ｐゴシック", 12, 128},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.language));
    LanguageRun t(c.release);
    ASSERT_FALSE(t.Load(c.language).has_value());
    (void)Show(t, u"x", u"", 1, false, 1);
    const SimDialog& dialog = Last(t);
    for (const char16_t* name : {u"Label1", u"cmdBtn1", u"cmdBtn2", u"cmdBtn3"}) {
      const port::FontSpec& font = dialog.Control(name).font;
      EXPECT_EQ(font.face, c.face) << ToUtf8(name);
      EXPECT_EQ(font.sizePoints, c.size) << ToUtf8(name);
      EXPECT_EQ(font.charset, c.charset) << ToUtf8(name);
    }
    EXPECT_EQ(dialog.layout.font.face, c.face);
    // The form takes the language's face but keeps 12 points, whatever size its controls get.
    EXPECT_EQ(dialog.layout.font.sizePoints, 12) << "the form keeps its size";
    EXPECT_EQ(dialog.layout.iconGroup, u"MAINSETUP");
    EXPECT_FALSE(dialog.layout.showInTaskbar);
  }
}

TEST_F(Notice, SizeClassOutsideTheKnownOnesKeepsTheDesignedFonts) {
  LanguageRun t;
  // The fifth field of the ADDLANGUAGE line is 3 here, where the English table above has 0.
  t.UseTable(
      "ADDLANGUAGE: BIG; 09; ; SEGOE UI; 3; 1; 1\n\n"
      "[BEGINSERIES:1]\n3=Yes\n4=No\n7=OK\n8=Notice\n[ENDSERIES:1]\n");
  ASSERT_FALSE(t.Load(u"").has_value());
  (void)Show(t, u"x", u"", 0, false, 1);
  const SimDialog& dialog = Last(t);
  // The designed fonts remain: Arial 12 for the label and bold Arial 11.25 for the OK button.
  EXPECT_EQ(dialog.Control(u"Label1").font, (port::FontSpec{u"Arial", 12, false, 1}));
  EXPECT_EQ(dialog.Control(u"cmdBtn1").font, (port::FontSpec{u"Arial", 11.25, true, 1}));
}

TEST_F(Notice, OneLineMessageGivesTheMinimumBandAndACentredForm) {
  auto t = English();
  (void)Show(*t, u"Short.", u"", 0, false, 1);
  const SimDialog& dialog = Last(*t);
  // 96 dots per inch: 15 twips a pixel.
  EXPECT_EQ(dialog.Control(u"Shape1").height, TwipsToPixels(1452, 96));
  EXPECT_EQ(dialog.Control(u"Shape1").top, -8);
  EXPECT_EQ(dialog.Control(u"cmdBtn1").top, TwipsToPixels(1572, 96));
  EXPECT_EQ(dialog.layout.height, TwipsToPixels(2667, 96));
  // 524 pixels is 7860 twips at 15 twips a pixel, the same width the long-message test expects.
  EXPECT_EQ(dialog.layout.width, 524);
  EXPECT_EQ(dialog.Control(u"cmdBtn1").left, 400);
  EXPECT_EQ(dialog.Control(u"Label1").width, 449);
  // A one-line message makes the label exactly one line of its font high.
  EXPECT_EQ(dialog.Control(u"Label1").height,
            t->machine.Screen().LineHeight(dialog.Control(u"Label1").font));
  // The form is centred on the 1024 by 768 screen within one pixel.
  EXPECT_NEAR(dialog.layout.left, (1024 - dialog.layout.width) / 2, 1);
  EXPECT_NEAR(dialog.layout.top, (768 - dialog.layout.height) / 2, 1);
}

TEST_F(Notice, LongMessagesGrowTheDialogDownward) {
  std::u16string message;
  // Four long paragraphs, each followed by an empty line, are sure to wrap onto many lines.
  for (int paragraph = 0; paragraph < 4; ++paragraph)
    message +=
        u"This paragraph is long enough to wrap over more than one line of the notice "
        u"dialog's label.\r\n\r\n";
  // At 144 dpi a pixel is 10 twips, so the same layout in twips gives different pixel counts; each
  // check converts at that dpi.
  for (int dpi : {96, 144}) {
    SCOPED_TRACE(dpi);
    auto t = English();
    t->machine.Screen().dpi = dpi;
    (void)Show(*t, message, u"", 4, false, 1);
    const SimDialog& dialog = Last(*t);
    const port::ControlSpec& band = dialog.Control(u"Shape1");
    const port::ControlSpec& label = dialog.Control(u"Label1");
    EXPECT_GT(band.height, TwipsToPixels(1452, dpi));
    EXPECT_GE(band.top + band.height, label.top + label.height) << "the band holds the text";
    for (const char16_t* name : {u"cmdBtn1", u"cmdBtn2", u"cmdBtn3"})
      EXPECT_NEAR(dialog.Control(name).top, band.height + TwipsToPixels(120, dpi), 1);
    EXPECT_NEAR(dialog.layout.height,
                dialog.Control(u"cmdBtn1").top + dialog.Control(u"cmdBtn1").height +
                    TwipsToPixels(600, dpi),
                2);
    EXPECT_NEAR(dialog.layout.top, (768 - dialog.layout.height) / 2, 1);
    // Only the height grows; the width stays 7860 twips at either dpi.
    EXPECT_EQ(dialog.layout.width, TwipsToPixels(7860, dpi));
  }
}

TEST_F(Notice, BeforeVistaThereIsNoWhiteBandAndTheIconsAreTheXpOnes) {
  struct Case {
    WindowsRelease release;
    std::int32_t buttons;
    bool band;
    std::u16string icon;
    std::uint16_t id;
  };
  // XP and 2000 hide the white band and use the XP icons, 5 for info and 4 for question. Vista and
  // later keep the band with icons 3 and 2.
  const Case cases[] = {
      {WindowsRelease::kXp, 0, false, u"XPINFO", 5},
      {WindowsRelease::kXp, 4, false, u"XPQUESTION", 4},
      {WindowsRelease::k2000, 3, false, u"XPQUESTION", 4},
      {WindowsRelease::kVista, 1, true, u"WIN7INFO", 3},
      {WindowsRelease::k11, 4, true, u"WIN7QUESTION", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.icon));
    auto t = English(c.release);
    (void)Show(*t, u"x", u"", c.buttons, false, 1, {SimDialogAction::EndSession()});
    const SimDialog& dialog = Last(*t);
    EXPECT_EQ(dialog.Control(u"Shape1").visible, c.band);
    // Without the band, the icon and the message sit on the form's own background.
    EXPECT_EQ(dialog.Control(u"Picture1").formBackground, !c.band);
    EXPECT_EQ(dialog.Control(u"Label1").formBackground, !c.band);
    EXPECT_EQ(dialog.Control(u"Picture1").imageType.text, c.icon);
    EXPECT_EQ(dialog.Control(u"Picture1").imageName.number, c.id);
    // The image the dialog names is one that the program carries.
    const auto image = t->run.port.resources.LoadModuleResource(
        dialog.Control(u"Picture1").imageType, dialog.Control(u"Picture1").imageName);
    ASSERT_TRUE(image.ok());
    EXPECT_EQ(image.value[1], 'P');
  }
}

TEST_F(Notice, ADialogThatCannotBeShownAnswersNothing) {
  auto t = English();
  // Window creation is made to fail, so the notice can never be shown.
  t->machine.Faults().Fail(sim::SimCall::CreateWindowExW, 8);
  std::int32_t answer = -1;
  EXPECT_FALSE(t->Do([&] { answer = ShowNotice(t->run, u"x", u"", 0, false, 1); }).has_value());
  // The answer is then 0, no dialog is recorded, and Do still reports nothing.
  EXPECT_EQ(answer, 0);
  EXPECT_TRUE(t->machine.User().Dialogs().empty());
}

}  // namespace
}  // namespace qoz
