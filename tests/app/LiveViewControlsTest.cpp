// The live view's camera controls, touched on the screen as a person would, against a simulated
// P2P camera: what each control makes the camera receive, the swipe rules, presets, mirrors,
// resolution steps and the play modes' timeline.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/MySetDialog.h"
#include "app/MyVerticalScrollToolBar.h"
#include "app/PresetDialog.h"
#include "platform/foundation/StringTable.h"
#include "sim/CgiQuery.h"
#include "sim/SimH264Stream.h"
#include "tests/app/LiveViewFixture.h"

namespace {

using orvella::Point;
using orvella::test::kDirect;

class LiveViewControls : public orvella::test::LiveViewFixture {
 protected:
  static void SetUpTestSuite() {
    char folder[] = "/tmp/orvella-controls-h264-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    videoDir = folder;
    ASSERT_TRUE(orvella::makeTestPatternH264(videoDir + "/vga.h264", 640, 480, 24));
    ASSERT_TRUE(orvella::makeTestPatternH264(videoDir + "/cif.h264", 352, 288, 24));
  }
  static void TearDownTestSuite() { std::filesystem::remove_all(videoDir); }

  static orvella::CameraConfig camera(const std::string& video = "vga") {
    orvella::CameraConfig c;
    EXPECT_TRUE(orvella::readFile(videoDir + "/" + video + ".h264", c.h264));
    return c;
  }

  // Opens the live view of the camera once pictures show and the toolbars have slid away.
  PlayViewController* openPlaying(orvella::CameraConfig config) {
    startCamera(std::move(config));
    PlayViewController* view = openLiveView(0);
    if (!view || !waitForPictures(view)) return nullptr;
    ui.advance(1.5);
    return view;
  }

  // The picture laid out at its natural size (fitted to the screen), whatever came first of the
  // camera's parameters and its first frame.
  void fitPicture(PlayViewController* view) {
    tapBottom(view, 7);
    if (view->displayMode() != 0) tapBottom(view, 7);
  }

  void showBars(PlayViewController* view) {
    if (view->topToolBar()->frame().y() < 0) ui.tap(view->view());
  }
  void tapTop(PlayViewController* view, int index) {
    showBars(view);
    ui.tap(view->topToolBar()->btnArr()[index].get());
  }
  void tapBottom(PlayViewController* view, int index) {
    showBars(view);
    ui.tap(view->bottomToolBar()->btnArr()[index].get());
  }
  // Opens the side bar when it is away and scrolls its button into sight before the tap.
  void tapSide(PlayViewController* view, int index) {
    MyVerticalScrollToolBar* side = view->sideBar();
    if (side->frame().x() < 0) tapTop(view, 0);
    orvella::ScrollView& scroll = side->scrollView();
    // A finger drags the column only when the button's centre is out of sight: a shorter drag
    // would be a tap on the button under it.
    const orvella::Rect button = side->btnArr()[index]->frame();
    const double top = scroll.contentOffset().y, height = scroll.bounds().height();
    if (button.center().y < top || button.center().y > top + height) {
      const double wanted = std::max(0.0, button.maxY() - height);
      ui.dragScroll(&scroll, {0, top - wanted});
    }
    ui.tap(side->btnArr()[index].get());
  }
  void tapDialogButton(MySetDialog* dialog, int index) { ui.tap(dialog->btnArr()[index].get()); }
  void tapPreset(PlayViewController* view, const std::string& title) {
    ui.tap(ui.find<orvella::Button>([&](orvella::Button& b) {
      return b.currentTitle() == title && b.isDescendantOf(view->presetPad());
    }));
  }
  // A one-finger swipe between two points of the picture view.
  void swipeOverPicture(PlayViewController* view, Point from, Point to) {
    ui.swipe(view->imgView->convertToWindow(from), view->imgView->convertToWindow(to));
  }

  // The camera's pan-tilt and setting requests so far: "ptz <command> <onestep>" and
  // "set <param> <value>".
  std::vector<std::string> controls() {
    std::vector<std::string> out;
    for (const std::string& request : sim->camera(kDirect)->requests()) {
      const size_t mark = request.find('?');
      const std::string name = request.substr(0, mark);
      const orvella::CgiQuery query(mark == std::string::npos ? "" : request.substr(mark + 1));
      auto field = [&](const char* key) { return std::to_string(query.intOf(key, -1)); };
      if (name == "decoder_control.cgi")
        out.push_back("ptz " + field("command") + " " + field("onestep"));
      else if (name == "camera_control.cgi")
        out.push_back("set " + field("param") + " " + field("value"));
    }
    return out;
  }
  // The control requests that reach the camera after the first `from`, once there are count.
  std::vector<std::string> controlsAfter(size_t from, size_t count) {
    waitFor([&] { return controls().size() >= from + count; }, 10);
    const std::vector<std::string> all = controls();
    return {all.begin() + std::min(from, all.size()), all.end()};
  }

  static std::string videoDir;
};

std::string LiveViewControls::videoDir;

TEST_F(LiveViewControls, EachControlSendsItsRequest) {
  PlayViewController* view = openPlaying(camera());
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(waitFor([&] { return logged("全屏"); }));
  struct Case {
    const char* control;
    std::function<void()> touch;
    std::vector<std::string> reaches;  // as the session sends it: 100 to 103 become 4, 6, 2, 0
  };
  auto hold = [&](std::shared_ptr<orvella::Button> arrow) {
    return [this, view, arrow] {
      if (arrow->isHidden()) ui.tap(view->view());
      ui.touchDown(arrow.get());
      ui.touchUp(arrow.get(), true);
    };
  };
  auto top = [&](int i) { return [this, view, i] { tapTop(view, i); }; };
  auto side = [&](int i) { return [this, view, i] { tapSide(view, i); }; };
  const Case cases[] = {
      {"left arrow pressed, released", hold(view->btnLeft), {"ptz 4 0", "ptz 5 0"}},
      {"right arrow pressed, released", hold(view->btnRight), {"ptz 6 0", "ptz 7 0"}},
      {"up arrow pressed, released", hold(view->btnUp), {"ptz 0 0", "ptz 1 0"}},
      {"down arrow pressed, released", hold(view->btnDown), {"ptz 2 0", "ptz 3 0"}},
      {"vertical patrol on", top(1), {"ptz 26 0"}},
      {"vertical patrol off", top(1), {"ptz 27 0"}},
      {"horizontal patrol on", top(2), {"ptz 28 0"}},
      {"horizontal patrol off", top(2), {"ptz 29 0"}},
      {"up-down mirror on", top(3), {"set 5 1"}},
      {"left-right mirror on", top(4), {"set 5 3"}},
      {"up-down mirror off with both on", top(3), {"set 5 2"}},
      {"left-right mirror off", top(4), {"set 5 0"}},
      {"infrared LED on", side(4), {"set 14 1"}},
      {"infrared LED off", side(5), {"set 14 0"}},
      {"I/O output on", side(6), {"ptz 94 0"}},
      {"I/O output off", side(7), {"ptz 95 0"}},
      {"defaults", side(3), {"set 1 1", "set 2 128"}},
      {"mains 60 Hz",
       [&] {
         tapSide(view, 8);
         tapDialogButton(view->powerLineDialog(), 1);
       },
       {"set 3 1"}},
      {"mains 50 Hz",
       [&] {
         tapSide(view, 8);
         tapDialogButton(view->powerLineDialog(), 0);
       },
       {"set 3 0"}},
      {"call preset 16 (call mode at load)",
       [&] {
         tapTop(view, 6);
         tapPreset(view, "16");
       },
       {"ptz 61 0"}},
      {"set preset 16",
       [&] {
         tapTop(view, 6);
         ui.tap(&view->presetPad()->btnSet());
         tapPreset(view, "16");
       },
       {"ptz 60 0"}},
      {"set preset 1 (the mode stays)",
       [&] {
         tapTop(view, 6);
         tapPreset(view, "1");
       },
       {"ptz 30 0"}},
      {"alarm on (requests nothing)",
       [&] {
         tapSide(view, 9);
         tapDialogButton(view->alarmChoiceDialog(), 0);
       },
       {}},
      {"call preset 1",
       [&] {
         tapTop(view, 6);
         ui.tap(&view->presetPad()->btnCall());
         tapPreset(view, "1");
       },
       {"ptz 31 0"}},
  };
  for (const Case& c : cases) {
    const size_t before = controls().size();
    c.touch();
    EXPECT_EQ(controlsAfter(before, c.reaches.size()), c.reaches) << c.control;
  }
  // Each slider sends its value, truncated, when the finger lifts.
  struct SliderCase {
    int sideButton, param;
    orvella::Slider* slider;
    double value;
  };
  for (const SliderCase& c : {SliderCase{1, 2, view->contrastSlider(), 200.7},
                              SliderCase{2, 1, view->brightnessSlider(), 54.2}}) {
    tapSide(view, c.sideButton);
    const size_t before = controls().size();
    ui.releaseSlider(c.slider, c.value);
    EXPECT_NEAR(c.slider->value(), c.value, 2.0);
    const std::string sent = "set " + std::to_string(c.param) + " " +
                             std::to_string(static_cast<int>(c.slider->value()));
    EXPECT_EQ(controlsAfter(before, 1), std::vector<std::string>{sent});
  }
  // The defaults move the sliders at once, without waiting for the camera.
  tapSide(view, 3);
  EXPECT_EQ(view->contrastSlider()->value(), 128);
  EXPECT_EQ(view->brightnessSlider()->value(), 1);
  EXPECT_NE(ui.findLabel(orvella::localized("DefaultVideoParams")), nullptr);
}

TEST_F(LiveViewControls, SwipesOverThePictureSteer) {
  PlayViewController* view = openPlaying(camera());
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(waitFor([&] { return logged("全屏"); }));
  fitPicture(view);
  ASSERT_EQ(view->imgView->frame().width(), 426);
  const Point centre = view->view()->convertToWindow(view->view()->bounds().center());
  struct Case {
    const char* swipe;
    Point from, to;  // in the picture view; a pinch when from and to are both zero
    bool rightAfterTheLast;
    std::vector<std::string> reaches;
  };
  const Case cases[] = {
      {"60 to the left", {200, 160}, {140, 160}, false, {"ptz 6 1"}},
      {"60 to the right", {140, 160}, {200, 160}, false, {"ptz 4 1"}},
      {"59 sideways", {200, 160}, {141, 160}, false, {}},
      {"60 up", {200, 200}, {200, 140}, false, {}},
      {"61 up", {200, 200}, {200, 139}, false, {"ptz 2 1"}},
      {"61 down", {200, 100}, {200, 161}, false, {"ptz 0 1"}},
      {"diagonal", {250, 200}, {150, 100}, false, {"ptz 6 1", "ptz 2 1"}},
      {"diagonal while a swipe shows", {150, 100}, {250, 200}, true, {"ptz 4 1"}},
      {"from left of the picture", {-5, 160}, {95, 160}, false, {}},
      {"from right of the picture", {431, 160}, {331, 160}, false, {}},
      {"a pinch", {0, 0}, {0, 0}, false, {}},
      {"up and down right after the pinch", {200, 100}, {200, 200}, true, {"ptz 0 1"}},
  };
  for (const Case& c : cases) {
    if (!c.rightAfterTheLast) ui.advance(2.1);  // the last swipe's spinner is gone
    const size_t before = controls().size();
    if (c.from.x == 0 && c.to.x == 0)
      ui.pinch(centre, 100, 300);
    else
      swipeOverPicture(view, c.from, c.to);
    EXPECT_EQ(controlsAfter(before, c.reaches.size()), c.reaches) << c.swipe;
  }
}

// Steps through the resolutions as the camera confirms each one.
TEST_F(LiveViewControls, TheResolutionButtonStepsVgaQvga720p) {
  PlayViewController* view = openPlaying(camera());
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(waitFor([&] { return logged("PlayViewController ParamNotify...nResolution=0"); }));
  MyPlayToolbar* bar = view->bottomToolBar();
  struct Step {
    std::string sent, title;
  };
  for (const Step& step :
       {Step{"set 0 1", "QVGA"}, Step{"set 0 3", "720P"}, Step{"set 0 0", "VGA"}}) {
    const std::string& sent = step.sent;
    const std::string& title = step.title;
    const size_t before = controls().size();
    tapBottom(view, 6);
    EXPECT_FALSE(view->progressView->isHidden()) << title;
    EXPECT_EQ(controlsAfter(before, 1), std::vector<std::string>{sent});
    // The camera is asked again 3 s later; its answer names the new resolution.
    ui.advance(3.0);
    EXPECT_TRUE(waitFor([&] { return bar->btnArr()[6]->currentTitle() == title; })) << title;
    EXPECT_TRUE(view->progressView->isHidden()) << title;
  }
}

// The button does nothing while the camera's parameters are unknown, or at a code it has no step
// from; a patrol right after shows that nothing was sent in between.
TEST_F(LiveViewControls, TheResolutionButtonWaitsForTheParameters) {
  orvella::CameraConfig silent = camera();
  silent.answersCameraParams = false;
  PlayViewController* view = openPlaying(silent);
  ASSERT_NE(view, nullptr);
  const size_t before = controls().size();
  tapBottom(view, 6);
  EXPECT_TRUE(view->progressView->isHidden());
  tapTop(view, 1);
  EXPECT_EQ(controlsAfter(before, 1), std::vector<std::string>{"ptz 26 0"});
}

TEST_F(LiveViewControls, TheResolutionButtonHasNoStepFromCode2) {
  orvella::CameraConfig odd = camera("cif");
  odd.settings = {{"resolution", "2"}};
  PlayViewController* view = openPlaying(odd);
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(waitFor([&] { return logged("PlayViewController ParamNotify...nResolution=2"); }));
  const size_t before = controls().size();
  tapBottom(view, 6);
  tapTop(view, 1);
  EXPECT_EQ(controlsAfter(before, 1), std::vector<std::string>{"ptz 26 0"});
  EXPECT_EQ(view->bottomToolBar()->btnArr()[6]->currentTitle(), "QVGA");
}

// A play mode sets bit rate and frame rate at once and the resolution 10 s later, then asks for
// the parameters again 3 s after that; time here is the virtual clock's.
TEST_F(LiveViewControls, APlayModeSetsTheResolutionTenSecondsLater) {
  PlayViewController* view = openPlaying(camera());
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(waitFor([&] { return logged("PlayViewController ParamNotify...nResolution=0"); }));
  const size_t before = controls().size();
  tapSide(view, 0);
  tapDialogButton(view->playModeDialog(), 1);
  EXPECT_TRUE(logged("速度优先"));
  EXPECT_TRUE(view->playModeDialog()->btnArr()[1]->isSelected());
  EXPECT_FALSE(view->playModeDialog()->btnArr()[0]->isSelected());
  EXPECT_FALSE(view->progressView->isHidden());
  ui.advance(9.9);
  EXPECT_FALSE(logged("setResolution...nResolution=1"));
  ui.advance(0.2);
  EXPECT_TRUE(logged("setResolution...nResolution=1"));
  EXPECT_TRUE(view->progressView->isHidden());
  EXPECT_EQ(controlsAfter(before, 3),
            (std::vector<std::string>{"set 13 800", "set 6 20", "set 0 1"}));
  ui.advance(3.0);
  EXPECT_TRUE(
      waitFor([&] { return view->bottomToolBar()->btnArr()[6]->currentTitle() == "QVGA"; }));
}

}  // namespace
