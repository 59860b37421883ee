// The zoomable picture on the harness: zoom limits from the picture's frame, double taps
// stepping up to the maximum and back, two-finger taps stepping down, and the single tap that
// waits out the double tap.
#include <gtest/gtest.h>

#include "browser/DunmoZoomImageView.h"
#include "platform/test/UiHarness.h"

namespace {

using orvella::Point;
using orvella::Rect;

struct TapCounter : DunmoZoomImageViewDelegate {
  std::vector<int> tags;
  void photoViewDidSingleTap(int tag) override { tags.push_back(tag); }
};

orvella::ImagePtr plainPicture() {
  return std::make_shared<orvella::Image>(
      4, 3, std::vector<uint8_t>(4 * 3 * 4, static_cast<uint8_t>(0x80)));
}

class ZoomImageViewTest : public ::testing::Test {
 protected:
  // A 320 x 400 view on a plain screen, showing a picture in frame.
  void show(const Rect& pictureFrame) {
    screen = std::make_shared<orvella::ViewController>();
    ui.show(screen);
    zoom = std::make_shared<DunmoZoomImageView>(Rect(0, 20, 320, 400));
    zoom->setTag(1003);
    zoom->setMdelegate(&taps);
    screen->view()->addSubview(zoom);
    zoom->displayImage(plainPicture(), pictureFrame);
    ui.pump();
  }
  // Taps at the middle of the zoom view, where the picture is at every zoom here.
  void doubleTapMiddle() {
    const Point middle{160, 220};
    ui.tapAt(middle);
    ui.advance(0.1);
    ui.tapAt(middle);
    ui.pump();
  }

  orvella::UiHarness ui;
  TapCounter taps;
  std::shared_ptr<orvella::ViewController> screen;
  std::shared_ptr<DunmoZoomImageView> zoom;
};

TEST_F(ZoomImageViewTest, DoubleTapsStepToTheMaximumAndBack) {
  show(Rect(0, 80, 320, 240));  // as wide as the view, not taller
  EXPECT_DOUBLE_EQ(zoom->minimumZoomScale(), 1.0);
  EXPECT_DOUBLE_EQ(zoom->maximumZoomScale(), 4.0);
  EXPECT_DOUBLE_EQ(zoom->zoomScale(), 1.0);
  for (double expected : {2.0, 4.0, 1.0}) {
    doubleTapMiddle();
    EXPECT_DOUBLE_EQ(zoom->zoomScale(), expected);
  }
  EXPECT_TRUE(taps.tags.empty());  // a double tap is no single tap
}

TEST_F(ZoomImageViewTest, TwoFingerTapsStepDownToTheMinimum) {
  show(Rect(0, 80, 320, 240));
  ui.twoFingerTap(zoom->pictureView());
  EXPECT_DOUBLE_EQ(zoom->zoomScale(), 1.0);
  doubleTapMiddle();
  doubleTapMiddle();
  ASSERT_DOUBLE_EQ(zoom->zoomScale(), 4.0);
  ui.advance(0.5);
  ui.twoFingerTap(zoom.get());  // the middle of the view: on the zoomed picture
  ui.advance(0.5);
  EXPECT_DOUBLE_EQ(zoom->zoomScale(), 2.0);
}

TEST_F(ZoomImageViewTest, APictureWithoutSizeZoomsFromAQuarterToOne) {
  show(Rect(0, 0, 0, 240));
  EXPECT_DOUBLE_EQ(zoom->minimumZoomScale(), 0.25);
  EXPECT_DOUBLE_EQ(zoom->maximumZoomScale(), 1.0);
}

TEST_F(ZoomImageViewTest, ASingleTapReachesTheDelegateOnceTheDoubleTapTimeHasPassed) {
  show(Rect(0, 80, 320, 240));
  ui.tap(zoom->pictureView());
  EXPECT_TRUE(taps.tags.empty());
  ui.advance(0.4);
  EXPECT_EQ(taps.tags, std::vector<int>{1003});
}

TEST_F(ZoomImageViewTest, TapsOutsideThePictureMapIntoIt) {
  show(Rect(0, 80, 320, 240));
  EXPECT_EQ(zoom->adjustPointIntoImageView({160, 200}), (Point{0, 0}));  // on the picture
  EXPECT_EQ(zoom->adjustPointIntoImageView({100, 20}), (Point{100, 20}));
  EXPECT_EQ(zoom->adjustPointIntoImageView({100, 390}), (Point{100, 240}));  // clamped
}

}  // namespace
