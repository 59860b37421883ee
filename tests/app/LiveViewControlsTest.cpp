// The live view's camera controls, touched on the screen as a person would, against a simulated
// P2P camera: what each control makes the camera receive, the swipe rules, presets, mirrors,
// resolution steps and the play modes' timeline.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/MySetDialog.h"
#include "app/MyVerticalScrollToolBar.h"
#include "app/PresetDialog.h"
#include "core/NetWorkUtiles.h"
#include "platform/foundation/StringTable.h"
#include "sim/CgiQueryReader.h"
#include "sim/SimH264Stream.h"
#include "sim/SimHttpCamera.h"
#include "tests/app/LiveViewFixture.h"
#include "tests/app/LiveViewTouches.h"

namespace {

using orvella::Point;
using orvella::test::fitPicture;
using orvella::test::kDirect;
using orvella::test::swipeOverPicture;
using orvella::test::tapBottom;
using orvella::test::tapDialogButton;
using orvella::test::tapPreset;
using orvella::test::tapSide;
using orvella::test::tapTop;

// The pan-tilt and setting requests among a camera's requests: "ptz <command> <onestep>" and
// "set <param> <value>".
std::vector<std::string> controlsOf(const std::vector<std::string>& requests) {
  std::vector<std::string> out;
  for (const std::string& request : requests) {
    const size_t mark = request.find('?');
    const std::string name = request.substr(0, mark);
    const orvella::CgiQueryReader query(mark == std::string::npos ? "" : request.substr(mark + 1));
    auto field = [&](const char* key) { return std::to_string(query.intOf(key, -1)); };
    if (name == "decoder_control.cgi")
      out.push_back("ptz " + field("command") + " " + field("onestep"));
    else if (name == "camera_control.cgi")
      out.push_back("set " + field("param") + " " + field("value"));
  }
  return out;
}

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

  std::vector<std::string> controls() { return controlsOf(sim->camera(kDirect)->requests()); }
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
  auto top = [&](int i) { return [this, view, i] { tapTop(ui, view, i); }; };
  auto side = [&](int i) { return [this, view, i] { tapSide(ui, view, i); }; };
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
         tapSide(ui, view, 8);
         tapDialogButton(ui, view->powerLineDialog(), 1);
       },
       {"set 3 1"}},
      {"mains 50 Hz",
       [&] {
         tapSide(ui, view, 8);
         tapDialogButton(ui, view->powerLineDialog(), 0);
       },
       {"set 3 0"}},
      {"call preset 16 (call mode at load)",
       [&] {
         tapTop(ui, view, 6);
         tapPreset(ui, view, "16");
       },
       {"ptz 61 0"}},
      {"set preset 16",
       [&] {
         tapTop(ui, view, 6);
         ui.tap(&view->presetPad()->btnSet());
         tapPreset(ui, view, "16");
       },
       {"ptz 60 0"}},
      {"set preset 1 (the mode stays)",
       [&] {
         tapTop(ui, view, 6);
         tapPreset(ui, view, "1");
       },
       {"ptz 30 0"}},
      {"alarm on (requests nothing)",
       [&] {
         tapSide(ui, view, 9);
         tapDialogButton(ui, view->alarmChoiceDialog(), 0);
       },
       {}},
      {"call preset 1",
       [&] {
         tapTop(ui, view, 6);
         ui.tap(&view->presetPad()->btnCall());
         tapPreset(ui, view, "1");
       },
       {"ptz 31 0"}},
  };
  for (const Case& c : cases) {
    const size_t before = controls().size();
    c.touch();
    EXPECT_EQ(controlsAfter(before, c.reaches.size()), c.reaches) << c.control;
  }
  // The buttons show the state the camera was last told; the dialogs closed on their choice.
  const auto& sideButtons = view->sideBar()->btnArr();
  EXPECT_TRUE(sideButtons[5]->isSelected() && !sideButtons[4]->isSelected());
  EXPECT_TRUE(sideButtons[7]->isSelected() && !sideButtons[6]->isSelected());
  EXPECT_FALSE(view->topToolBar()->btnArr()[1]->isSelected());
  EXPECT_FALSE(view->topToolBar()->btnArr()[3]->isSelected());
  EXPECT_TRUE(view->powerLineDialog()->btnArr()[0]->isSelected());
  EXPECT_FALSE(view->powerLineDialog()->btnArr()[1]->isSelected());
  EXPECT_EQ(view->powerLineDialog()->frame().y(), -180);
  EXPECT_EQ(view->alarmChoiceDialog()->frame().y(), -120);
  // Each slider sends its value, truncated, when the finger lifts.
  struct SliderCase {
    int sideButton, param;
    orvella::Slider* slider;
    double value;
  };
  for (const SliderCase& c : {SliderCase{1, 2, view->contrastSlider(), 200.7},
                              SliderCase{2, 1, view->brightnessSlider(), 54.2}}) {
    tapSide(ui, view, c.sideButton);
    const size_t before = controls().size();
    ui.releaseSlider(c.slider, c.value);
    EXPECT_NEAR(c.slider->value(), c.value, 2.0);
    const std::string sent = "set " + std::to_string(c.param) + " " +
                             std::to_string(static_cast<int>(c.slider->value()));
    EXPECT_EQ(controlsAfter(before, 1), std::vector<std::string>{sent});
  }
  // The defaults move the sliders at once, without waiting for the camera.
  tapSide(ui, view, 3);
  savePicture("side-bar-and-sliders");
  EXPECT_EQ(view->contrastSlider()->value(), 128);
  EXPECT_EQ(view->brightnessSlider()->value(), 1);
  EXPECT_NE(ui.findLabel(orvella::localized("DefaultVideoParams")), nullptr);
}

TEST_F(LiveViewControls, SwipesOverThePictureSteer) {
  PlayViewController* view = openPlaying(camera());
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(waitFor([&] { return logged("全屏"); }));
  fitPicture(ui, view);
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
  tapTop(ui, view, 6);
  savePicture("preset-pad");
  tapTop(ui, view, 6);
  for (const Case& c : cases) {
    if (!c.rightAfterTheLast) ui.advance(2.1);  // the last swipe's spinner is gone
    const size_t before = controls().size();
    if (c.from.x == 0 && c.to.x == 0)
      ui.pinch(centre, 100, 300);
    else
      swipeOverPicture(ui, view, c.from, c.to);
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
    tapBottom(ui, view, 6);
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
  tapBottom(ui, view, 6);
  EXPECT_TRUE(view->progressView->isHidden());
  tapTop(ui, view, 1);
  EXPECT_EQ(controlsAfter(before, 1), std::vector<std::string>{"ptz 26 0"});
}

TEST_F(LiveViewControls, TheResolutionButtonHasNoStepFromCode2) {
  orvella::CameraConfig odd = camera("cif");
  odd.settings = {{"resolution", "2"}};
  PlayViewController* view = openPlaying(odd);
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(waitFor([&] { return logged("PlayViewController ParamNotify...nResolution=2"); }));
  const size_t before = controls().size();
  tapBottom(ui, view, 6);
  tapTop(ui, view, 1);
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
  tapSide(ui, view, 0);
  tapDialogButton(ui, view->playModeDialog(), 1);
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

// A camera reached by address: the controls of both paths reach it through the HTTP client (a
// swipe with step 1, the others with 0); the arrows, the infrared LED, the I/O output and the
// mains frequency address the P2P path only and reach nothing. The client sends requests side
// by side, so each case's requests are compared in any order.
TEST(LiveViewAddressControls, BothPathControlsReachTheCameraOverHttp) {
  char folder[] = "/tmp/orvella-controls-http-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  setenv("ORVELLA_HOME", folder, 1);
  orvella::HttpCameraConfig config;
  config.pwd = orvella::test::kPwd;
  orvella::SimHttpCamera camera(config);
  ASSERT_TRUE(camera.ok());
  NetWorkUtiles client;
  {
    orvella::UiHarness ui;
    auto shown = makePlayViewController("PlayView");
    PlayViewController* view = shown.get();
    view->setIsP2P(false);
    view->setM_strIp("127.0.0.1");
    view->setM_strPort(std::to_string(camera.port()));
    view->setM_strUser("admin");
    view->setM_strPwd(orvella::test::kPwd);
    view->setNetUtiles(&client);
    // Shown as the camera list shows it: the window's only view, without the status bar.
    orvella::Application::shared().setStatusBarHidden(true);
    ui.show(shown);
    ASSERT_TRUE(orvella::test::runUntil(
        ui, [&] { return view->isPlaying() && view->progressView->isHidden(); }, 20));
    ui.advance(1.5);
    fitPicture(ui, view);
    auto sorted = [](std::vector<std::string> v) {
      std::sort(v.begin(), v.end());
      return v;
    };
    struct Case {
      const char* control;
      std::function<void()> touch;
      std::vector<std::string> reaches;
    };
    const Case cases[] = {
        {"left arrow",
         [&] {
           if (view->btnLeft->isHidden()) ui.tap(view->view());
           ui.touchDown(view->btnLeft.get());
           ui.touchUp(view->btnLeft.get(), true);
         },
         {}},
        {"swipe to the left",
         [&] {
           swipeOverPicture(ui, view, {300, 160}, {200, 160});
         },
         {"ptz 6 1"}},
        {"vertical patrol", [&] { tapTop(ui, view, 1); }, {"ptz 26 0"}},
        {"infrared LED on", [&] { tapSide(ui, view, 4); }, {}},
        {"I/O output on", [&] { tapSide(ui, view, 6); }, {}},
        {"up-down mirror", [&] { tapTop(ui, view, 3); }, {"set 5 1"}},
        {"mains 60 Hz",
         [&] {
           tapSide(ui, view, 8);
           tapDialogButton(ui, view->powerLineDialog(), 1);
         },
         {}},
        {"defaults", [&] { tapSide(ui, view, 3); }, {"set 1 1", "set 2 128"}},
        {"call preset 16",
         [&] {
           tapTop(ui, view, 6);
           tapPreset(ui, view, "16");
         },
         {"ptz 61 0"}},
        {"best picture play mode",
         [&] {
           tapSide(ui, view, 0);
           tapDialogButton(ui, view->playModeDialog(), 0);
         },
         {"set 13 2500", "set 6 10"}},
    };
    for (const Case& c : cases) {
      const size_t before = controlsOf(camera.requests()).size();
      c.touch();
      orvella::test::runUntil(
          ui, [&] { return controlsOf(camera.requests()).size() >= before + c.reaches.size(); },
          10);
      const std::vector<std::string> all = controlsOf(camera.requests());
      EXPECT_EQ(sorted({all.begin() + std::min(before, all.size()), all.end()}), sorted(c.reaches))
          << c.control;
    }
    for (const std::string& request : camera.requests())
      EXPECT_EQ(request.find("Lv9-secret"), std::string::npos) << request;
    view->StopPlay(1);
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
