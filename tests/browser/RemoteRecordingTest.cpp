// The recording tab against a simulated camera: a recording made in the live view found and
// played; the SD card listed over two pages in date sections, one recording played over the
// session until it ends, an off-line camera refused, and a camera that misreports its page count.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "app/CameraViewController.h"
#include "app/MyPlayToolbar.h"
#include "app/MyTabBarViewController.h"
#include "app/OrvellaAppDelegate.h"
#include "app/PlayViewController.h"
#include "browser/PicDirCell.h"
#include "browser/PlaybackViewController.h"
#include "browser/RecordDateViewController.h"
#include "browser/RecordListViewController.h"
#include "browser/RecordViewController.h"
#include "browser/RemotePlaybackViewController.h"
#include "browser/RemoteRecordFileListViewController.h"
#include "browser/VideoViewCell.h"
#include "browser/recordCell.h"
#include "platform/foundation/Documents.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/StringTable.h"
#include "platform/render/Renderer.h"
#include "platform/test/UiHarness.h"
#include "sim/CamSim.h"
#include "sim/SimH264Stream.h"
#include "sim/SimSdCard.h"
#include "store/CameraListMgt.h"
#include "tests/app/RunUntil.h"
#include "ui-common/mytoast.h"

namespace {

using orvella::localized;

constexpr const char* kDid = "ORVL-000032-SDCRD";
// Stored in the camera list but not given to the simulator, so this camera has nothing to connect
// to and stays off line.
constexpr const char* kOffline = "ORVL-000033-GONE";
// The seeded list and the simulated camera both take this value; if they differed, the login would
// not match and the waits for the camera would run out.
constexpr const char* kPwd = "Sd5-secret!";
constexpr time_t kFirstDay = 1796083200;  // 2026-12-01 UTC
// With 110 recordings a day these fall on three dates as 110, 110 and 100, the section sizes the
// listing test expects.
constexpr int kRecordings = 320;          // 314 on the first page, 6 on the second

// Joins a launched application to a simulated camera. The video clip is made once for the suite,
// while the documents folder, camera and application belong to one test. A test calls startSim
// first, then launchOnline or openRemoteTab, because the launch helpers wait for the camera to
// come on line. Screens that take over the whole window are recognised by the window's content,
// pushed ones by top().
class RemoteRecordingTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char folder[] = "/tmp/orvella-sdcard-h264-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    videoDir = folder;
    // As cameras send it: no B-frames, parameter sets before every key frame (a recording may
    // start at any), so one key frame alone gives a picture.
    ASSERT_TRUE(orvella::makeTestPatternH264(videoDir + "/clip.h264", 320, 240, 20,
                                             "-profile:v baseline -x264-params repeat-headers=1"));
  }
  static void TearDownTestSuite() { std::filesystem::remove_all(videoDir); }

  void SetUp() override {
    char folder[] = "/tmp/orvella-sdcard-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    home = folder;
    // Set before the camera list below is opened, so that the seeded cameras and the application
    // launched later use this test's folder. The last argument replaces the value a previous test
    // left in the same process.
    setenv("ORVELLA_HOME", folder, 1);
    // A list of the test's own, gone again when SetUp returns. The order of the two additions
    // matters: Yard becomes index 0, which launchOnline waits for and openCard taps, and Shed
    // becomes row 1, the one that is refused.
    CameraListMgt seed;
    seed.selectP2PAll(true);
    ASSERT_TRUE(seed.AddCamera("Yard", kDid, "admin", kPwd, nullptr));
    ASSERT_TRUE(seed.AddCamera("Shed", kOffline, "admin", kPwd, nullptr));
  }
  void TearDown() override {
    // The order runs from user to used: the window lets go of its screen, then the application
    // ends, then the camera it talks to, and the folder they work in goes last.
    ui.window().setContent(nullptr);
    delegate.reset();
    sim.reset();
    std::filesystem::remove_all(home);
  }

  // With pageCount left at 0 the card is listed over its real two pages; another value is what the
  // camera claims, whatever the card holds.
  void startSim(int pageCount = 0) {
    std::string h264;
    ASSERT_TRUE(orvella::readFile(videoDir + "/clip.h264", h264));
    orvella::SimConfig config;
    config.servers.resize(3);
    config.devices.push_back({.did = kDid, .punch = true});
    orvella::CameraConfig camera;
    camera.did = kDid;
    camera.pwd = kPwd;
    camera.h264 = h264;
    // The same clip serves as live picture and as the content of the recordings. Each day starts
    // at 08:00:00 and the files lie five minutes apart, so the fourth of a day, index 3, is named
    // 081500.
    camera.sdFiles = orvella::makeSdCard(h264, kRecordings, 110, kFirstDay);
    camera.sdPageCount = pageCount;
    config.cameras.push_back(camera);
    sim = std::make_unique<orvella::CamSim>(config);
    ASSERT_TRUE(sim->ok());
  }
  // The predicate is called again and again, so it may do work of its own, such as moving the
  // clock on, and must not assume that it runs once. Callers assert the result, which makes a
  // condition not met in time a test failure.
  bool waitFor(const std::function<bool()>& pred, double seconds = 20) {
    return orvella::test::runUntil(ui, pred, seconds);
  }
  // The live view and the players replace the window's content instead of being pushed, so finding
  // the navigation controller there again shows that they have closed.
  bool onTabs() { return ui.window().content() == delegate->navigationController.get(); }
  RecordViewController* tab() { return delegate->recViewController.get(); }
  // Gives null when the topmost screen is of another type, so a test can assert on the result to
  // learn whether a screen opened.
  template <class T>
  T* top() {
    return dynamic_cast<T*>(ui.topController());
  }
  // Looks at what the camera has received up to now and does not wait. The match is on part of a
  // request, so a short part covers more: PageIndex=1 would also be found in PageIndex=10.
  bool requested(const std::string& part) {
    const std::vector<std::string> all = sim->camera(kDid)->requests();
    return std::any_of(all.begin(), all.end(),
                       [&](const std::string& r) { return r.find(part) != std::string::npos; });
  }
  // A request the application has sent reaches the camera a moment later, on the camera's thread.
  bool reaches(const std::string& part) {
    return waitFor([&] { return requested(part); });
  }
  // Launches and waits for the camera on line.
  void launchOnline() {
    delegate = std::make_unique<OrvellaAppDelegate>();
    ASSERT_TRUE(ui.launch(*delegate));
    ASSERT_TRUE(waitFor([&] { return onTabs(); }));
    // Index 0 is Yard, and status 2 is the value taken here for on line. Waiting for both cameras
    // would time out, since Shed has no simulated device.
    ASSERT_TRUE(
        waitFor([&] { return delegate->m_pCameraListMgt->GetCameraAtIndex(0)->ppppstatus == 2; }));
  }
  // Launches, waits for the camera on line and shows the tab in Remote mode.
  void openRemoteTab() {
    // An ASSERT that fails inside a helper returns from that helper alone, so the steps below
    // still run after a failed launch unless the test checks for it.
    launchOnline();
    ui.tapTab(delegate->myTabViewController.get(), 2);
    ASSERT_NE(tab()->segment(), nullptr);
    // The tab opens on the local recordings; button 1 switches it to the cameras' cards, which
    // changes the row type from PicDirCell to recordCell.
    ui.tap(tab()->segment()->button(1));
    ASSERT_FALSE(tab()->isLocal());
  }
  // Taps the first camera and waits for its whole listing. Null stands for both failures, the
  // screen not opening and the loading not ending, so callers must check it before they use the
  // list.
  RemoteRecordFileListViewController* openCard() {
    ui.selectRow(tab()->m_tableView.get(), {0, 0});
    auto* list = top<RemoteRecordFileListViewController>();
    if (!list || !waitFor([&] { return !list->isLoading(); })) return nullptr;
    return list;
  }
  std::vector<std::string> toasts() {
    // Searches the window's direct subviews, where this tab puts its toasts; one nested deeper
    // would not be found. The texts come in subview order, so the tests can compare the whole
    // vector and catch a surplus toast as well.
    std::vector<std::string> texts;
    for (auto& view : ui.window().subviews())
      if (auto* toast = dynamic_cast<mytoast*>(view.get())) texts.push_back(toast->text());
    return texts;
  }
  // Saves a PNG for looking at and compares it with nothing; a test fails here only if no image is
  // drawn or written. Pass a view as upright when it is shown turned on the screen: it is then
  // drawn alone, without its rotation.
  void picture(const std::string& name, orvella::View* upright = nullptr) {
    const char* build = std::getenv("ORVELLA_BUILD_DIR");
    // An unset and an empty variable are treated alike and put the pictures under the current
    // folder.
    const std::string folder = std::string(build && *build ? build : ".") + "/screens/browser";
    std::filesystem::create_directories(folder);
    // Lets pending interface work finish first, so the image shows the settled screen.
    ui.pump();
    orvella::ImagePtr image;
    if (upright) {
      const orvella::Transform turned = upright->transform();
      // The empty transform is in force for the drawing alone. Putting the old one back right
      // after keeps the positions of later taps valid.
      upright->setTransform({});
      image = orvella::Renderer::renderView(*upright);
      upright->setTransform(turned);
    } else {
      image = orvella::Renderer::renderWindow(ui.window());
    }
    ASSERT_TRUE(image);
    EXPECT_TRUE(orvella::Renderer::writePNG(*image, folder + "/" + name + ".png"));
  }

  static std::string videoDir;
  std::string home;
  // Declared ahead of the camera and the application, so it is destroyed after them, as members go
  // in reverse order.
  orvella::UiHarness ui;
  std::unique_ptr<orvella::CamSim> sim;
  std::unique_ptr<OrvellaAppDelegate> delegate;
};

std::string RemoteRecordingTest::videoDir;

TEST_F(RemoteRecordingTest, ARecordingMadeInTheLiveViewIsListedAndPlays) {
  startSim();
  launchOnline();
  // The live list keeps its camera rows in section 1, unlike the recording tab, where they are in
  // section 0.
  ui.selectRow(delegate->cameraViewController->cameraList.get(), {1, 0});
  auto* live = dynamic_cast<PlayViewController*>(ui.window().content());
  ASSERT_NE(live, nullptr);
  // A picture must be showing and the record button enabled before the first press; pressing
  // sooner would start no recording for the rest of the test to find.
  ASSERT_TRUE(waitFor([&] {
    return live->glView() && live->videoFormat() == 2 &&
           live->bottomToolBar()->btnArr()[1]->isEnabled();
  }));
  // The bars slide away a second after the first picture; a tap on the picture brings them.
  auto press = [&](MyPlayToolbar* bar, int index) {
    // A top edge at 320 or beyond means the bar has slid out of the picture. The tap is sent in
    // that case alone, so that pressing a button with the bars already up does not disturb them.
    if (live->bottomToolBar()->frame().y() >= 320) ui.tapAt({160, 240});
    ui.tap(bar->btnArr()[index].get());
  };
  press(live->bottomToolBar(), 1);  // record
  ASSERT_FALSE(live->labelRecord->isHidden());
  // Counts from the press, because the camera was already sending: if 45 sends have gone out by
  // now, the recording is stopped at 75 or later.
  const size_t sent = sim->camera(kDid)->liveSendTimes().size();
  ASSERT_TRUE(waitFor([&] { return sim->camera(kDid)->liveSendTimes().size() >= sent + 30; }));
  press(live->bottomToolBar(), 1);  // stop
  ASSERT_TRUE(live->labelRecord->isHidden());
  press(live->topToolBar(), 7);  // leave
  ASSERT_TRUE(waitFor([&] { return onTabs(); }));

  ui.tapTab(delegate->myTabViewController.get(), 2);
  // The count in brackets is the number of recordings, so the one just stopped must be in the
  // index by the time the tab is shown.
  auto* row = dynamic_cast<PicDirCell*>(tab()->m_tableView->cellForRow({0, 0}));
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->labelName->text(), "Yard(1)");
  // The thumbnail arrives after the row does. The cell is fetched anew on each try, since a reload
  // may have put another cell in its place.
  ASSERT_TRUE(waitFor([&] {
    auto* r = dynamic_cast<PicDirCell*>(tab()->m_tableView->cellForRow({0, 0}));
    return r && r->imageView->image() && !r->playFView->isHidden();
  }));
  ui.selectRow(tab()->m_tableView.get(), {0, 0});
  auto* dates = top<RecordDateViewController>();
  ASSERT_NE(dates, nullptr);
  ui.selectRow(dates->tableView.get(), {0, 0});
  auto* grid = top<RecordListViewController>();
  ASSERT_NE(grid, nullptr);
  ASSERT_EQ(grid->grid().count(), 1);
  auto* cell = dynamic_cast<VideoViewCell*>(grid->m_tableView->cellForRow({0, 0}));
  // Tiles in a row are numbered from 1, while rows and sections count from 0.
  ui.tap(cell->tile(1));
  auto* player = dynamic_cast<PlaybackViewController*>(ui.window().content());
  ASSERT_NE(player, nullptr);
  ASSERT_TRUE(waitFor([&] { return player->chrome().glView() != nullptr; }));
  // Nobody presses Back here: the player closes by itself at the end of the recording, and the
  // grid it was opened from must still be on top.
  ASSERT_TRUE(waitFor([&] { return onTabs(); }));
  EXPECT_EQ(top<RecordListViewController>(), grid);
}

TEST_F(RemoteRecordingTest, ListsTheCardOverTwoPagesByDateAndPlaysOneToItsEnd) {
  startSim();
  openRemoteTab();
  // Remote rows: taller, with the camera's status.
  EXPECT_EQ(tab()->m_tableView->rectForRow({0, 0}).height(), 70);
  auto* row = dynamic_cast<recordCell*>(tab()->m_tableView->cellForRow({0, 0}));
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->labelStatus->text(), localized("PPPPStatusOnline"));
  EXPECT_EQ(row->labelID->text(), kDid);
  picture("RecordViewController-remote");

  // The off-line camera opens nothing.
  ui.selectRow(tab()->m_tableView.get(), {0, 1});
  EXPECT_EQ(ui.topController(), tab());
  EXPECT_EQ(toasts(), std::vector<std::string>{localized("CameraIsNotOnline")});

  RemoteRecordFileListViewController* list = openCard();
  ASSERT_NE(list, nullptr);
  // 320 files at 314 a page need two requests, page 0 with 314 and page 1 with the remaining 6.
  // The listing has finished by now, so both must have reached the camera.
  EXPECT_TRUE(requested("PageIndex=0&PageSize=314"));
  EXPECT_TRUE(requested("PageIndex=1&PageSize=314"));
  const auto sections = list->sections();
  ASSERT_EQ(sections.size(), 3u);
  EXPECT_EQ(sections[0].date, "20261201");
  EXPECT_EQ(sections[2].date, "20261203");
  // The first page ends inside the third day, after 110 + 110 + 94 files, so the 100 expected
  // there also prove that both pages were joined into one section.
  EXPECT_EQ(list->filesOf("20261201").size(), 110u);
  EXPECT_EQ(list->filesOf("20261203").size(), 100u);
  // Closed sections report no rows although their files are known, which is why the counts above
  // are read with filesOf.
  EXPECT_EQ(list->tableView->numberOfRows(0), 0);  // closed

  // A header opens its date and closes it again.
  ui.tap(list->tableView->headerView(0));
  EXPECT_EQ(list->tableView->numberOfRows(0), 110);
  picture("RemoteRecordFileListViewController");
  ui.tap(list->tableView->headerView(0));
  EXPECT_EQ(list->tableView->numberOfRows(0), 0);

  ui.tap(list->tableView->headerView(2));
  ASSERT_EQ(list->tableView->numberOfRows(2), 100);
  // Row 0 of section 2 is the first recording of 3 December. The header had to be tapped first, as
  // a closed section has no row to select.
  ui.selectRow(list->tableView.get(), {2, 0});
  RemotePlaybackViewController* player =
      dynamic_cast<RemotePlaybackViewController*>(ui.window().content());
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->fileLabel()->text(), "20261203080000_000.h264");
  EXPECT_TRUE(reaches("filename=20261203080000_000.h264"));
  // The view for the video comes first and the progress label goes later; both waits must be over
  // before the clock label has a time worth comparing.
  ASSERT_TRUE(waitFor([&] { return player->chrome().glView() != nullptr; }));
  ASSERT_TRUE(waitFor([&] { return player->LblProgress->isHidden(); }));
  // The camera's clock runs at UTC: the picture's own time.
  EXPECT_EQ(player->chrome().TimeStampLabel()->text(), "2026-12-03 08:00:00");
  EXPECT_FALSE(player->chrome().TimeStampLabel()->isHidden());
  // On a phone the player is shown turned, so its view is passed along to be drawn upright.
  picture("RemotePlaybackViewController", player->view());
  // A tap hides both bars; the clock stays.
  ui.tapAt({160, 240});
  EXPECT_TRUE(player->navigationBar->isHidden());
  EXPECT_TRUE(player->chrome().bottomView()->isHidden());
  EXPECT_FALSE(player->chrome().TimeStampLabel()->isHidden());

  // The recording ends: a whole watchdog period without pictures closes the screen.
  ASSERT_TRUE(waitFor([&] {
    ui.advance(1);
    return onTabs();
  }));
  // Closing by itself sends the camera the same request as Back does in the tablet test. It
  // travels after the screen has gone, hence the wait.
  EXPECT_TRUE(reaches("streamid=17"));
  EXPECT_EQ(top<RemoteRecordFileListViewController>(), list);
}

TEST_F(RemoteRecordingTest, OnATabletBackStopsTheCamerasPlayback) {
  // Comes before the launch, so that the screens are built for a tablet from the start.
  orvella::Application::shared().setDeviceKind(orvella::DeviceKind::Tablet);
  startSim();
  openRemoteTab();
  RemoteRecordFileListViewController* list = openCard();
  ASSERT_NE(list, nullptr);
  ui.tap(list->tableView->headerView(1));
  picture("RemoteRecordFileListViewController-tablet");
  // Index 3 of the second day is three steps of five minutes after 08:00, the 08:15 recording.
  ui.selectRow(list->tableView.get(), {1, 3});
  auto* player = dynamic_cast<RemotePlaybackViewController*>(ui.window().content());
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->fileLabel()->text(), "20261202081500_000.h264");
  ASSERT_TRUE(waitFor([&] { return player->LblProgress->isHidden(); }));
  EXPECT_EQ(player->chrome().screenWidth(), 1024);
  picture("RemotePlaybackViewController-tablet", player->view());
  // Back closes the player at once, while its request to the camera is still under way and has to
  // be waited for.
  EXPECT_TRUE(ui.tapBack(player->navigationBar.get()));
  EXPECT_TRUE(onTabs());
  EXPECT_TRUE(reaches("streamid=17"));

  // Played again, it closes when its camera drops (any spelling of the ID).
  ui.selectRow(list->tableView.get(), {1, 4});
  ASSERT_NE(dynamic_cast<RemotePlaybackViewController*>(ui.window().content()), nullptr);
  // The ID is posted in small letters while the list holds it in capitals, so the player must
  // compare without regard to case. The simulated camera keeps running; the notification alone has
  // to close the screen.
  std::string spelled = kDid;
  std::transform(spelled.begin(), spelled.end(), spelled.begin(), ::tolower);
  orvella::NotificationCenter::shared().post("statuschange", spelled);
  ui.pump();
  EXPECT_TRUE(onTabs());
}

TEST_F(RemoteRecordingTest, AMisreportedPageCountListsNothingAndOffersRefresh) {
  // The card still holds 320 files, two pages' worth, but the camera claims 51 pages.
  startSim(51);
  openRemoteTab();
  RemoteRecordFileListViewController* list = openCard();
  ASSERT_NE(list, nullptr);
  // Not even the files of the first answer are kept, and page 1 is not asked for: the count is
  // judged before the listing goes on.
  EXPECT_TRUE(list->sections().empty());
  EXPECT_EQ(list->tableView->numberOfSections(), 0);
  EXPECT_FALSE(requested("PageIndex=1"));
  // The toast is handed to the main thread after the emptied list, in a call of its own.
  ASSERT_TRUE(waitFor([&] { return !toasts().empty(); }));
  EXPECT_EQ(toasts(), std::vector<std::string>{localized("SDCardListFaulty")});
  picture("RemoteRecordFileListViewController-badpages");
}

}  // namespace

// The bar's title and both segment titles show whole, clear of the segments' rounded edges,
// and a tap on either segment switches the list.
TEST_F(RemoteRecordingTest, TheBarShowsItsTextsWholeAndTheSegmentsSwitchTheList) {
  startSim();
  openRemoteTab();
  picture("record_tab_remote");
  // One corner radius is taken off the width, half of it at each end, and half a point is allowed
  // for rounding. A title 60 wide on a radius of 5 needs a button at least 64.5 wide.
  auto fits = [](const orvella::Button& b) {
    const double text = orvella::measureText(b.currentTitle(), b.titleFont()).width;
    return text + b.cornerRadius() <= b.frame().width() + 0.5;
  };
  orvella::BarButtonItem* left = tab()->navigationBar->topItem()->leftItem();
  ASSERT_NE(left, nullptr);
  auto* title = dynamic_cast<orvella::Button*>(left->customView().get());
  ASSERT_NE(title, nullptr);
  // The title button has no rounded ends to clear, so the plain text width is enough.
  EXPECT_GE(title->frame().width(),
            orvella::measureText(title->currentTitle(), title->titleFont()).width);
  for (int i : {0, 1}) EXPECT_TRUE(fits(*tab()->segment()->button(i))) << i;
  // The tab is in Remote mode at this point, so this tap is a real switch back. Both buttons are
  // checked because exactly one may be selected.
  ui.tap(tab()->segment()->button(0));
  EXPECT_TRUE(tab()->isLocal());
  EXPECT_TRUE(tab()->segment()->button(0)->isSelected());
  EXPECT_FALSE(tab()->segment()->button(1)->isSelected());
}
