// port::UserInterface and the window placement helpers against the simulated machine and
// Windows (under Wine with a display).
#include <gtest/gtest.h>

#include "tests/conformance/Target.h"
#include "ui/ClearType.h"
#include "ui/WindowPlacement.h"

namespace qoz::testing {
namespace {

// Windows made through MakeWindow are recorded and destroyed in TearDown, so no test has to clean
// up after itself.
class UserInterfaceConformance : public ::testing::Test {
 protected:
  port::UserInterface& ui() { return Target().port->ui; }

  // Every window starts at left 10, top 20; only the size and the optional owner vary.
  WindowHandle MakeWindow(int width, int height, WindowHandle owner = 0) {
    port::WindowSpec shape;
    shape.caption = u"qozun conformance";
    shape.left = 10;
    shape.top = 20;
    shape.width = width;
    shape.height = height;
    shape.owner = owner;
    const auto window = ui().CreateFormWindow(shape);
    EXPECT_TRUE(window.ok()) << window.error;
    made_.push_back(window.value);
    return window.value;
  }

  // Destroys them in the reverse order of making, so an owned window goes before its owner;
  // results are ignored.
  void TearDown() override {
    for (auto it = made_.rbegin(); it != made_.rend(); ++it) (void)ui().DestroyWindow(*it);
  }

  // A Windows 10 version handed to the placement helpers and to DetectClearType.
  WindowsVersion windows_{10, 0, 2, 0, true};

 private:
  std::vector<WindowHandle> made_;
};

TEST_F(UserInterfaceConformance, WindowsStartHiddenAndShowOnRequest) {
  const WindowHandle window = MakeWindow(300, 200);
  EXPECT_FALSE(ui().IsWindowVisible(window));
  // ShowWindow answers whether the window was visible before the call: false here, true when it is
  // hidden again.
  EXPECT_FALSE(ui().ShowWindow(window, port::kSwShowNormal));
  EXPECT_TRUE(ui().IsWindowVisible(window));
  EXPECT_TRUE(ui().ShowWindow(window, port::kSwHide));
  EXPECT_FALSE(ui().IsWindowVisible(window));
  const auto rect = ui().GetWindowRect(window);
  ASSERT_TRUE(rect.ok());
  // Left 10 plus width 300 gives right 310; top 20 plus height 200 gives bottom 220.
  EXPECT_EQ(rect.value, (PixelRect{10, 20, 310, 220}));
}

TEST_F(UserInterfaceConformance, ShowWindowInFrontCentresAndRaisesWithoutStayingOnTop) {
  const WindowHandle window = MakeWindow(300, 200);
  // With these flags the window ends up visible, centred on the screen and not topmost.
  ShowWindowInFront(ui(), windows_, window, true, false, true, port::kSwShowNormal);
  EXPECT_TRUE(ui().IsWindowVisible(window));
  EXPECT_FALSE(ui().IsTopmost(window));
  const auto rect = ui().GetWindowRect(window);
  ASSERT_TRUE(rect.ok());
  // On a 1920 by 1080 screen the left edge is (1920 - 300) / 2 = 810, and the top is (1080 - 200)
  // / 2 = 440.
  EXPECT_EQ(rect.value.left, (ui().GetSystemMetrics(port::kSmCxScreen) - 300) / 2);
  EXPECT_EQ(rect.value.top, (ui().GetSystemMetrics(port::kSmCyScreen) - 200) / 2);
  EXPECT_EQ(rect.value.Width(), 300);

  // The other combination of flags leaves the window topmost.
  ShowWindowInFront(ui(), windows_, window, false, true, false, port::kSwShowNormal);
  EXPECT_TRUE(ui().IsTopmost(window));
}

// Ownership chain: form is owned by middle, middle by top, and top has no owner.
TEST_F(UserInterfaceConformance, TaskbarIconGoesToTheLastOwner) {
  const WindowHandle top = MakeWindow(200, 100);
  const WindowHandle middle = MakeWindow(200, 100, top);
  const WindowHandle form = MakeWindow(200, 100, middle);
  EXPECT_EQ(ui().GetWindowOwner(form), middle);
  EXPECT_EQ(ui().GetWindowOwner(top), 0u);

  // Without an icon of its own the dialog lends the system's default icon.
  EXPECT_TRUE(SetTaskbarIcon(ui(), form));
  // The icon lands on top, the end of the chain, not on form or middle.
  EXPECT_EQ(ui().GetBigIcon(top), ui().LoadSystemIcon(port::SystemIcon::kWinLogo));

  const IconHandle application = ui().LoadSystemIcon(port::SystemIcon::kApplication);
  ASSERT_NE(application, 0u);
  // Once form has a big icon of its own, SetTaskbarIcon passes that icon to top.
  ui().SetBigIcon(form, application);
  EXPECT_TRUE(SetTaskbarIcon(ui(), form));
  EXPECT_EQ(ui().GetBigIcon(top), application);
}

TEST_F(UserInterfaceConformance, SettingsThatTheDialogsRead) {
  EXPECT_GT(ui().GetSystemMetrics(port::kSmCxScreen), 0);
  EXPECT_GT(ui().GetSystemMetrics(port::kSmCyScreen), 0);
  EXPECT_TRUE(ui().InitCommonControlsEx(port::kIccUserExClasses));
  const auto smoothing = ui().GetFontSmoothing();
  const auto type = ui().GetFontSmoothingType();
  ASSERT_TRUE(smoothing.ok());
  ASSERT_TRUE(type.ok());
  // ClearType counts as on only when smoothing is enabled and the smoothing type is 2.
  EXPECT_EQ(DetectClearType(ui(), windows_), smoothing.value && type.value == 2);
  // Windows 2000 has no ClearType, whatever the settings say.
  EXPECT_FALSE(DetectClearType(ui(), WindowsVersion{5, 0, 2, 4, false}));
}

}  // namespace
}  // namespace qoz::testing
