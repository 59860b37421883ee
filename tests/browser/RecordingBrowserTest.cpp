// The recording tab in the whole application: local recordings by camera, date and grid, played
// full screen, deleted; damaged files; a camera's SD card listed over pages and played.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "app/MyTabBarViewController.h"
#include "app/OrvellaAppDelegate.h"
#include "browser/PicDirCell.h"
#include "browser/PlaybackViewController.h"
#include "browser/RecordDateViewController.h"
#include "browser/RecordListViewController.h"
#include "browser/RecordViewController.h"
#include "browser/RemotePlaybackViewController.h"
#include "browser/RemoteRecordFileListViewController.h"
#include "browser/ThumbnailThreads.h"
#include "browser/VideoViewCell.h"
#include "browser/recordCell.h"
#include "core/CRecordFileReader.h"
#include "core/PPPPChannelManagement.h"
#include "core/PPPPObjectProtocol.h"
#include "platform/foundation/Documents.h"
#include "platform/foundation/StringTable.h"
#include "platform/render/Renderer.h"
#include "platform/test/UiHarness.h"
#include "platform/ui/NavigationController.h"
#include "sim/CamSim.h"
#include "sim/SimH264Stream.h"
#include "store/CameraListMgt.h"
#include "store/RecPathManagement.h"
#include "tests/app/RunUntil.h"
#include "tests/core/RecordingFixtures.h"
#include "ui-common/ScreenChrome.h"

namespace {

using orvella::localized;
using orvella::test::RecFrame;

// Names the camera in the list, the folder its recordings lie in, the start of each file name and
// the key of the index rows; all four must agree for a recording to be found.
constexpr const char* kDid = "ORVL-000031-RECRD";
constexpr const char* kPwd = "Rc4-secret!";
constexpr const char* kDay1 = "2026-12-01";
constexpr const char* kDay2 = "2026-12-02";
// 2012-07-04 08:05:30 UTC, from a camera at UTC+8.
constexpr int kCameraTime = 1341389130;
// Seconds to subtract from UTC to get local time, so zones east of Greenwich are negative:
// 08:05:30 less -28800 s is 16:05:30.
constexpr int kCameraZone = -28800;

class RecordingBrowserTest : public ::testing::Test {
 protected:
  // Gives each test its own empty home. The variable is set before a test seeds a store or
  // launches the application, so that both work in this folder.
  void SetUp() override {
    char folder[] = "/tmp/orvella-recordings-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    home = folder;
    setenv("ORVELLA_HOME", folder, 1);
  }
  // The order matters. Thumbnail threads may still be reading recordings, so they end first; the
  // window lets go of its content before the delegate that owns the controllers is destroyed; the
  // simulated servers outlast the application; the folder goes last, when its users are gone.
  void TearDown() override {
    EXPECT_TRUE(waitFor([] { return ThumbnailThreads::running() == 0; }));
    ui.window().setContent(nullptr);
    delegate.reset();
    sim.reset();
    std::filesystem::remove_all(home);
  }

  // Runs the harness until pred holds or the time is up. The result must be checked by the caller,
  // as a timeout alone fails no test.
  bool waitFor(const std::function<bool()>& pred, double seconds = 20) {
    return orvella::test::runUntil(ui, pred, seconds);
  }
  // A camera in the list, and the store the application will load.
  void addCamera(const std::string& name = "Porch", const std::string& did = kDid) {
    // Call this before launchToRecordings, which reads the status of the camera at index 0 and so
    // needs one in the list.
    CameraListMgt seed;
    seed.selectP2PAll(true);
    ASSERT_TRUE(seed.AddCamera(name, did, "admin", kPwd, nullptr));
  }
  // A real recording of frames H.264 pictures and some sound, made by the recorder, and its
  // index row; its name ends in time.
  std::string addRecording(const std::string& date, const std::string& time, int frames) {
    std::string clip;
    std::vector<RecFrame> all = orvella::test::h264Frames(media, 160, 120, frames, clip);
    // Camera time moves one second per picture, whatever the playing speed: 14 pictures run from
    // 16:05:30 to 16:05:43 local time.
    for (size_t i = 0; i < all.size(); ++i) {
      all[i].timeZone = kCameraZone;
      all[i].cameraTimestamp = kCameraTime + static_cast<int>(i);
    }
    // The sound goes in after the first picture, so frames must be at least 1. It is added after
    // the loop above and so does not take a place in the count of seconds.
    all.insert(all.begin() + 1, orvella::test::pcmFrame(512, 1));
    const std::string name = std::string(kDid) + "_" + date + "_" + time + ".rec";
    const std::string folder = orvella::documentsPath() + "/" + kDid;
    std::filesystem::create_directories(folder);
    // EXPECT and not ASSERT here: an ASSERT cannot be used in a function that returns a value.
    EXPECT_EQ(orvella::test::record(folder + "/" + name, 2, kDid, all), 1);
    // The row is written through an index of the helper's own, so recordings have to be added
    // before the launch for the application to load them.
    RecPathManagement index;
    EXPECT_TRUE(index.InsertPath(kDid, date, name));
    return name;
  }
  std::string fileOf(const std::string& name) const {
    return orvella::documentsPath() + "/" + kDid + "/" + name;
  }

  // The servers say the camera is off line: its session ends at launch. Unanswered, it would try
  // again every few seconds, each try reloading the tab at a moment no test chooses.
  void launchToRecordings() {
    // The simulator is up before the application starts, because the camera's session begins at
    // launch. Then come three waits in order: the tabs on the window, the off line status, and the
    // session gone; only after that is the recording tab opened.
    orvella::SimConfig config;
    config.servers.resize(3, {.mode = orvella::ServerMode::Offline});
    sim = std::make_unique<orvella::CamSim>(config);
    ASSERT_TRUE(sim->ok());
    delegate = std::make_unique<OrvellaAppDelegate>();
    ASSERT_TRUE(ui.launch(*delegate));
    ASSERT_TRUE(waitFor([&] { return onTabs(); }));
    // The session's status reports are all queued once it is gone: its end joins its thread.
    ASSERT_TRUE(waitFor([&] {
      return delegate->m_pCameraListMgt->GetCameraAtIndex(0)->ppppstatus ==
                 PPPP_STATUS_DEVICE_NOT_ON_LINE &&
             !delegate->m_pPPPPChannelMgt->LiveFrameCounts(kDid);
    }));
    ui.tapTab(delegate->myTabViewController.get(), 2);
    ASSERT_EQ(ui.topController(), delegate->recViewController.get());
  }
  // A player takes the place of the navigation controller as the window's content, so this turning
  // true again is how the tests see that a player has closed. For the same reason player() looks
  // at the window and not at the top controller.
  bool onTabs() { return ui.window().content() == delegate->navigationController.get(); }
  RecordViewController* tab() { return delegate->recViewController.get(); }
  // Gives null when another kind of screen is on top, so a caller can check where it is and get
  // the typed controller in one step.
  template <class T>
  T* top() {
    return dynamic_cast<T*>(ui.topController());
  }
  PlaybackViewController* player() {
    return dynamic_cast<PlaybackViewController*>(ui.window().content());
  }
  RemotePlaybackViewController* remotePlayer() {
    return dynamic_cast<RemotePlaybackViewController*>(ui.window().content());
  }
  // Finds a recording's tile by its place in the grid, with 4 tiles to a row on a phone and 8 on a
  // tablet. Tiles count from 1 within their cell: on a phone index 5 is row 1, tile 2. The grid
  // must be the top screen; the result is null if the row has no cell.
  VideoPicView* tile(int index) {
    auto* grid = top<RecordListViewController>();
    const int k = ScreenChrome::isiPhone() ? 4 : 8;
    auto* cell = dynamic_cast<VideoViewCell*>(grid->m_tableView->cellForRow({0, index / k}));
    return cell ? cell->tile(index % k + 1) : nullptr;
  }
  // Goes from the tab through the first camera's dates to the grid of the date at dateRow, counted
  // from 0.
  void openGrid(int dateRow) {
    ui.selectRow(tab()->m_tableView.get(), {0, 0});
    ASSERT_NE(top<RecordDateViewController>(), nullptr);
    ui.selectRow(top<RecordDateViewController>()->tableView.get(), {0, dateRow});
    ASSERT_NE(top<RecordListViewController>(), nullptr);
  }
  // right picks the bar's right item, Edit on the grid; false picks the left one, Back.
  void press(orvella::NavigationBar& bar, bool right) { ui.tapBarItem(bar, right); }
  void picture(const std::string& name) {
    const char* build = std::getenv("ORVELLA_BUILD_DIR");
    const std::string folder = std::string(build && *build ? build : ".") + "/screens/browser";
    std::filesystem::create_directories(folder);
    // Pumped first so that changes still queued are in the picture.
    ui.pump();
    orvella::ImagePtr image = orvella::Renderer::renderWindow(ui.window());
    ASSERT_TRUE(image);
    EXPECT_TRUE(orvella::Renderer::writePNG(*image, folder + "/" + name + ".png"));
  }

  // The player as the user holds the device: its landscape view upright.
  void landscapePicture(orvella::ViewController& screen, const std::string& name) {
    const char* build = std::getenv("ORVELLA_BUILD_DIR");
    const std::string folder = std::string(build && *build ? build : ".") + "/screens/browser";
    std::filesystem::create_directories(folder);
    ui.pump();
    // The view carries the turn that fits landscape content to the window. It is cleared only for
    // the drawing and put back before the ASSERT, so a failed drawing does not leave the player
    // unturned for the rest of the test.
    const orvella::Transform turned = screen.view()->transform();
    screen.view()->setTransform({});
    orvella::ImagePtr image = orvella::Renderer::renderView(*screen.view());
    screen.view()->setTransform(turned);
    ASSERT_TRUE(image);
    EXPECT_TRUE(orvella::Renderer::writePNG(*image, folder + "/" + name + ".png"));
  }

  std::string home;
  orvella::test::TempDir media;
  orvella::UiHarness ui;
  std::unique_ptr<orvella::CamSim> sim;
  // Declared after ui and sim, so it is destroyed before them even where TearDown has not reset
  // it.
  std::unique_ptr<OrvellaAppDelegate> delegate;
};

TEST_F(RecordingBrowserTest, CaptionsAreTheTimeOfDayTheNameEndsIn) {
  EXPECT_EQ(RecordListViewController::Grid::captionOf("ORVL-1-A_2026-12-01_08:30:15.rec"),
            "08:30:15");
  // 3725 s is 1 h, 2 min and 5 s. Hours do not wrap at a day: 90000 s is 25 h.
  EXPECT_EQ(PlayerChrome::secTimeToString(3725), "01:02:05");
  EXPECT_EQ(PlayerChrome::secTimeToString(0), "00:00:00");
  EXPECT_EQ(PlayerChrome::secTimeToString(90000), "25:00:00");
  EXPECT_EQ(PlayerChrome::OSDText(kCameraTime, kCameraZone), "2012-07-04 16:05:30");
}

TEST_F(RecordingBrowserTest, ListsByCameraAndDateAndPlaysARecordingToItsEnd) {
  addCamera();
  const std::string first = addRecording(kDay1, "08:30:15", 14);
  addRecording(kDay1, "09:00:00", 6);
  addRecording(kDay2, "10:00:00", 6);
  launchToRecordings();

  // The camera's row: its count, then the first recording's picture with the play mark.
  auto* row = dynamic_cast<PicDirCell*>(tab()->m_tableView->cellForRow({0, 0}));
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->labelName->text(), "Porch(3)");
  EXPECT_EQ(row->labelDID->text(), kDid);
  // The thumbnail comes from a thread some time after the row is shown. The cell is looked up
  // afresh on each try, since a reload may put another cell in the row.
  ASSERT_TRUE(waitFor([&] {
    auto* r = dynamic_cast<PicDirCell*>(tab()->m_tableView->cellForRow({0, 0}));
    return r && !r->playFView->isHidden() && r->imageView->image();
  }));
  picture("RecordViewController");

  ui.selectRow(tab()->m_tableView.get(), {0, 0});
  auto* dates = top<RecordDateViewController>();
  ASSERT_NE(dates, nullptr);
  // Three recordings on two days make two rows; the earlier day comes first and holds two.
  EXPECT_EQ(dates->tableView->numberOfRows(0), 2);
  auto* day = dynamic_cast<PicDirCell*>(dates->tableView->cellForRow({0, 0}));
  EXPECT_EQ(day->labelName->text(), std::string(kDay1) + "(2)");
  ASSERT_TRUE(waitFor([&] {
    auto* d = dynamic_cast<PicDirCell*>(dates->tableView->cellForRow({0, 1}));
    return d && !d->playFView->isHidden();
  }));
  picture("RecordDateViewController");

  ui.selectRow(dates->tableView.get(), {0, 0});
  auto* grid = top<RecordListViewController>();
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->grid().count(), 2);
  EXPECT_EQ(tile(0)->labelTime->text(), "08:30:15");
  EXPECT_EQ(tile(1)->labelTime->text(), "09:00:00");
  EXPECT_FALSE(tile(0)->flagImgView->isHidden());
  // Two recordings fill half of the phone's row of four, and the tile after them must not show.
  EXPECT_TRUE(tile(2)->isHidden());
  ASSERT_TRUE(waitFor([&] { return grid->grid().items()->at(1)->img() != nullptr; }));
  picture("RecordListViewController");

  // The first recording plays full screen: pictures, its length, the clock moving.
  ui.tap(tile(0));
  PlaybackViewController* view = player();
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(orvella::Application::shared().isStatusBarHidden());
  // There is no picture view until playing has got under way, so the length and slider are read
  // only after it exists.
  ASSERT_TRUE(waitFor([&] { return view->chrome().glView() != nullptr; }));
  // 14 pictures count 160 ms each: 2 s.
  EXPECT_EQ(view->endLabel()->text(), "00:00:02");
  EXPECT_EQ(view->slider()->maximum(), 2);
  // Reaching the first second shows that the clock runs; the slider counts in whole seconds and
  // must agree with the label.
  ASSERT_TRUE(waitFor([&] { return view->startLabel()->text() == "00:00:01"; }));
  EXPECT_EQ(view->slider()->value(), 1);

  // Paused, the clock holds; the camera's local time shows while the bars are hidden.
  ui.tap(view->playButton());
  EXPECT_TRUE(view->isPaused());
  EXPECT_EQ(view->playButton()->image(orvella::ControlState::Normal), "video_play_play_normal.png");
  EXPECT_TRUE(view->chrome().TimeStampLabel()->isHidden());
  // A tap on the picture hides the bars and the same tap further down brings them back. Playing is
  // paused meanwhile, so the recording cannot end between the checks.
  ui.tapAt({240, 200});
  EXPECT_TRUE(view->chrome().barsHidden());
  EXPECT_TRUE(view->navigationBar->isHidden());
  EXPECT_FALSE(view->chrome().TimeStampLabel()->isHidden());
  // Only the date and hour are compared, 14 characters, because the minute and second depend on
  // which picture the pause caught.
  EXPECT_EQ(view->chrome().TimeStampLabel()->text().substr(0, 14), "2012-07-04 16:");
  // Kept while paused and compared once the bars are back: hiding and showing them must not move
  // the clock.
  const std::string held = view->startLabel()->text();
  landscapePicture(*view, "PlaybackViewController");
  ui.tapAt({240, 200});
  EXPECT_FALSE(view->navigationBar->isHidden());
  EXPECT_EQ(view->startLabel()->text(), held);
  ui.tap(view->playButton());
  EXPECT_FALSE(view->isPaused());

  // The end shows the whole length, then the window goes back to the grid.
  ASSERT_TRUE(waitFor([&] { return onTabs(); }));
  // The same grid object as before, so the player was shown over it and the grid was not built
  // again.
  EXPECT_EQ(top<RecordListViewController>(), grid);
  EXPECT_FALSE(orvella::Application::shared().isStatusBarHidden());
  EXPECT_TRUE(std::filesystem::exists(fileOf(first)));
}

TEST_F(RecordingBrowserTest, TabletGridHoldsEightAndBackStopsThePlayer) {
  // Set before the launch, so that the screens are created for a tablet. tile() reads the device
  // kind too and then counts eight to a row.
  orvella::Application::shared().setDeviceKind(orvella::DeviceKind::Tablet);
  addCamera();
  // Nine recordings need a second row of eight. The first has 40 pictures, 40 x 160 ms = 6.4 s,
  // which leaves time to press Back before it ends by itself.
  for (int i = 0; i < 9; ++i) addRecording(kDay1, "08:30:1" + std::to_string(i), i == 0 ? 40 : 3);
  launchToRecordings();
  ASSERT_TRUE(waitFor([&] {
    auto* r = dynamic_cast<PicDirCell*>(tab()->m_tableView->cellForRow({0, 0}));
    return r && !r->playFView->isHidden();
  }));
  picture("RecordViewController-tablet");
  openGrid(0);
  auto* grid = top<RecordListViewController>();
  EXPECT_EQ(grid->m_tableView->numberOfRows(0), 2);
  // Index 7 is the last tile of the first row.
  ASSERT_TRUE(waitFor([&] { return grid->grid().items()->at(7)->img() != nullptr; }));
  picture("RecordListViewController-tablet");
  ui.tap(tile(0));
  PlaybackViewController* view = player();
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(waitFor([&] { return view->chrome().glView() != nullptr; }));
  EXPECT_EQ(view->chrome().screenWidth(), 1024);
  landscapePicture(*view, "PlaybackViewController-tablet");
  EXPECT_TRUE(ui.tapBack(view->navigationBar.get()));
  EXPECT_TRUE(onTabs());
  EXPECT_NE(top<RecordListViewController>(), nullptr);

  // Going to the background stops a player too.
  ui.tap(tile(0));
  ASSERT_NE(player(), nullptr);
  // The player is closed by the move to the background itself, with no wait for the recording's
  // end.
  ui.enterBackground();
  EXPECT_TRUE(onTabs());
}

TEST_F(RecordingBrowserTest, EditModeDeletesFilesAndRowsAndBackSkipsTheEmptyDate) {
  addCamera();
  const std::string a = addRecording(kDay1, "08:30:15", 6);
  const std::string b = addRecording(kDay1, "09:00:00", 6);
  // The second day keeps the camera's row in the tab and leaves one date in its list once the
  // first day is emptied.
  addRecording(kDay2, "10:00:00", 6);
  launchToRecordings();
  openGrid(0);
  auto* grid = top<RecordListViewController>();
  press(*grid->navigationBar, true);  // Edit
  ASSERT_TRUE(grid->grid().isEditMode());
  ASSERT_NE(grid->grid().toolBar(), nullptr);
  // In edit mode a tap selects the tile and does not play it. Select all, below, then has to keep
  // this one selected, or its file would survive the delete.
  ui.tap(tile(1));
  EXPECT_TRUE(grid->grid().isSelected(1));
  EXPECT_FALSE(tile(1)->hookImgView->isHidden());
  picture("RecordListViewController-edit");
  ui.tapItem(grid->grid().toolBar()->items()[1].get());  // select all
  ui.tapItem(grid->grid().toolBar()->items()[3].get());  // delete
  EXPECT_EQ(grid->grid().count(), 0);
  EXPECT_FALSE(std::filesystem::exists(fileOf(a)));
  EXPECT_FALSE(std::filesystem::exists(fileOf(b)));
  EXPECT_EQ(delegate->m_pRecPathMgt->GetTotalNumByIDAndDate(kDid, kDay1), 0);
  // A second index, loaded afresh, shows that the rows are gone from the store and not just from
  // the application's memory.
  RecPathManagement reloaded;
  EXPECT_EQ(reloaded.GetTotalNumByIDAndDate(kDid, kDay1), 0);
  // Thumbnails made before the delete may still be on their way; they are not the chain.
  ASSERT_TRUE(waitFor([] { return ThumbnailThreads::running() == 0; }));
  // A few turns let the reloads set off by the delete run out; after them a hundred more must find
  // nothing to do, which a reload that keeps setting off another would break.
  ui.pumpTurns(3);
  EXPECT_EQ(ui.pumpTurns(100), 0) << "the date list below drops the emptied date once and rests";

  press(*grid->navigationBar, false);  // Back: straight to the tab
  ui.pump();
  EXPECT_EQ(ui.topController(), tab());
  auto* row = dynamic_cast<PicDirCell*>(tab()->m_tableView->cellForRow({0, 0}));
  EXPECT_EQ(row->labelName->text(), "Porch(1)");
  ui.selectRow(tab()->m_tableView.get(), {0, 0});
  auto* dates = top<RecordDateViewController>();
  ui.pump();
  EXPECT_EQ(dates->tableView->numberOfRows(0), 1);
}

TEST_F(RecordingBrowserTest, DamagedFilesListAndPlayUpToTheDamage) {
  addCamera();
  const std::string cut = addRecording(kDay1, "08:30:15", 14);
  const std::string junk = addRecording(kDay1, "09:00:00", 6);
  std::string bytes = orvella::test::fileBytes(fileOf(cut));
  // Keeps the first two thirds of the file. Both files are damaged before the launch, because the
  // application completes a cut recording when it starts.
  bytes.resize(bytes.size() * 2 / 3);
  ASSERT_TRUE(orvella::test::writeBytes(fileOf(cut), bytes));
  // The name and index row stay as they were, so the junk is still listed, with a tile but no
  // thumbnail.
  ASSERT_TRUE(orvella::test::writeBytes(fileOf(junk), std::string(3000, '\x5a')));
  launchToRecordings();
  openGrid(0);
  auto* grid = top<RecordListViewController>();
  ASSERT_TRUE(waitFor([&] { return grid->grid().items()->at(0)->img() != nullptr; }));
  // Needed for the next check: while a thread is still at work, a missing picture would only mean
  // that it is not ready yet.
  ASSERT_TRUE(waitFor([] { return ThumbnailThreads::running() == 0; }));
  EXPECT_EQ(grid->grid().items()->at(1)->img(), nullptr);  // no picture in it

  // The cut recording was completed at the start with the length of its whole frames: it shows
  // pictures, then ends like a whole one.
  CRecordFileReader reader;
  // The expected length is read from the completed file, as it depends on how many whole frames
  // lie before the cut.
  ASSERT_TRUE(reader.Open(fileOf(cut)));
  uint32_t pictures = 0, seconds = 0;
  reader.GetIndexInfo(pictures, seconds);
  EXPECT_GT(pictures, 0u);
  // The label expected below is built with minutes fixed at 00, so the length must stay under a
  // minute.
  ASSERT_LT(seconds, 60u);
  ui.tap(tile(0));
  PlaybackViewController* view = player();
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(waitFor([&] { return view->chrome().glView() != nullptr; }));
  char length[16];
  snprintf(length, sizeof length, "00:00:%02u", seconds);
  EXPECT_EQ(view->endLabel()->text(), length);
  ASSERT_TRUE(waitFor([&] { return onTabs(); }));

  // The junk file does not open: the window comes straight back.
  ui.tap(tile(1));
  ASSERT_TRUE(waitFor([&] { return onTabs(); }));
  EXPECT_EQ(top<RecordListViewController>(), grid);
}

}  // namespace
