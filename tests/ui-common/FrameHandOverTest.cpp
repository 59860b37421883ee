// The frame hand-over between a decoding thread and a screen: one picture waits at a time, the
// newest wins and what it replaced is counted, and nothing reaches a screen that is gone.
#include "ui-common/FrameHandOver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/test/UiHarness.h"
#include "platform/ui/ViewController.h"

namespace {

struct Screen : orvella::ViewController {
  // Attached once owned, as a screen does when its view loads.
  static std::shared_ptr<Screen> make(FrameHandOver::Form form) {
    auto screen = std::make_shared<Screen>();
    Screen* self = screen.get();
    screen->handOver.attach(*screen, form, [self](const FramePicture& picture) {
      self->shownStamps.push_back(picture.timestamp);
      self->shownOnMain = self->shownOnMain && std::this_thread::get_id() == self->mainThread;
      return self->canShow;
    });
    return screen;
  }
  std::thread::id mainThread = std::this_thread::get_id();
  std::vector<unsigned> shownStamps;
  bool shownOnMain = true;
  bool canShow = true;
  FrameHandOver handOver;
};

// A grey 4 x 2 YUV 4:2:0 frame, stamped.
void takeFrame(FrameHandOver& handOver, unsigned stamp) {
  const std::vector<uint8_t> yuv(4 * 2 * 3 / 2, 128);
  handOver.takeYUV(yuv.data(), static_cast<int>(yuv.size()), 4, 2, stamp);
}

// From a decoding thread, as a session's play thread does.
void takeFramesOnAWorker(FrameHandOver& handOver, std::vector<unsigned> stamps) {
  std::thread worker([&] {
    for (unsigned stamp : stamps) takeFrame(handOver, stamp);
  });
  worker.join();
}

uint64_t count(const FrameHandOver& handOver, FrameCounts::Stage stage) {
  return handOver.figures()[stage];
}

TEST(FrameHandOverTest, TheScreenGetsTheNewestPictureAndTheReplacedOnesAreCounted) {
  for (FrameHandOver::Form form : {FrameHandOver::Form::YUV, FrameHandOver::Form::Image}) {
    SCOPED_TRACE(form == FrameHandOver::Form::YUV ? "YUV frames" : "images");
    orvella::UiHarness ui;
    auto screen = Screen::make(form);
    auto counts = std::make_shared<FrameCounts>();
    screen->handOver.countInto(counts, "CAM-000001-ABCDE");
    EXPECT_EQ(screen->handOver.snapshot(), nullptr) << "no picture yet";

    takeFramesOnAWorker(screen->handOver, {1, 2, 3});
    EXPECT_TRUE(screen->shownStamps.empty()) << "only on the main thread";
    ui.pump();
    EXPECT_EQ(screen->shownStamps, std::vector<unsigned>{3});
    EXPECT_TRUE(screen->shownOnMain);
    ui.pump();
    EXPECT_EQ(screen->shownStamps.size(), 1u) << "one hop for the three";
    EXPECT_EQ(count(screen->handOver, FrameCounts::kShown), 1u);
    EXPECT_EQ(count(screen->handOver, FrameCounts::kReplaced), 2u);

    takeFramesOnAWorker(screen->handOver, {4});
    ui.pump();
    EXPECT_EQ(screen->shownStamps, (std::vector<unsigned>{3, 4}));
    const orvella::ImagePtr snapshot = screen->handOver.snapshot();
    ASSERT_NE(snapshot, nullptr);
    EXPECT_EQ(snapshot->width(), 4);
    EXPECT_EQ(snapshot->height(), 2);

    // Once a minute the counts go to the log, named after the stream.
    ui.advance(FrameHandOver::kLogSeconds);
    const std::string line =
        "frames CAM-000001-ABCDE: received 0 gated 0 backlog 0 decoded 0 undecodable 0 shown 2 "
        "replaced 2";
    EXPECT_TRUE(ui.logged(line));
  }
}

// A screen that cannot show a picture now (in the background, say) keeps it waiting: the next
// picture takes its place, counted, and the screen gets that one when it can.
TEST(FrameHandOverTest, APictureTheScreenCannotShowWaitsForTheNextOne) {
  orvella::UiHarness ui;
  auto screen = Screen::make(FrameHandOver::Form::YUV);
  screen->handOver.countInto(std::make_shared<FrameCounts>(), "CAM");
  screen->canShow = false;
  takeFramesOnAWorker(screen->handOver, {1});
  ui.pump();
  EXPECT_EQ(count(screen->handOver, FrameCounts::kShown), 0u);
  screen->canShow = true;
  takeFramesOnAWorker(screen->handOver, {2});
  ui.pump();
  EXPECT_EQ(screen->shownStamps, (std::vector<unsigned>{1, 2}));
  EXPECT_EQ(count(screen->handOver, FrameCounts::kShown), 1u);
  EXPECT_EQ(count(screen->handOver, FrameCounts::kReplaced), 1u);
}

TEST(FrameHandOverTest, NothingReachesAScreenThatIsGoneAndAClearedOneShowsNothingOld) {
  orvella::UiHarness ui;
  auto screen = Screen::make(FrameHandOver::Form::YUV);
  takeFramesOnAWorker(screen->handOver, {1});
  screen->handOver.clear();
  EXPECT_EQ(screen->handOver.snapshot(), nullptr);
  ui.pump();
  EXPECT_TRUE(screen->shownStamps.empty());

  takeFramesOnAWorker(screen->handOver, {2});
  std::weak_ptr<Screen> weak = screen;
  screen.reset();
  ASSERT_TRUE(weak.expired());
  ui.advance(FrameHandOver::kLogSeconds);  // ASan reports a call into the freed screen
}

// A frame shorter than its size says would have the drawing read past its end.
TEST(FrameHandOverTest, AShortFrameIsNotTaken) {
  orvella::UiHarness ui;
  auto screen = Screen::make(FrameHandOver::Form::YUV);
  const std::vector<uint8_t> yuv(4 * 2 * 3 / 2 - 1, 128);
  screen->handOver.takeYUV(yuv.data(), static_cast<int>(yuv.size()), 4, 2, 1);
  ui.pump();
  EXPECT_TRUE(screen->shownStamps.empty());
  EXPECT_EQ(screen->handOver.snapshot(), nullptr);
}

}  // namespace
