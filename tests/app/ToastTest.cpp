// The transient messages: where they sit, how large their text makes them and when they go.
#include <cairo.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "WidgetFixture.h"
#include "app/CustomToast.h"
#include "app/MyTabBarViewController.h"
#include "platform/render/Painter.h"
#include "platform/render/Renderer.h"
#include "platform/ui/NavigationController.h"
#include "ui-common/mytoast.h"

namespace orvella {
namespace {

// Looks at the window's direct subviews only and keeps their order, so an older toast comes before
// a newer one. The pointers do not own anything: once a toast has left the window they must not be
// used, so the list is fetched again after the clock has moved past a removal.
std::vector<mytoast*> toastsOn(View& window) {
  std::vector<mytoast*> found;
  for (const auto& view : window.subviews())
    if (auto* toast = dynamic_cast<mytoast*>(view.get())) found.push_back(toast);
  return found;
}

// The expected box is worked out here from the measured text: 10 points above and below it, but at
// least 38 high, and as wide as the screen less 10 on each side.
TEST_F(WidgetFixture, ToastBoxGrowsWithItsTextButNotNarrowerOrShorterThanItsMinimum) {
  const std::string longText(400, 'x');
  struct Case {
    const char* name;
    DeviceKind device;
    std::string text;
  };
  const Case cases[] = {
      {"one line", DeviceKind::Phone, "Picture saved"},
      {"empty", DeviceKind::Phone, ""},
      {"several lines", DeviceKind::Phone, "The camera is not on line. " + longText},
      {"tablet", DeviceKind::Tablet, "Picture saved"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The device kind comes first because the screen bounds read next, and with them the expected
    // frame, depend on it.
    Application::shared().setDeviceKind(c.device);
    Rect screen = Application::shared().screenBounds();
    // The text wraps at the screen width less 40: 10 on each side outside the box and 10 on each
    // side inside it. On a screen 320 wide that is 280.
    Size text = measureText(c.text, Font::system(14), screen.width() - 40);
    double height = std::max(text.height + 20, 38.0);

    mytoast::showWithText(c.text);
    auto toasts = toastsOn(ui.window());
    ASSERT_EQ(toasts.size(), 1u);
    mytoast& toast = *toasts[0];
    EXPECT_EQ(toast.text(), c.text);
    // For a box 38 high on a screen 480 high, y is floor(480 - 38 - 15) - 50 = 377. The height is
    // not rounded, only the position is.
    EXPECT_EQ(toast.frame(), Rect(10, std::floor(screen.height() - height - 15) - 50,
                                  screen.width() - 20, height));
    EXPECT_EQ(toast.cornerRadius(), 10);
    auto& label = static_cast<Label&>(*toast.subviews().at(0));
    EXPECT_EQ(label.frame().size, text);
    EXPECT_EQ(label.frame().x(), std::floor((toast.frame().width() - text.width) * 0.5));
    EXPECT_EQ(label.frame().y(), std::floor((height - text.height) * 0.5));
    // The expected height comes from the same kind of measuring as the toast, so it would agree
    // even if nothing wrapped. This makes sure that the long text really takes more than one line.
    if (c.text.size() > 100) EXPECT_GT(height, 38 + 14);
    // Past the toast's whole life of about 2 s, so that the next case finds exactly one toast in
    // the window.
    ui.advance(2.1);
    EXPECT_TRUE(toastsOn(ui.window()).empty());
  }
}

// Two toasts started 0.5 s apart show that each runs on its own clock. The times in the comments
// count from the first; the second is always 0.5 s younger.
TEST_F(WidgetFixture, ToastFadesInStaysThenFadesOutAndLeavesTheWindow) {
  mytoast::showWithText("first");
  ASSERT_EQ(toastsOn(ui.window()).size(), 1u);
  mytoast& toast = *toastsOn(ui.window())[0];
  EXPECT_EQ(toast.alpha(), 1.0);

  ui.advance(0.5);
  mytoast::showWithText("second");  // does not cut the first one short
  ui.advance(0.65);                 // 1.15 s after the first
  ASSERT_EQ(toastsOn(ui.window()).size(), 2u);
  EXPECT_EQ(toastsOn(ui.window())[0]->alpha(), 1.0);

  ui.advance(0.1);  // 1.25 s: the first is fading out
  auto toasts = toastsOn(ui.window());
  ASSERT_EQ(toasts.size(), 2u);
  // alpha() already reads 0 shortly after the fade has begun, while the toast is still in the
  // window. It gives the value the fade is heading for, not a step on the way.
  EXPECT_EQ(toasts[0]->alpha(), 0.0);
  EXPECT_EQ(toasts[1]->alpha(), 1.0);
  // Toasts are not stacked: two of equal height take the same place.
  EXPECT_EQ(toasts[0]->frame(), toasts[1]->frame());

  // The second toast is now 1.55 s old, so it is still in the window while the first has left.
  ui.advance(0.8);  // 2.05 s
  toasts = toastsOn(ui.window());
  ASSERT_EQ(toasts.size(), 1u);
  EXPECT_EQ(toasts[0]->text(), "second");
  // Brings the second toast to 2.05 s, past its own end.
  ui.advance(0.5);
  EXPECT_TRUE(toastsOn(ui.window()).empty());
}

TEST_F(WidgetFixture, ImageToastCentresItsPictureLowerThanTheTextToast) {
  // Four bytes for each pixel: 30 * 60 * 4 = 7200.
  auto picture = std::make_shared<Image>(30, 60, std::vector<uint8_t>(30 * 60 * 4, 255));
  mytoast::showWithImage(picture);
  auto toasts = toastsOn(ui.window());
  ASSERT_EQ(toasts.size(), 1u);
  // The box is the picture's 60 plus 10 above and below. A text toast of this height would sit 50
  // points higher, at 335 and not 385.
  EXPECT_EQ(toasts[0]->frame(), Rect(10, 480 - 80 - 15, 300, 80));
  // Centred across: (300 - 30) / 2 = 135.
  EXPECT_EQ(toasts[0]->subviews().at(0)->frame(), Rect(135, 10, 30, 60));
  EXPECT_EQ(toasts[0]->text(), "");
  ui.advance(2.1);
  EXPECT_TRUE(toastsOn(ui.window()).empty());
}

// The host stays 320 by 480 in all cases; the landscape flag alone makes the toast place itself as
// on a 480 by 320 screen. Its lower edge then comes to 320 - 40 = 280, against 480 - 50 = 430
// upright.
TEST_F(WidgetFixture, CustomToastSitsAboveTheBottomOfTheTurnedOrUprightScreen) {
  struct Case {
    const char* name;
    bool landscape;
    std::string text;
    double extentWidth, extentHeight, lift;
  };
  const Case cases[] = {
      {"landscape", true, "Recording", 480, 320, 40},
      {"portrait", false, "Recording", 320, 480, 50},
      {"empty", false, "", 320, 480, 50},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto host = std::make_shared<View>(Rect(0, 0, 320, 480));
    put(host);
    CustomToast::showWithText(c.text, host.get(), c.landscape);
    ASSERT_EQ(host->subviews().size(), 1u);
    auto& label = static_cast<Label&>(*host->subviews()[0]);
    Size text = measureText(c.text, Font::system(15));
    EXPECT_EQ(label.text(), c.text);
    // The box is 5 points wider than the text on each side but has no margin above or below. The
    // text is measured without a width limit, so it stays on one line.
    EXPECT_EQ(label.frame().width(), text.width + 10);
    EXPECT_EQ(label.frame().height(), text.height);
    EXPECT_EQ(label.frame().x(), std::floor((c.extentWidth - label.frame().width()) * 0.5));
    EXPECT_EQ(label.frame().maxY(), c.extentHeight - c.lift);
    EXPECT_EQ(label.backgroundColor(), Color::black());
    EXPECT_EQ(label.alpha(), 1.0);

    ui.advance(1.15);  // visible at once and still whole
    EXPECT_EQ(label.alpha(), 1.0);
    ui.advance(0.1);  // fading out from 1.2 s
    EXPECT_EQ(label.alpha(), 0.0);
    EXPECT_EQ(host->subviews().size(), 1u);
    // The host lets go of the label here, so the reference to it must not be used after this step.
    ui.advance(0.8);  // gone by 2.0 s
    EXPECT_TRUE(host->subviews().empty());
    host->removeFromSuperview();
  }
}

TEST_F(WidgetFixture, CustomToastWithoutAViewShowsNothing) {
  CustomToast::showWithText("lost", nullptr, false);
  ui.advance(2.1);
  EXPECT_EQ(ui.findLabel("lost"), nullptr);
}

// What a label's box is sized for is what the renderer draws: long, Chinese and wide texts and the
// live view's clock fit their boxes, measured again on a context of their own. The pictures go to
// <build>/screens/widgets/ to look at.
TEST_F(WidgetFixture, ToastsAndTheClockHoldTheirTextAsDrawn) {
  // One pixel is enough, since this context only measures text; the pictures come from Renderer.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
  cairo_t* cr = cairo_create(surface);
  Painter painter(cr);
  const char* build = std::getenv("ORVELLA_BUILD_DIR");
  // An unset and an empty variable both fall back to the current directory.
  const std::string folder = std::string(build && *build ? build : ".") + "/screens/widgets";
  std::filesystem::create_directories(folder);
  struct Case {
    const char* name;
    std::string text;
  };
  const Case cases[] = {
      {"clock", "2012-07-04 08:05:30"},
      {"wide", "WWWWWWWWWWMMMMMMMMMM"},
      {"chinese", "录像已保存到相册，请在录像页面查看"},
      {"long", "The camera did not answer. Check that it is on line and try again in a minute."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto host = std::make_shared<View>(Rect(0, 0, 320, 480));
    put(host);
    CustomToast::showWithText(c.text, host.get(), false);
    auto& custom = static_cast<Label&>(*host->subviews().at(0));
    EXPECT_GE(custom.frame().width(), painter.measure(c.text, custom.font()).width);
    // Rounding down allows a box that is less than one point short of the measured height.
    EXPECT_GE(custom.frame().height(), std::floor(painter.measure(c.text, custom.font()).height));

    mytoast::showWithText(c.text);
    auto toasts = toastsOn(ui.window());
    ASSERT_EQ(toasts.size(), 1u);
    auto& label = static_cast<Label&>(*toasts[0]->subviews().at(0));
    // Wrapped at the label's own width, so a box too narrow for its text would break into more
    // lines and fail on height.
    const Size drawn = painter.measureWrapped(c.text, label.font(), label.frame().width());
    EXPECT_GE(label.frame().width(), std::floor(drawn.width));
    EXPECT_GE(label.frame().height(), std::floor(drawn.height));
    // Must come before the clock moves on: both kinds of toast are still in the window and appear
    // in the picture.
    Renderer::writePNG(*Renderer::renderWindow(ui.window()), folder + "/toast-" + c.name + ".png");
    ui.advance(2.1);
    host->removeFromSuperview();
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

TEST(MyTabBarViewController, HidesTheBarOfItsNavigationControllerEachTimeItAppears) {
  UiHarness ui;
  auto tabs = std::make_shared<MyTabBarViewController>();
  tabs->setViewControllers(
      {std::make_shared<ViewController>(), std::make_shared<ViewController>()});
  auto navigation = std::make_shared<NavigationController>(tabs);
  ui.show(navigation);
  EXPECT_TRUE(navigation->isNavigationBarHidden());
  EXPECT_EQ(tabs->supportedOrientations(), unsigned(kPortrait));

  // Shows the bar again and covers the tabs with another controller. The bar stays visible over
  // that one and is hidden only when the pop brings the tabs back, so hiding it once at creation
  // would not pass.
  navigation->setNavigationBarHidden(false);
  navigation->pushViewController(std::make_shared<ViewController>(), false);
  ui.pump();
  EXPECT_FALSE(navigation->isNavigationBarHidden());
  navigation->popViewController(false);
  ui.pump();
  EXPECT_TRUE(navigation->isNavigationBarHidden());
}

}  // namespace
}  // namespace orvella
