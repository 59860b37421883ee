// The live view's bars and dialogs slide between their place off screen and their place in sight.
#include "WidgetFixture.h"
#include "app/MySetDialog.h"
#include "app/MyVerticalScrollToolBar.h"
#include "app/PresetDialog.h"
#include "app/SlideAnimation.h"

namespace orvella {
namespace {

// Each view starts at its hidden frame. slideView with false as its last argument moves it by
// offset along the axis, and with true moves it back by the same amount, so shownAt is the hidden
// coordinate plus offset.
TEST_F(WidgetFixture, DialogsSlideIntoSightAndBackOut) {
  struct Case {
    const char* name;
    std::shared_ptr<View> view;
    SlideAxis axis;
    double offset;
    double shownAt;
  };
  // Worked through: the preset pad goes from y -190 by 240 to 50, the alarm dialog from -120 by
  // 160 to 40, and the microphone from x 454 by -150 to 304.
  const Case cases[] = {
      {"side bar",
       std::make_shared<MyVerticalScrollToolBar>(Rect(-50, 41, 40, 200), 10, 1.0f, true),
       SlideAxis::X, 50, 0},
      {"preset pad", std::make_shared<PresetDialog>(Rect(249, -190, 200, 190), 4), SlideAxis::Y,
       240, 50},
      {"play mode", std::make_shared<MySetDialog>(Rect(100, -130, 120, 130), 3), SlideAxis::Y, 175,
       45},
      {"power line", std::make_shared<MySetDialog>(Rect(100, -180, 120, 120), 2), SlideAxis::Y, 225,
       45},
      {"alarm", std::make_shared<MySetDialog>(Rect(180, -120, 120, 120), 2), SlideAxis::Y, 160, 40},
      {"frame rate", std::make_shared<MySetDialog>(Rect(100, -180, 120, 180), 6), SlideAxis::Y, 225,
       45},
      // The microphone button moves the other way: it hides off the right edge.
      {"microphone", std::make_shared<View>(Rect(454, 200, 16, 60)), SlideAxis::X, -150, 304},
  };
  auto position = [](const View& v, SlideAxis axis) {
    return axis == SlideAxis::X ? v.frame().x() : v.frame().y();
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    put(c.view);
    // Read before the first slide, since the way back has to end exactly here.
    double hiddenAt = position(*c.view, c.axis);
    Size size = c.view->frame().size;

    slideView(*c.view, c.axis, c.offset, false);
    // The 0.4 s must outlast the slide.
    ui.advance(0.4);
    EXPECT_EQ(position(*c.view, c.axis), c.shownAt);
    // A slide may change the origin only.
    EXPECT_EQ(c.view->frame().size, size);

    slideView(*c.view, c.axis, c.offset, true);
    ui.advance(0.4);
    EXPECT_EQ(position(*c.view, c.axis), hiddenAt);
  }
}

}  // namespace
}  // namespace orvella
