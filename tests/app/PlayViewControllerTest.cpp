// The live view against simulated cameras: pictures reaching the GL view, the spinner, the relay
// time limit, a lost session resumed or given up, closing with and without the toast, the
// thumbnail handed back to the list, and the HTTP stream's rebuilds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "app/CameraViewController.h"
#include "app/MyPlayToolbar.h"
#include "app/MyVerticalScrollToolBar.h"
#include "app/OrvellaAppDelegate.h"
#include "app/PlayViewController.h"
#include "app/PresetDialog.h"
#include "app/VideoLayout.h"
#include "core/MyGLViewController.h"
#include "core/NetWorkUtiles.h"
#include "core/PPPPChannelManagement.h"
#include "platform/foundation/Documents.h"
#include "platform/foundation/StringTable.h"
#include "platform/render/Renderer.h"
#include "platform/test/UiHarness.h"
#include "platform/ui/Layout.h"
#include "sim/CamSim.h"
#include "sim/SimH264Stream.h"
#include "sim/SimHttpCamera.h"
#include "store/CameraListMgt.h"
#include "tests/app/LiveViewFixture.h"
#include "tests/app/RunUntil.h"
#include "ui-common/mytoast.h"

namespace {

using orvella::localized;
using orvella::Rect;

using orvella::test::kDirect;
using orvella::test::kPwd;

std::vector<std::string> toastsOn(orvella::UiHarness& ui) {
  std::vector<std::string> texts;
  for (auto& view : ui.window().subviews())
    if (auto* toast = dynamic_cast<mytoast*>(view.get())) texts.push_back(toast->text());
  return texts;
}

TEST(VideoLayout, PlacesThePictureByDisplayMode) {
  struct Case {
    const char* name;
    int mode, w, h;
    Rect expected;
  };
  const Case cases[] = {
      {"small video keeps its size in mode 0", 0, 320, 240, Rect(80, 40, 320, 240)},
      {"small video is enlarged to fit in mode 1", 1, 320, 240, Rect(27, 0, 426, 320)},
      {"large video is fitted in mode 0", 0, 640, 480, Rect(27, 0, 426, 320)},
      {"wide video is fitted by width", 0, 1280, 720, Rect(0, 25, 480, 270)},
      {"mode 2 stretches", 2, 320, 240, Rect(0, 0, 480, 320)},
      {"other modes show nothing", 7, 320, 240, Rect(240, 160, 0, 0)},
  };
  for (const Case& c : cases) {
    Rect out;
    ASSERT_TRUE(videoRectForMode(c.mode, c.w, c.h, 480, 320, out)) << c.name;
    EXPECT_EQ(out.x(), c.expected.x()) << c.name;
    EXPECT_EQ(out.y(), c.expected.y()) << c.name;
    EXPECT_EQ(out.width(), c.expected.width()) << c.name;
    EXPECT_EQ(out.height(), c.expected.height()) << c.name;
  }
  Rect untouched;
  EXPECT_FALSE(videoRectForMode(0, 0, 480, 480, 320, untouched));
}

TEST(LiveViewLayouts, PhoneAndTabletLayoutsBindEveryOutlet) {
  orvella::UiHarness ui;
  for (const char* name : {"PlayView", "PlayView_Ipad"}) {
    PlayViewController screen(name);
    orvella::LayoutResult layout = orvella::loadLayout(name, &screen);
    ASSERT_TRUE(layout.ok()) << name << ": " << layout.error;
    EXPECT_TRUE(screen.imgView && screen.progressView && screen.LblProgress &&
                screen.timeoutLabel && screen.btnLeft && screen.btnRight && screen.btnUp &&
                screen.btnDown && screen.btnMicrophone && screen.labelRecord && screen.labelSpeed &&
                screen.imgUp && screen.imgDown && screen.imgLeft && screen.imgRight)
        << name;
  }
}

// The whole application with a simulated P2P camera streaming 640 x 480 H.264.
class LiveViewTest : public orvella::test::LiveViewFixture {
 protected:
  static void SetUpTestSuite() {
    char folder[] = "/tmp/orvella-liveview-h264-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    videoDir = folder;
    ASSERT_TRUE(orvella::makeTestPatternH264(videoDir + "/live.h264", 640, 480, 24));
  }
  static void TearDownTestSuite() { std::filesystem::remove_all(videoDir); }

  void SetUp() override {
    LiveViewFixture::SetUp();
    orvella::CameraConfig camera;
    ASSERT_TRUE(orvella::readFile(videoDir + "/live.h264", camera.h264));
    startCamera(camera);
  }

  std::vector<std::string> toasts() { return toastsOn(ui); }
  // Touches a bar's button, bringing the bars back first when they have slid away.
  void press(MyPlayToolbar* bar, int index) {
    if (bar->frame().y() < 0 || bar->frame().maxY() > 320) ui.tap(live()->view());
    ui.tap(bar->btnArr()[index].get());
  }

  static std::string videoDir;
};

std::string LiveViewTest::videoDir;

// Distinct colours of the rendered window within a rectangle of the screen.
size_t coloursIn(const orvella::Image& image, const Rect& r) {
  std::set<uint32_t> colours;
  for (int y = static_cast<int>(r.y()); y < r.maxY(); y += 4)
    for (int x = static_cast<int>(r.x()); x < r.maxX(); x += 4) {
      const uint8_t* p = &image.rgba()[(static_cast<size_t>(y) * image.width() + x) * 4];
      colours.insert(p[0] << 16 | p[1] << 8 | p[2]);
    }
  return colours.size();
}

TEST_F(LiveViewTest, ShowsPicturesAndHandsTheLastOneBackOnLeaving) {
  PlayViewController* view = openLiveView(0);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->strCameraDID(), kDirect);
  EXPECT_FALSE(view->progressView->isHidden());
  EXPECT_EQ(view->LblProgress->text(), localized("Connecting"));
  const orvella::ImagePtr listThumbnail = entry(0)->img;

  ASSERT_TRUE(waitForPictures(view));
  ASSERT_TRUE(waitFor([&] { return view->videoFormat() == 2; }));
  // A second after loading the bars slide away and the name and time show; a tap brings the
  // bars back.
  ui.advance(1.5);
  EXPECT_EQ(view->topToolBar()->frame().y(), -40);
  EXPECT_EQ(view->bottomToolBar()->frame().y(), 320);
  EXPECT_FALSE(view->OSDLabel->isHidden());
  EXPECT_EQ(view->OSDLabel->text(), "Porch");
  EXPECT_FALSE(view->TimeStampLabel->isHidden());
  EXPECT_EQ(view->TimeStampLabel->text().size(), 19u);
  ui.tapAt({160, 240});
  EXPECT_EQ(view->topToolBar()->frame().y(), 0);
  EXPECT_TRUE(view->OSDLabel->isHidden());
  EXPECT_TRUE(logged("hideProgress..."));
  EXPECT_TRUE(view->bottomToolBar()->btnArr()[0]->isEnabled());
  EXPECT_TRUE(view->bottomToolBar()->btnArr()[1]->isEnabled());
  EXPECT_FALSE(view->bottomToolBar()->btnArr()[3]->isEnabled());
  // 640 x 480 is VGA, read from the first frame.
  ASSERT_TRUE(waitFor([&] { return view->bottomToolBar()->btnArr()[6]->currentTitle() == "VGA"; }));
  EXPECT_TRUE(waitFor([&] { return view->timeoutLabel->isHidden(); }));

  // The switch button: natural size (fitted, the video being larger) and stretched.
  press(view->bottomToolBar(), 7);
  EXPECT_EQ(view->displayMode(), 2);
  EXPECT_EQ(view->glView()->view()->frame().width(), 480);
  press(view->bottomToolBar(), 7);
  EXPECT_EQ(view->displayMode(), 0);
  EXPECT_EQ(view->glView()->view()->frame().width(), 426);
  EXPECT_EQ(view->glView()->view()->frame().x(), 27);

  // The rendered window shows the moving test pattern in the middle, not a plain background.
  ui.pump();
  orvella::ImagePtr screen = orvella::Renderer::renderWindow(ui.window());
  ASSERT_EQ(screen->width(), 320);
  EXPECT_GT(coloursIn(*screen, Rect(60, 120, 200, 240)), 20u);
  // One picture of the screen in landscape, as the user holds the phone.
  const orvella::Transform turned = view->view()->transform();
  view->view()->setTransform({});
  orvella::ImagePtr landscape = orvella::Renderer::renderView(*view->view());
  view->view()->setTransform(turned);
  const char* build = std::getenv("ORVELLA_BUILD_DIR");
  const std::string folder = std::string(build && *build ? build : ".") + "/screens";
  std::filesystem::create_directories(folder);
  EXPECT_TRUE(orvella::Renderer::writePNG(*landscape, folder + "/PlayView.png"));

  // Pop-ups: the preset pad, then the side bar, which closes the pad; a tap closes them all.
  auto* pad = ui.find<PresetDialog>();
  auto* side = ui.find<MyVerticalScrollToolBar>();
  ASSERT_TRUE(pad && side);
  press(view->topToolBar(), 6);
  EXPECT_EQ(pad->frame().y(), 50);
  press(view->topToolBar(), 0);
  EXPECT_EQ(side->frame().x(), 0);
  EXPECT_EQ(pad->frame().y(), -190);
  ui.tapAt({160, 240});
  EXPECT_EQ(side->frame().x(), -50);

  // Pinching stops at 1000 and 50 points wide, the height following the picture view's shape at
  // load (480 x 320), the centre kept. Fingers stay clear of the bars.
  auto pinch = [&](double from, double step, int moves) {
    ui.pinch({160, 240}, from, from + step * moves, moves);
  };
  orvella::View* picture = view->glView()->view();
  const orvella::Point centre = picture->frame().center();
  pinch(40, 3, 60);
  EXPECT_EQ(picture->frame().width(), 1000);
  EXPECT_NEAR(picture->frame().height(), 1000.0 * 320 / 480, 1e-9);
  EXPECT_NEAR(picture->frame().center().x, centre.x, 1e-9);
  pinch(200, -2.05, 96);
  EXPECT_EQ(picture->frame().width(), 50);
  EXPECT_NEAR(picture->frame().center().y, centre.y, 1e-9);

  // Reports of another camera, or of the connection mode, start no reconnect.
  view->PPPPStatus("ORVL-999999-OTHER", 0, 4);
  view->PPPPStatus(kDirect, 1, 4);
  ui.advance(6);
  EXPECT_FALSE(logged("reConnectLivestream..."));

  // Leaving: no toast, the list again, and its row's thumbnail from the last frame.
  press(view->topToolBar(), 7);
  EXPECT_TRUE(backOnList());
  EXPECT_TRUE(toasts().empty());
  EXPECT_TRUE(logged(std::string("CameraViewController playViewExitResultImg did: ") + kDirect));
  // The thumbnail is made on the list's picture worker and stored when the main loop next turns.
  EXPECT_TRUE(waitFor([&] { return entry(0)->img != listThumbnail; }));
  ASSERT_NE(entry(0)->img, nullptr);
}

// The list's simulated relay carries too little for video, so the opener is played here: the
// same camera, opened with the relay mode as a session through the relay reports it.
TEST_F(LiveViewTest, RelaySessionsCountDownAndCloseWithoutToast) {
  ASSERT_NE(openLiveView(0), nullptr);
  ASSERT_TRUE(ui.tapImage("exitbutton.png"));
  ASSERT_TRUE(backOnList());
  auto relayed = makePlayViewController("PlayView");
  relayed->setM_pPPPPChannelMgt(delegate->cameraViewController->channelManager());
  relayed->setStrDID(kDirect);
  relayed->setCameraName("Porch");
  relayed->setM_nP2PMode(2);
  delegate->switchPlayView(relayed);
  PlayViewController* view = live();
  ASSERT_EQ(view, relayed.get());
  relayed.reset();
  ASSERT_TRUE(waitForPictures(view));
  EXPECT_FALSE(view->timeoutLabel->isHidden());
  ui.advance(1.0);
  const std::string prefix = localized("RelayModeTimeout") + " ";
  const std::string seconds = " " + localized("StrSeconds");
  EXPECT_EQ(view->timeoutLabel->text(), prefix + "180" + seconds);
  ui.advance(179.0);
  EXPECT_EQ(view->timeoutLabel->text(), prefix + "1" + seconds);
  EXPECT_EQ(live(), view);
  ui.advance(1.0);
  EXPECT_TRUE(backOnList());
  EXPECT_TRUE(toasts().empty());
}

TEST_F(LiveViewTest, ALostSessionIsResumed) {
  PlayViewController* view = openLiveView(0);
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(waitForPictures(view));
  sim->device(kDirect)->closeSession();
  ASSERT_TRUE(waitFor([&] { return logged("reConnectLivestream..."); }));
  ASSERT_TRUE(waitFor([&] { return logged("checkReconnectOk...isDataComeback=1"); }));
  EXPECT_EQ(live(), view);
  EXPECT_TRUE(toasts().empty());
}

TEST_F(LiveViewTest, ASessionThatStaysLostClosesWithTheToast) {
  PlayViewController* view = openLiveView(0);
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(waitForPictures(view));
  sim->device(kDirect)->goSilent();
  sim->device(kDirect)->closeSession();
  ASSERT_TRUE(waitFor([&] { return backOnList(); }, 30));
  EXPECT_TRUE(logged("StopPlay...."));
  EXPECT_EQ(toasts(), std::vector<std::string>{localized("PPPPStatusDisconnected")});
}

// The same camera, faulty: once, after 40 frames, it sends a frame too long for any video ring.
class LiveViewDroppedFrameTest : public LiveViewTest {
 protected:
  void SetUp() override {
    LiveViewFixture::SetUp();
    orvella::CameraConfig camera;
    ASSERT_TRUE(orvella::readFile(videoDir + "/live.h264", camera.h264));
    camera.tooLongFrameAfter = 40;
    startCamera(camera);
  }
};

// The frame is read past and kept out of the ring with the P-frames that refer to it; the view's
// counts show it, and pictures go on from the next key frame.
TEST_F(LiveViewDroppedFrameTest, TheCountsShowTheFrameKeptOutAndLaterFramesShown) {
  PlayViewController* view = openLiveView(0);
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(waitForPictures(view));
  auto count = [&](FrameCounts::Stage stage) { return view->frameCounts()[stage]; };
  // With a key frame every 12 frames, at least the next P-frame waits with it.
  ASSERT_TRUE(waitFor([&] { return count(FrameCounts::kGated) >= 2; }));
  const uint64_t shown = count(FrameCounts::kShown);
  ASSERT_TRUE(waitFor([&] { return count(FrameCounts::kShown) >= shown + 12; }));

  // Every frame is somewhere: no stage counts more than came to it, and only the few on their way
  // (in the ring, in the decoder's hand, waiting for the main thread) are not yet counted further.
  auto handled = [](const FrameCounts::Figures& f) {
    return f[FrameCounts::kGated] + f[FrameCounts::kBacklogDropped] + f[FrameCounts::kDecoded] +
           f[FrameCounts::kUndecodable];
  };
  auto onScreen = [](const FrameCounts::Figures& f) {
    return f[FrameCounts::kShown] + f[FrameCounts::kReplaced];
  };
  const FrameCounts::Figures f = view->frameCounts();
  EXPECT_LE(handled(f), f[FrameCounts::kReceived]);
  EXPECT_LE(onScreen(f), f[FrameCounts::kDecoded]);
  // A loaded machine may leave the play thread a few frames behind for a moment.
  EXPECT_TRUE(waitFor([&] {
    const FrameCounts::Figures now = view->frameCounts();
    return handled(now) + 5 >= now[FrameCounts::kReceived] &&
           onScreen(now) + 2 >= now[FrameCounts::kDecoded];
  }));
}

// Without a session for its camera the view closes at once, with the toast.
TEST(LiveViewAlone, AStreamThatCannotStartClosesTheView) {
  orvella::UiHarness ui;
  CPPPPChannelManagement manager;
  auto view = makePlayViewController("PlayView");
  view->setM_pPPPPChannelMgt(&manager);
  view->setStrDID("ORVL-000001-NONE");
  ui.show(view);
  ui.pump();
  EXPECT_TRUE(view->isStopped());
  EXPECT_EQ(toastsOn(ui), std::vector<std::string>{localized("PPPPStatusDisconnected")});
}

// A camera reached by address whose stream drops every few frames: five rebuilds, then the sixth
// loss closes the view.
TEST(LiveViewAlone, TheSixthLostHttpStreamClosesTheView) {
  char folder[] = "/tmp/orvella-liveview-http-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  setenv("ORVELLA_HOME", folder, 1);
  orvella::HttpCameraConfig config;
  config.pwd = kPwd;
  config.dropAfterFrames = 3;
  orvella::SimHttpCamera camera(config);
  ASSERT_TRUE(camera.ok());
  NetWorkUtiles client;
  {
    orvella::UiHarness ui;
    auto view = makePlayViewController("PlayView");
    view->setIsP2P(false);
    view->setM_strIp("127.0.0.1");
    view->setM_strPort(std::to_string(camera.port()));
    view->setM_strUser("admin");
    view->setM_strPwd(kPwd);
    view->setNetUtiles(&client);
    ui.show(view);
    ASSERT_TRUE(orvella::test::runUntil(
        ui, [&] { return view->isStopped(); }, 30));
    EXPECT_TRUE(view->isPlaying());
    EXPECT_EQ(view->reconnectCount(), 5);
    EXPECT_EQ(camera.liveStreams(), 6);
    EXPECT_EQ(toastsOn(ui), std::vector<std::string>{localized("PPPPStatusDisconnected")});
    for (const std::string& line : ui.logLines())
      EXPECT_EQ(line.find("Lv9-secret"), std::string::npos) << line;
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
