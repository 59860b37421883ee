// The four-pane view against simulated cameras, each streaming its own colour in the middle of a
// moving test pattern, so that a pane's picture tells which camera it comes from. Every touch goes
// through the window's hit testing onto the landscape screen.
#include <gtest/gtest.h>

#include <any>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/CameraViewController.h"
#include "app/MoreViewController.h"
#include "app/MyPlayToolbar.h"
#include "app/MySetDialog.h"
#include "app/OrvellaAppDelegate.h"
#include "app/PlayViewController.h"
#include "platform/foundation/Documents.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/StringTable.h"
#include "platform/render/Renderer.h"
#include "platform/test/UiHarness.h"
#include "settings/SettingViewController.h"
#include "sim/CamSim.h"
#include "sim/CgiQueryReader.h"
#include "sim/SimH264Stream.h"
#include "store/CameraListMgt.h"
#include "tests/app/RunUntil.h"
#include "ui-common/Hop.h"

namespace orvella::test {
namespace {

// Runs the whole application on five simulated cameras and checks the four-pane view from two
// sides: what its panes show, and which requests each camera received. The test videos are encoded
// once for a suite; each test then gets its own home folder, camera list, simulator and
// application. SetUp seeds the list and starts the cameras, openFourPanes must come next because
// it creates the application, and fill puts cameras into panes. Waits come in two kinds: waitFor
// for ordinary progress, and settle where the virtual clock must not move.
constexpr const char* kPassword = "Fp4-secret!";
// One more than there are panes, so that a camera is left over to be refused while all panes are
// taken, and to move into a pane that was emptied.
constexpr int kCameras = 5;

struct SimCameraLook {
  const char* did;
  const char* name;
  // This and rgb must name the same colour: one goes into the video, the other is compared with
  // the pane's pixel. ffmpeg's "green" is the darker 0x008000, hence "lime" for 0x00ff00.
  const char* colour;  // ffmpeg's name of the box in the middle of its picture
  uint32_t rgb;
};
// The position in this table is also the camera's row in the list, since SetUp adds the cameras in
// this order. Helpers that take a camera number index this table with it.
constexpr SimCameraLook kLooks[kCameras] = {
    {"ORVL-000031-FOURA", "Red door", "red", 0xff0000},
    {"ORVL-000032-FOURB", "Green yard", "lime", 0x00ff00},
    {"ORVL-000033-FOURC", "Blue gate", "blue", 0x0000ff},
    {"ORVL-000034-FOURD", "Yellow hall", "yellow", 0xffff00},
    {"ORVL-000035-FOURE", "White shed", "white", 0xffffff}};

// Packs the middle pixel as 0xRRGGBB and drops alpha. The pixels are four bytes each, row after
// row: in a 320 by 240 picture the middle is pixel 120 * 320 + 160 = 38560, at byte 154240. The
// image must have at least one pixel.
uint32_t centreOf(const Image& image) {
  const size_t at =
      (static_cast<size_t>(image.height() / 2) * image.width() + image.width() / 2) * 4;
  return (uint32_t{image.rgba()[at]} << 16) | (uint32_t{image.rgba()[at + 1]} << 8) |
         image.rgba()[at + 2];
}

// Compares channel by channel, because lossy video does not give back the exact colour. Red 0xd0
// against 0xff differs by 47 and passes; 0xce differs by 49 and fails. Two colours of kLooks
// differ by 255 in at least one channel, so no pixel can be near both.
bool near(uint32_t a, uint32_t b) {
  for (int shift : {16, 8, 0})
    if (std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff)) > 48) return false;
  return true;
}

class FourPaneTest : public ::testing::Test {
 protected:
  // Googletest calls this once for each suite, so the plain tests and the screen tests each encode
  // their own set and remove it afterwards.
  static void SetUpTestSuite() {
    // An array and not a pointer to the literal, since mkdtemp writes the folder's real name over
    // the X's.
    char folder[] = "/tmp/orvella-fourpane-h264-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    videoDir = folder;
    // The box runs from a quarter to three quarters of each side: 160 by 120 pixels at (80, 60) in
    // a 320 by 240 picture. The middle pixel (160, 120) that centreOf reads therefore lies well
    // inside it, whatever the pattern around it does.
    for (const SimCameraLook& look : kLooks)
      ASSERT_TRUE(makeTestPatternH264(
          videoDir + "/" + look.did + ".h264", 320, 240, 50,
          std::string("-vf drawbox=x=iw/4:y=ih/4:w=iw/2:h=ih/2:color=") + look.colour + ":t=fill"));
  }
  static void TearDownTestSuite() { std::filesystem::remove_all(videoDir); }

  void SetUp() override {
    char folder[] = "/tmp/orvella-fourpane-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    home = folder;
    // Has to come before the seed list is made: the cameras added through it are found again by
    // the application's own list, which openFourPanes creates later, and both must use this test's
    // folder.
    setenv("ORVELLA_HOME", folder, 1);
    SimConfig config;
    config.servers.resize(3);
    CameraListMgt seed;
    seed.selectP2PAll(true);
    for (const SimCameraLook& look : kLooks) {
      config.devices.push_back({.did = look.did, .punch = true});
      CameraConfig camera;
      camera.did = look.did;
      camera.pwd = kPassword;
      ASSERT_TRUE(readFile(videoDir + "/" + look.did + ".h264", camera.h264));
      config.cameras.push_back(std::move(camera));
      ASSERT_TRUE(seed.AddCamera(look.name, look.did, "admin", kPassword, nullptr));
    }
    sim = std::make_unique<CamSim>(config);
    ASSERT_TRUE(sim->ok());
  }

  void TearDown() override {
    // Comes first because a test may have registered an observer that writes to one of its local
    // variables. Those are gone by now, and a notification posted while the application closes
    // would still reach them.
    NotificationCenter::shared().removeObserver(this);
    // The window lets go of its view first, then the application goes, and the simulated cameras
    // last, so that the application never outlives the cameras it talks to.
    ui.window().setContent(nullptr);
    delegate.reset();
    sim.reset();
    // Read after the shutdown, so that lines logged while closing are searched too. The password
    // is looked for without its last character, which also finds it where that character was
    // written in an encoded form.
    for (const std::string& line : ui.logLines())
      EXPECT_EQ(line.find("Fp4-secret"), std::string::npos) << line;
    std::filesystem::remove_all(home);
  }

  bool waitFor(const std::function<bool()>& pred, double seconds = 20) {
    return runUntil(ui, pred, seconds);
  }
  // Waits on real time only, the virtual clock standing still.
  bool settle(const std::function<bool()>& pred) {
    // At most 1000 rounds of 20 ms, so about 20 s or a little more. The condition is checked
    // before each round and once more at the end. Tests use this where time itself matters:
    // waiting for a stream to stop during the pause after a double tap must not use up that pause.
    for (int i = 0; i < 1000 && !pred(); ++i) {
      ui.pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return pred();
  }
  // Needs the application, so it is valid only after openFourPanes has created it.
  CameraEntryPtr entry(int row) { return delegate->m_pCameraListMgt->GetCameraAtIndex(row); }
  bool logged(const std::string& line) const { return ui.logged(line); }

  // Launches with every camera on line and its account checked, and opens the four-pane view from
  // the camera list's menu.
  MoreViewController* openFourPanes() {
    // Created here rather than in SetUp, which leaves a test room to choose the device kind before
    // the launch.
    delegate = std::make_unique<OrvellaAppDelegate>();
    if (!ui.launch(*delegate)) return nullptr;
    // A missing entry, a status other than 2, or an authority still unset or false on any one of
    // the five keeps the wait going. Rows can then be chosen in any order without a camera being
    // refused as off line.
    if (!waitFor([&] {
          for (int i = 0; i < kCameras; ++i)
            if (!entry(i) || entry(i)->ppppstatus != 2 || !entry(i)->authority.value_or(false))
              return false;
          return true;
        })) {
      reportCamerasNotReady();
      return nullptr;
    }
    ui.tapImage("homemenu.png");
    ui.advance(0.5);
    ui.tapTitle(localized("fourviews"));
    // Null when nothing or another kind of controller is presented, which is why each test asserts
    // the result before using it.
    return dynamic_cast<MoreViewController*>(ui.presented());
  }

  // Which camera kept the view from opening, and what the application logged on the way.
  void reportCamerasNotReady() {
    for (int i = 0; i < kCameras; ++i)
      std::cerr << "camera " << i << ": status "
                << (entry(i) ? std::to_string(entry(i)->ppppstatus) : "none") << ", authority "
                << (entry(i) ? entry(i)->authority.value_or(false) : false) << '\n';
    for (const std::string& line : ui.logLines()) std::cerr << line << '\n';
  }

  // Accepts panes 0 to 3 without a range check. The view controller owns the returned view.
  ImageView* paneView(MoreViewController* more, int pane) {
    ImageView* panes[] = {more->firstImgView.get(), more->secondImgView.get(),
                          more->thirdImgView.get(), more->fourImgView.get()};
    return panes[pane];
  }
  // Taps the camera's row and waits for its pictures in the pane.
  bool fill(MoreViewController* more, int row, int pane) {
    // The pane is not chosen here: the camera goes to the first empty one, and the caller must
    // name that one. With only pane 0 taken, fill(more, 2, 1) is right. Success means that the
    // pane has some picture; paneShows tells whose it is.
    ui.selectRow(more->cameraList.get(), {0, row});
    return waitFor([&] { return paneView(more, pane)->image() != nullptr; });
  }
  bool paneShows(MoreViewController* more, int pane, int camera) {
    const ImagePtr& picture = paneView(more, pane)->image();
    return picture && near(centreOf(*picture), kLooks[camera].rgb);
  }
  // The stream ids of the camera's live-stream requests so far: 10 starts, 16 stops.
  std::vector<int> streamRequests(int camera) {
    std::vector<int> ids;
    for (const std::string& request : sim->camera(kLooks[camera].did)->requests()) {
      // Splits a request such as "livestream.cgi?streamid=10" at the question mark; the name
      // selects it and the query gives 10. A live-stream request without that field is kept as -1,
      // so it still counts as a request.
      const size_t mark = request.find('?');
      if (request.substr(0, mark) != "livestream.cgi") continue;
      ids.push_back(CgiQueryReader(request.substr(mark + 1)).intOf("streamid", -1));
    }
    return ids;
  }
  // The latest request tells whether the camera is streaming now, 10 for yes and 16 for no; -1
  // means that it was never asked.
  int lastStreamRequest(int camera) {
    const std::vector<int> ids = streamRequests(camera);
    return ids.empty() ? -1 : ids.back();
  }
  // Looks for parameter 0 set to 1 in everything the camera has received, so once true it stays
  // true for the rest of the test.
  bool asksSmallResolution(int camera) {
    for (const std::string& request : sim->camera(kLooks[camera].did)->requests())
      if (request.rfind("camera_control.cgi?", 0) == 0 &&
          CgiQueryReader(request.substr(request.find('?') + 1)).intOf("param", -1) == 0 &&
          CgiQueryReader(request.substr(request.find('?') + 1)).intOf("value", -1) == 1)
        return true;
    return false;
  }
  void savePNG(MoreViewController* more, const std::string& name) {
    ui.pump();
    // The view is turned for the landscape screen. The turn is taken off for the drawing, which
    // makes the picture upright, and put back at once because later touches go through the turned
    // view.
    const Transform turned = more->view()->transform();
    more->view()->setTransform({});
    ImagePtr landscape = Renderer::renderView(*more->view());
    more->view()->setTransform(turned);
    const char* build = std::getenv("ORVELLA_BUILD_DIR");
    const std::string folder = std::string(build && *build ? build : ".") + "/screens";
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(Renderer::writePNG(*landscape, folder + "/" + name));
  }

  static std::string videoDir;
  std::string home;
  UiHarness ui;
  std::unique_ptr<CamSim> sim;
  // Declared after ui and sim, so that it is destroyed before them even if TearDown does not get
  // as far as resetting it.
  std::unique_ptr<OrvellaAppDelegate> delegate;
};

std::string FourPaneTest::videoDir;

struct Screen {
  const char* name;
  DeviceKind device;
  const char* png;
  double width;  // of the landscape screen
};

// Googletest finds this by argument-dependent lookup, so it must stay in the namespace of Screen.
// Without it, failures would print the parameter as raw bytes.
void PrintTo(const Screen& screen, std::ostream* out) { *out << screen.name; }

class FourPaneScreenTest : public FourPaneTest, public ::testing::WithParamInterface<Screen> {};

TEST_P(FourPaneScreenTest, FourCamerasInFourPanesEachWithItsOwnPicture) {
  const Screen& c = GetParam();
  // Before the window is made: it takes the device's size.
  Application::shared().setDeviceKind(c.device);
  MoreViewController* more = openFourPanes();
  ASSERT_NE(more, nullptr);
  EXPECT_TRUE(Application::shared().isStatusBarHidden());
  // Quarter turns: an odd number is landscape to either side, while 0 is portrait.
  EXPECT_EQ(ui.window().screenTurns() % 2, 1) << "shown in landscape";
  EXPECT_EQ(more->cameraList->frame().x(), c.width - MoreViewController::kTableWidth);
  for (View* spinner : {more->processView1.get(), more->processView2.get(),
                        more->processView3.get(), more->processView4.get()})
    EXPECT_TRUE(spinner->isHidden()) << "empty panes wait for nothing";

  ASSERT_TRUE(fill(more, 0, 0));
  // The same camera again: told, nothing changes.
  ui.selectRow(more->cameraList.get(), {0, 0});
  EXPECT_NE(ui.findLabel(localized("moreviewadded")), nullptr);
  // The second pane is the next empty one, so a camera wrongly added twice would appear here.
  EXPECT_EQ(more->paneID(1), "");
  for (int i = 1; i < 4; ++i) ASSERT_TRUE(fill(more, i, i)) << "pane " << i;
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(waitFor([&] { return paneShows(more, i, i); })) << "pane " << i;
    EXPECT_EQ(more->paneID(i), kLooks[i].did);
    EXPECT_TRUE(asksSmallResolution(i));
    EXPECT_EQ(lastStreamRequest(i), 10);
  }
  savePNG(more, c.png);

  // A fifth camera: told, nothing changes.
  ui.selectRow(more->cameraList.get(), {0, 4});
  EXPECT_NE(ui.findLabel(localized("moreviewall")), nullptr);
  // Not even a start followed by a stop: the refused camera was never asked for a stream.
  EXPECT_EQ(streamRequests(4), std::vector<int>{});

  // A long press empties the second pane and stops its camera's stream; the fifth camera then
  // takes the first empty pane.
  ui.longPress(more->secondImgView.get());
  EXPECT_EQ(more->paneID(1), "");
  EXPECT_EQ(more->secondImgView->imageName(), "moreviewback.png");
  EXPECT_TRUE(more->secondLabel->isHidden());
  EXPECT_TRUE(more->processView2->isHidden());
  // The pane is empty at once, but the stop request still has to travel to the camera, so it is
  // waited for.
  EXPECT_TRUE(settle([&] { return lastStreamRequest(1) == 16; }));
  ASSERT_TRUE(fill(more, 4, 1));
  EXPECT_TRUE(waitFor([&] { return paneShows(more, 1, 4); }));
  // A long press on an empty pane stops nothing.
  ui.longPress(more->secondImgView.get());
  // The stop must have arrived before the requests are counted; otherwise it could come in between
  // the two counts and look like a result of the second press.
  ASSERT_TRUE(settle([&] { return lastStreamRequest(4) == 16; }));
  const size_t requests = streamRequests(4).size();
  ui.longPress(more->secondImgView.get());
  EXPECT_EQ(streamRequests(4).size(), requests);

  // The list slides out, the panes widen over its place; and back in.
  const double paneWidth = more->firstImgView->frame().width();
  ui.tap(more->btnPush.get());
  EXPECT_FALSE(more->isTableShown());
  EXPECT_EQ(more->firstImgView->frame().width(), paneWidth + 100);
  EXPECT_EQ(more->btnPush->backgroundImage(ControlState::Normal), "pull.png");
  savePNG(more, std::string("ListOut-") + c.png);
  ui.advance(0.5);
  ui.tap(more->btnPush.get());
  EXPECT_TRUE(more->isTableShown());
  EXPECT_EQ(more->firstImgView->frame().width(), paneWidth);

  // Leaving stops every pane's stream and gives the session reports back to the list.
  ui.tap(more->btnExit.get());
  EXPECT_EQ(ui.presented(), nullptr);
  EXPECT_FALSE(Application::shared().isStatusBarHidden());
  // Camera 1 is left out because its stream was already stopped when its pane was emptied; camera
  // 4 took its place.
  for (int i : {0, 2, 3, 4}) EXPECT_TRUE(settle([&] { return lastStreamRequest(i) == 16; }));
  EXPECT_EQ(delegate->cameraViewController->channelManager()->pCameraViewController,
            delegate->cameraViewController.get());
}

INSTANTIATE_TEST_SUITE_P(Screens, FourPaneScreenTest,
                         ::testing::Values(Screen{"phone", DeviceKind::Phone, "MoreView.png", 480},
                                           Screen{"tablet", DeviceKind::Tablet, "MoreView_Ipad.png",
                                                  1024}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FourPaneTest, DoubleTapOpensTheFullLiveViewAfterThePauseAndComesBackToAllPanes) {
  MoreViewController* more = openFourPanes();
  ASSERT_NE(more, nullptr);
  ASSERT_TRUE(fill(more, 0, 0));
  // Camera 2 goes into pane 1 on purpose: the pane's number and the camera's row differ, so a
  // mix-up of the two would open the wrong camera.
  ASSERT_TRUE(fill(more, 2, 1));
  // A double tap on an empty pane does nothing.
  ui.doubleTap(more->fourImgView.get());
  // Longer than the 3 s pause before a live view opens, so a late opening would be noticed too.
  ui.advance(3.5);
  EXPECT_EQ(ui.presented(), more);

  ui.doubleTap(more->secondImgView.get());
  EXPECT_TRUE(settle([&] { return lastStreamRequest(0) == 16 && lastStreamRequest(2) == 16; }))
      << "both streams stop during the pause";
  // The panes keep their cameras while the streams are stopped; the return from the live view
  // starts them again from there.
  EXPECT_EQ(more->paneID(0), kLooks[0].did);
  // The 2.5 s here and the 0.5 s below make up the 3 s pause. If the second double tap restarted
  // the pause, nothing would be open after the 0.5 s; if it replaced the first, the live view
  // would show camera 0.
  ui.advance(2.5);
  ui.doubleTap(more->firstImgView.get());
  EXPECT_TRUE(logged("fullscreen")) << "a second double tap in the pause is ignored";
  EXPECT_EQ(ui.presented(), more);
  ui.advance(0.5);
  auto* live = dynamic_cast<PlayViewController*>(ui.presented());
  ASSERT_NE(live, nullptr);
  EXPECT_EQ(live->strCameraName(), kLooks[2].name);
  EXPECT_EQ(live->strCameraDID(), kLooks[2].did);
  ASSERT_TRUE(waitFor([&] { return live->isPlaying(); }));
  EXPECT_EQ(lastStreamRequest(0), 16) << "the other pane's camera stays stopped";

  // The live view's exit button: its bars come back with a tap first.
  MyPlayToolbar* bar = live->topToolBar();
  if (bar->frame().y() < 0) ui.tap(live->view());
  ui.tap(bar->btnArr()[7].get());
  EXPECT_EQ(ui.presented(), more);
  for (int i : {0, 2}) {
    EXPECT_TRUE(settle([&] { return lastStreamRequest(i) == 10; })) << "camera " << i;
    EXPECT_TRUE(asksSmallResolution(i));
  }
  // Keeping the old picture allows a comparison by pointer: while it is held, a new picture cannot
  // get the same address.
  const ImagePtr before = more->firstImgView->image();
  EXPECT_TRUE(waitFor([&] { return more->firstImgView->image() != before; }))
      << "the first pane plays again";
  EXPECT_TRUE(waitFor([&] { return paneShows(more, 1, 2); }));
  // The live view's last picture became the camera's row picture.
  EXPECT_TRUE(std::filesystem::exists(home + "/Documents/" + kLooks[2].did + "/snapshot.jpg"));
}

TEST_F(FourPaneTest, GoingToTheBackgroundClosesTheFullLiveViewOpenedFromAPane) {
  MoreViewController* more = openFourPanes();
  ASSERT_NE(more, nullptr);
  ASSERT_TRUE(fill(more, 0, 0));
  ui.doubleTap(more->firstImgView.get());
  ui.advance(3.1);
  auto* live = dynamic_cast<PlayViewController*>(ui.presented());
  ASSERT_NE(live, nullptr);
  // Closing the live view may release its last owner. This extra reference keeps the object alive,
  // so that isStopped can still be asked afterwards.
  const std::shared_ptr<PlayViewController> keep = Hop::keep(*live);
  ui.enterBackground();
  EXPECT_TRUE(live->isStopped());
  EXPECT_EQ(ui.presented(), more);
  EXPECT_EQ(ui.findLabel(localized("PPPPStatusDisconnected")), nullptr) << "closed without a toast";
  ui.enterForeground();
  ui.tap(more->btnExit.get());
  EXPECT_EQ(ui.presented(), nullptr);
}

TEST_F(FourPaneTest, ACameraGoneOffLineEmptiesItsPaneAndComesBackToBeChosenAgain) {
  MoreViewController* more = openFourPanes();
  ASSERT_NE(more, nullptr);
  std::vector<bool> objectless;
  // Notes for each statuschange whether it came without an object. The check below needs just one
  // such notification, as others may carry an object.
  NotificationCenter::shared().addObserver(this, "statuschange", [&](const Notification& n) {
    objectless.push_back(!n.object.has_value());
  });
  ASSERT_TRUE(fill(more, 0, 0));
  ASSERT_TRUE(fill(more, 1, 1));

  sim->camera(kLooks[1].did)->stop();
  EXPECT_TRUE(waitFor([&] { return more->paneID(1).empty(); }));
  EXPECT_EQ(more->secondImgView->imageName(), "moreviewback.png");
  EXPECT_NE(entry(1)->ppppstatus, 2);
  EXPECT_NE(std::find(objectless.begin(), objectless.end(), true), objectless.end())
      << "the view posts statuschange without object";
  EXPECT_EQ(more->paneID(0), kLooks[0].did) << "the other pane plays on";
  // Settings of a camera that is not on line: refused with a toast on this view.
  ui.tapAccessory(more->cameraList.get(), {0, 1});
  EXPECT_NE(ui.findLabel(localized("CameraIsNotOnline")), nullptr);

  sim->camera(kLooks[1].did)->restart();
  // Allows twice the usual time, since the camera has to start again and its session has to be set
  // up anew.
  ASSERT_TRUE(waitFor([&] { return entry(1)->ppppstatus == 2; }, 40));
  EXPECT_TRUE(fill(more, 1, 1));
  EXPECT_TRUE(waitFor([&] { return paneShows(more, 1, 1); }));
}

// Each pane counts what became of its own camera's frames; an empty pane counts nothing.
TEST_F(FourPaneTest, EachPaneCountsItsCamerasFrames) {
  MoreViewController* more = openFourPanes();
  ASSERT_NE(more, nullptr);
  ASSERT_TRUE(fill(more, 0, 0));
  ASSERT_TRUE(fill(more, 1, 1));
  auto count = [&](int pane, FrameCounts::Stage stage) {
    return more->paneFrameCounts(pane)[stage];
  };
  ASSERT_TRUE(waitFor(
      [&] { return count(0, FrameCounts::kShown) >= 10 && count(1, FrameCounts::kShown) >= 10; }));
  for (int pane : {0, 1}) {
    // One copy serves both checks, because the counters go on rising while the camera streams.
    const FrameCounts::Figures f = more->paneFrameCounts(pane);
    // Not an equality: a decoded picture may be neither shown nor replaced yet, but still waiting
    // for its turn.
    EXPECT_GE(f[FrameCounts::kDecoded], f[FrameCounts::kShown] + f[FrameCounts::kReplaced]);
    EXPECT_GE(f[FrameCounts::kReceived], f[FrameCounts::kDecoded]);
  }
  EXPECT_EQ(more->paneFrameCounts(2).text(), FrameCounts::Figures{}.text());
}

TEST_F(FourPaneTest, TheListOpensTheSettingsMenuAndItsBackButtonReturns) {
  MoreViewController* more = openFourPanes();
  ASSERT_NE(more, nullptr);
  // No pane is filled here: the settings need only a camera that is on line, which openFourPanes
  // has waited for.
  ui.tapAccessory(more->cameraList.get(), {0, 3});
  auto* settings = dynamic_cast<SettingViewController*>(ui.topController());
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(settings->m_strDID(), kLooks[3].did);
  EXPECT_EQ(ui.window().screenTurns(), 0) << "the menu stands in portrait";
  ui.tapBack(settings->navigationBar.get());
  ui.pump();
  EXPECT_EQ(ui.presented(), more);
  EXPECT_EQ(ui.window().screenTurns() % 2, 1);
}

}  // namespace
}  // namespace orvella::test
