// The camera list on the harness: its rows, edit mode and delete, the form's result, taps and the
// accessory button, the session owner's status handling and the row thumbnails; then the whole
// application against simulated cameras (P2P and by address).
#include <gtest/gtest.h>

#include <algorithm>
#include <any>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <thread>

#include "app/AddCameraCell.h"
#include "app/CameraEditViewController.h"
#include "app/CameraListCell.h"
#include "app/CameraViewController.h"
#include "app/MoreViewController.h"
#include "app/MySetDialog.h"
#include "app/OrvellaAppDelegate.h"
#include "app/PlayViewController.h"
#include "app/adddevicecellCell.h"
#include "browser/NotifyEventProtocol.h"
#include "core/NetWorkUtiles.h"
#include "platform/foundation/Documents.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/StringTable.h"
#include "platform/render/Renderer.h"
#include "platform/test/UiHarness.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Layout.h"
#include "platform/ui/NavigationController.h"
#include "settings/SettingViewController.h"
#include "sim/CamSim.h"
#include "sim/SimHttpCamera.h"
#include "store/CameraFolder.h"
#include "store/CameraListMgt.h"
#include "store/PicPathManagement.h"
#include "store/RecPathManagement.h"
#include "tests/app/RunUntil.h"
#include "ui-common/mytoast.h"

namespace {

using orvella::IndexPath;
using orvella::localized;
using orvella::MainLoop;
using orvella::NotificationCenter;
using Clock = std::chrono::steady_clock;

constexpr const char* kPwd = "Zq7-secret!";

std::string didOf(int i) { return "ORVL-" + std::to_string(100000 + i) + "-LISTS"; }

struct ReloadCounter : NotifyEventProtocol {
  std::atomic<int> reloads{0};
  void NotifyReloadData() override { ++reloads; }
};

// A JPEG of a plain picture of the given size.
std::string jpegOf(int width, int height) {
  std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4, 0x80);
  return orvella::Image(width, height, std::move(rgba)).toJPEG(0.9);
}

class CameraListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char folder[] = "/tmp/orvella-camlist-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    home = folder;
    setenv("ORVELLA_HOME", folder, 1);
    NotificationCenter::shared().addObserver(
        this, "statuschange", [this](const orvella::Notification& n) {
          statusChanges.push_back(std::any_cast<std::string>(n.object));
        });
  }
  void TearDown() override {
    NotificationCenter::shared().removeObserver(this);
    ui.window().setContent(nullptr);
    screen.reset();
    nav.reset();
    delegate.reset();
    stores.reset();
    for (const std::string& line : ui.logLines())
      EXPECT_EQ(line.find("Zq7-secret"), std::string::npos) << line;
    std::filesystem::remove_all(home);
  }

  struct Stores {
    CameraListMgt cameras;
    PicPathManagement pictures;
    RecPathManagement recordings;
    explicit Stores(bool p2p) { cameras.selectP2PAll(p2p); }
  };

  void makeStores(bool p2p = true) { stores = std::make_unique<Stores>(p2p); }
  void addCameras(int count) {
    for (int i = 0; i < count; ++i)
      ASSERT_TRUE(
          stores->cameras.AddCamera("Cam " + std::to_string(i), didOf(i), "admin", kPwd, nullptr));
  }

  // The screen in a navigation controller on the window, as the tab bar would show it. A manager
  // is given once the screen has loaded: no start thread runs then (one would start every
  // camera's session a second later, on real time), and sessions started by the test's taps
  // report to nobody, so that (without a P2P service here) they change nothing behind its back.
  void show(bool p2p = true, bool withManager = false) {
    screen = std::make_shared<CameraViewController>();
    screen->setIsP2P(p2p);
    screen->setCameraListMgt(&stores->cameras);
    screen->setM_pPicPathMgt(&stores->pictures);
    screen->setM_pRecPathMgt(&stores->recordings);
    screen->setPicNotifyEventDelegate(&picReloads);
    screen->setRecordNotifyEventDelegate(&recReloads);
    nav = std::make_shared<orvella::NavigationController>(screen);
    nav->setNavigationBarHidden(true);
    ui.show(nav);
    if (withManager) screen->setPPPPPChannelMgt(std::make_unique<CPPPPChannelManagement>());
  }

  CameraListCell* row(int i) {
    return dynamic_cast<CameraListCell*>(screen->cameraList->cellForRow({1, i}));
  }
  std::vector<std::string> toasts() {
    std::vector<std::string> texts;
    for (auto& view : ui.window().subviews())
      if (auto* toast = dynamic_cast<mytoast*>(view.get())) texts.push_back(toast->text());
    return texts;
  }
  long timesLogged(const std::string& line) const {
    return static_cast<long>(ui.timesLogged(line));
  }
  bool logged(const std::string& line) const { return timesLogged(line) > 0; }
  orvella::Button* barButton(bool right) {
    orvella::NavigationItem* item = screen->navigationBar->topItem();
    auto* bar = right ? item->rightItem() : item->leftItem();
    return dynamic_cast<orvella::Button*>(bar->customView().get());
  }
  void tapBar(bool right) { ui.tapBarItem(*screen->navigationBar, right); }
  // The camera form, filled in by typing and sent with Done: a new camera from the add row, or
  // in edit mode the camera of an edit row.
  void submitForm(std::optional<int> editRow, const std::string& name, const std::string& did) {
    ui.selectRow(screen->cameraList.get(), editRow ? IndexPath{0, *editRow} : IndexPath{0, 0});
    ui.advance(0.5);
    auto* form = dynamic_cast<CameraEditViewController*>(ui.topController());
    ASSERT_NE(form, nullptr);
    const std::string values[] = {name, did, "admin", kPwd};
    for (int i = 0; i < 4; ++i) {
      auto* row = dynamic_cast<adddevicecellCell*>(form->tableView->cellForRow({0, i}));
      ASSERT_NE(row, nullptr);
      ui.type(row->textField.get(), "");
      for (size_t n = row->textField->text().size(); n > 0; --n)
        orvella::Keyboard::shared().backspace();
      ui.type(row->textField.get(), values[i]);
    }
    ui.tapItem(form->navigationBar->topItem()->rightItem());
    ui.advance(0.5);
  }

  std::string home;
  std::unique_ptr<NetWorkUtiles> client;  // outlives the screens, which borrow it
  orvella::UiHarness ui;
  std::unique_ptr<Stores> stores;
  ReloadCounter picReloads, recReloads;
  std::shared_ptr<CameraViewController> screen;
  std::shared_ptr<orvella::NavigationController> nav;
  std::unique_ptr<OrvellaAppDelegate> delegate;
  std::vector<std::string> statusChanges;
};

TEST(CameraListLayouts, EveryOutletIsBoundWithItsKind) {
  orvella::UiHarness ui;
  CameraViewController screen;  // makes the cell classes known to layouts
  orvella::LayoutResult own = orvella::loadLayout("CameraViewController", &screen);
  ASSERT_TRUE(own.ok()) << own.error;
  EXPECT_TRUE(screen.cameraList && screen.navigationBar && screen.btnAddCamera);

  orvella::LayoutResult list = orvella::loadLayout("CameraListCell", nullptr);
  ASSERT_TRUE(list.ok()) << list.error;
  auto* cell = dynamic_cast<CameraListCell*>(list.root.get());
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->reuseIdentifier(), "CameraListCell");
  EXPECT_TRUE(cell->imageCamera && cell->NameLable && cell->PPPPIDLable && cell->PPPPStatusLable);

  orvella::LayoutResult add = orvella::loadLayout("AddCameraCell", nullptr);
  ASSERT_TRUE(add.ok()) << add.error;
  auto* addCell = dynamic_cast<AddCameraCell*>(add.root.get());
  ASSERT_NE(addCell, nullptr);
  EXPECT_TRUE(addCell->labelAddCamera);
}

TEST_F(CameraListTest, RowsShowNameIdStatusTextAndThumbnail) {
  makeStores();
  struct Case {
    int status;
    const char* key;
  };
  const Case cases[] = {
      {0, "PPPPStatusConnecting"},     {1, "PPPPStatusInitialing"},
      {2, "PPPPStatusOnline"},         {3, "PPPPStatusConnectFailed"},
      {4, "PPPPStatusDisconnected"},   {5, "PPPPStatusInvalidID"},
      {6, "CameraIsNotOnline"},        {7, "PPPPStatusConnectTimeout"},
      {8, "PPPPStatusInvalidUserPwd"}, {kCameraStateUnknown, "PPPPStatusUnknown"},
      {42, "PPPPStatusUnknown"},
  };
  addCameras(2);
  auto picture = orvella::Image::fromJPEG(jpegOf(160, 120));
  ASSERT_GE(stores->cameras.UpdateCamereaImage(didOf(1), picture), 0);
  show();

  // The add row first, with its refresh button.
  ASSERT_EQ(screen->cameraList->numberOfSections(), 2);
  auto* add = dynamic_cast<AddCameraCell*>(screen->cameraList->cellForRow({0, 0}));
  ASSERT_NE(add, nullptr);
  EXPECT_EQ(add->labelAddCamera->text(), localized("TouchAddCamera"));
  auto* refresh = dynamic_cast<orvella::Button*>(add->accessoryView().get());
  ASSERT_NE(refresh, nullptr);
  EXPECT_EQ(refresh->image(orvella::ControlState::Normal), "refresh.png");
  EXPECT_EQ(screen->cameraList->rectForRow({0, 0}).height(), 44);
  EXPECT_EQ(screen->cameraList->rectForRow({1, 0}).height(), 74);

  ASSERT_NE(row(0), nullptr);
  EXPECT_EQ(row(0)->NameLable->text(), "Cam 0");
  EXPECT_EQ(row(0)->PPPPIDLable->text(), didOf(0));
  EXPECT_EQ(row(0)->imageCamera->image(), nullptr);  // no thumbnail: the default picture
  EXPECT_TRUE(row(0)->imageCamera->hasImage());
  EXPECT_EQ(row(0)->accessoryType(), orvella::CellAccessory::DetailDisclosureButton);
  EXPECT_EQ(row(1)->imageCamera->image(), picture);

  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    stores->cameras.UpdatePPPPStatus(didOf(0), c.status);
    screen->cameraList->reloadData();
    ui.pump();
    EXPECT_EQ(row(0)->PPPPStatusLable->text(), localized(c.key));
  }
}

TEST_F(CameraListTest, AddressModeRowsShowTheAddressAndDdns) {
  makeStores(false);
  ASSERT_TRUE(stores->cameras.AddIpCamera("Garage", "127.0.0.1", "8081", "admin", kPwd));
  show(false);
  ASSERT_NE(row(0), nullptr);
  EXPECT_EQ(row(0)->NameLable->text(), "Garage");
  EXPECT_EQ(row(0)->PPPPIDLable->text(), "127.0.0.1");
  EXPECT_EQ(row(0)->PPPPStatusLable->text(), "DDNS");
  EXPECT_EQ(screen->setDialog->btnArr()[0]->title(orvella::ControlState::Normal), "P2P");
}

TEST_F(CameraListTest, EditModeDeletesRowsWithTheirIndexesAndLeavesWhenEmpty) {
  makeStores();
  addCameras(2);
  // Camera 0 has a snapshot and a recording in its folder.
  const std::string folder = orvella::cameraFolderPath(didOf(0));
  ASSERT_TRUE(orvella::createFolder(folder));
  ASSERT_TRUE(orvella::writeFileAtomically(folder + "/a.jpg", jpegOf(8, 8)));
  ASSERT_TRUE(stores->pictures.InsertPicPath(didOf(0), "2026-01-02", "a.jpg"));
  ASSERT_TRUE(stores->recordings.InsertPath(didOf(0), "2026-01-02", "a.rec"));
  show(true, true);
  EXPECT_EQ(barButton(true)->title(orvella::ControlState::Normal), localized("Edit"));

  tapBar(true);
  ASSERT_TRUE(screen->isEditMode());
  EXPECT_EQ(barButton(true)->title(orvella::ControlState::Normal), localized("Done"));
  EXPECT_EQ(screen->cameraList->numberOfSections(), 1);
  EXPECT_EQ(screen->cameraList->separatorStyle(), orvella::SeparatorStyle::SingleLine);
  EXPECT_EQ(screen->cameraList->rectForRow({0, 1}).height(), 50);
  orvella::TableViewCell* cell = screen->cameraList->cellForRow({0, 1});
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->textLabel()->text(), "Cam 1");
  EXPECT_EQ(cell->detailTextLabel()->text(), didOf(1));

  ASSERT_TRUE(ui.swipeDelete(screen->cameraList.get(), {0, 0}));
  EXPECT_EQ(screen->cameraList->deleteButtonTitle(), localized("Delete"));
  ui.confirmDelete(screen->cameraList.get());
  ASSERT_EQ(stores->cameras.GetCount(), 1);
  EXPECT_EQ(stores->cameras.GetCameraAtIndex(0)->did, didOf(1));
  EXPECT_EQ(stores->pictures.GetTotalPicDataArray(didOf(0)), nullptr);
  EXPECT_FALSE(std::filesystem::exists(folder));
  EXPECT_EQ(picReloads.reloads, 1);
  EXPECT_EQ(recReloads.reloads, 1);
  EXPECT_TRUE(screen->isEditMode());

  ASSERT_TRUE(ui.swipeDelete(screen->cameraList.get(), {0, 0}));
  ui.confirmDelete(screen->cameraList.get());
  EXPECT_EQ(stores->cameras.GetCount(), 0);
  EXPECT_FALSE(screen->isEditMode());
  EXPECT_EQ(screen->cameraList->numberOfSections(), 2);
  EXPECT_EQ(screen->cameraList->separatorStyle(), orvella::SeparatorStyle::None);
  // Outside edit mode rows cannot be deleted.
  addCameras(1);
  screen->cameraList->reloadData();
  EXPECT_FALSE(ui.swipeDelete(screen->cameraList.get(), {1, 0}));
}

TEST_F(CameraListTest, FormResultAddsUpToTwentyAndEditsKeepOrDropOldSnapshots) {
  makeStores();
  addCameras(19);
  show(true, true);
  submitForm(std::nullopt, "Twenty", didOf(19));
  EXPECT_EQ(stores->cameras.GetCount(), 20);
  EXPECT_EQ(picReloads.reloads, 1);
  // The 21st is refused with a toast; the form has closed.
  submitForm(std::nullopt, "More", didOf(20));
  EXPECT_EQ(ui.topController(), screen.get());
  EXPECT_EQ(toasts(), std::vector<std::string>{localized("cameraNumOut")});
  EXPECT_EQ(stores->cameras.GetCount(), 20);
  ui.advance(3);

  // Editing one of the twenty is accepted; its session is started again under its DID.
  tapBar(true);
  ASSERT_TRUE(screen->isEditMode());
  const long starts = timesLogged("CPPPPChannelManagement::Start....");
  submitForm(3, "Renamed", didOf(3));
  EXPECT_EQ(ui.topController(), screen.get());
  EXPECT_EQ(timesLogged("CPPPPChannelManagement::Start...."), starts + 1);
  EXPECT_EQ(stores->cameras.GetCameraAtIndex(3)->name, "Renamed");
  EXPECT_EQ(screen->cameraList->cellForRow({0, 3})->textLabel()->text(), "Renamed");
  EXPECT_TRUE(logged("bRet: 1"));

  // In edit mode a changed DID drops the old DID's snapshots while two or more cameras are left.
  ASSERT_TRUE(stores->pictures.InsertPicPath(didOf(0), "2026-01-02", "a.jpg"));
  submitForm(0, "Moved", "ORVL-999999-MOVED");
  EXPECT_EQ(stores->cameras.GetCameraAtIndex(0)->did, "ORVL-999999-MOVED");
  EXPECT_EQ(stores->pictures.GetTotalPicDataArray(didOf(0)), nullptr);
  EXPECT_TRUE(screen->isEditMode());

  // With one camera left, an edit leaves edit mode and the old DID's snapshots stay.
  for (int i = stores->cameras.GetCount() - 1; i > 0; --i) stores->cameras.RemoveCameraAtIndex(i);
  screen->cameraList->reloadData();
  const std::string only = stores->cameras.GetCameraAtIndex(0)->did;
  ASSERT_TRUE(stores->pictures.InsertPicPath(only, "2026-01-03", "b.jpg"));
  submitForm(0, "Last", "ORVL-888888-LASTS");
  EXPECT_EQ(stores->cameras.GetCameraAtIndex(0)->name, "Last");
  EXPECT_FALSE(screen->isEditMode());
  EXPECT_NE(stores->pictures.GetTotalPicDataArray(only), nullptr);

  // A camera gone from the store while its form is open: the store refuses, nothing changes.
  tapBar(true);
  ui.selectRow(screen->cameraList.get(), {0, 0});
  ui.advance(0.5);
  auto* form = dynamic_cast<CameraEditViewController*>(ui.topController());
  ASSERT_NE(form, nullptr);
  ASSERT_TRUE(stores->cameras.RemoveCameraAtIndex(0));
  const int reloads = picReloads.reloads;
  ui.tapItem(form->navigationBar->topItem()->rightItem());
  ui.advance(0.5);
  EXPECT_EQ(picReloads.reloads, reloads);
  EXPECT_TRUE(logged("bRet: 0"));
}

TEST_F(CameraListTest, TapOpensReconnectsOrDoesNothingByStatus) {
  makeStores();
  addCameras(1);
  show(true, true);
  CPPPPChannelManagement* manager = screen->channelManager();
  struct Case {
    int status;
    bool reconnects;
  };
  // 2 opens the live view (below, with the application); 0 and 5 do nothing; others reconnect.
  const Case cases[] = {{0, false}, {5, false}, {kCameraStateUnknown, true},
                        {1, true},  {3, true},  {4, true},
                        {6, true},  {7, true},  {8, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    stores->cameras.UpdatePPPPStatus(didOf(0), c.status);
    ui.selectRow(screen->cameraList.get(), {1, 0});
    EXPECT_FALSE(screen->cameraList->indexPathForSelectedRow());
    EXPECT_EQ(manager->Stop(didOf(0).c_str()), c.reconnects ? 1 : 0);
  }
}

TEST_F(CameraListTest, AccessoryButtonOpensSettingsOnlyForAnOnlineAdministrator) {
  makeStores();
  addCameras(1);
  show();
  auto users = [](const std::string& did, const char* admin, const char* pwd) {
    tag_STRU_USER_INFO info{};
    std::strncpy(info.DID, did.c_str(), sizeof info.DID - 1);
    std::strncpy(info.user1, "admin", sizeof info.user1 - 1);  // the stored user, but a visitor
    std::strncpy(info.pwd1, kPwd, sizeof info.pwd1 - 1);
    std::strncpy(info.user3, admin, sizeof info.user3 - 1);
    std::strncpy(info.pwd3, pwd, sizeof info.pwd3 - 1);
    return info;
  };
  struct Case {
    const char* name;
    int status;
    bool administrator;
    const char* toastKey;  // null: the settings open
  };
  const Case cases[] = {
      {"refused account", 8, true, "PPPPStatusInvalidUserPwd"},
      {"on line, administrator", 2, true, nullptr},
      {"on line, not the administrator", 2, false, "noadmin"},
      {"connecting", 0, true, "CameraIsNotOnline"},
      {"not reported yet", kCameraStateUnknown, true, "CameraIsNotOnline"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    screen->UserProtocolResult(c.administrator ? users(didOf(0), "admin", kPwd)
                                               : users(didOf(0), "root", "other"));
    EXPECT_EQ(stores->cameras.GetCameraAtIndex(0)->authority, c.administrator);
    stores->cameras.UpdatePPPPStatus(didOf(0), c.status);
    ui.advance(3);  // earlier toasts fade away
    ui.tapAccessory(screen->cameraList.get(), {1, 0});
    auto* settings = dynamic_cast<SettingViewController*>(nav->topViewController());
    if (c.toastKey) {
      EXPECT_EQ(toasts(), std::vector<std::string>{localized(c.toastKey)});
      EXPECT_EQ(settings, nullptr);
    } else {
      EXPECT_TRUE(toasts().empty());
      ASSERT_NE(settings, nullptr);
      EXPECT_EQ(settings->m_strDID(), didOf(0));
      EXPECT_EQ(settings->mName(), "Cam 0");
      EXPECT_TRUE(settings->isP2P());
      nav->popViewController(false);
    }
  }
}

TEST_F(CameraListTest, StatusReportsStoreNotifyAndStopTheSessionsThatCannotSucceed) {
  makeStores();
  addCameras(1);
  // Not shown: the reports need no view. Sessions (without a P2P service) report to nobody.
  screen = std::make_shared<CameraViewController>();
  screen->setCameraListMgt(&stores->cameras);
  screen->setRecordNotifyEventDelegate(&recReloads);
  screen->setPPPPPChannelMgt(std::make_unique<CPPPPChannelManagement>());
  CPPPPChannelManagement* manager = screen->channelManager();
  const std::string did = didOf(0);
  for (int status = 0; status <= 8; ++status) {
    SCOPED_TRACE(status);
    ASSERT_EQ(manager->Start(did.c_str(), "admin", kPwd), 1);
    statusChanges.clear();
    const int reloads = recReloads.reloads;
    screen->PPPPStatus(did.c_str(), MSG_NOTIFY_TYPE_PPPP_STATUS, status);
    EXPECT_EQ(stores->cameras.GetCameraAtIndex(0)->ppppstatus, status);
    EXPECT_EQ(recReloads.reloads, reloads + 1);
    ui.pump();
    EXPECT_EQ(statusChanges,
              status == 2 ? std::vector<std::string>{} : std::vector<std::string>{did});
    const bool stopped = status == 3 || status == 5 || status == 6 || status == 7;
    EXPECT_EQ(manager->Stop(did.c_str()), stopped ? 0 : 1);
  }
  // A DID the store does not hold: no notification, but the stop rule and the tab's reload apply.
  const std::string stranger = "ORVL-000000-STRAN";
  ASSERT_EQ(manager->Start(stranger.c_str(), "admin", kPwd), 1);
  statusChanges.clear();
  const int reloads = recReloads.reloads;
  screen->PPPPStatus(stranger.c_str(), MSG_NOTIFY_TYPE_PPPP_STATUS, 6);
  ui.pump();
  EXPECT_TRUE(statusChanges.empty());
  EXPECT_EQ(recReloads.reloads, reloads + 1);
  EXPECT_EQ(manager->Stop(stranger.c_str()), 0);
  // The mode goes to the store.
  screen->PPPPStatus(did.c_str(), MSG_NOTIFY_TYPE_PPPP_MODE, PPPP_MODE_RELAY);
  EXPECT_EQ(stores->cameras.GetCameraAtIndex(0)->ppppmode, PPPP_MODE_RELAY);
}

TEST_F(CameraListTest, ThumbnailsAre160By120AndWrittenToTheCameraFolder) {
  makeStores();
  addCameras(1);
  show();
  const std::string did = didOf(0);
  const std::string file = orvella::cameraFilePath(did, "snapshot.jpg");
  auto expectThumbnail = [&](const char* what) {
    SCOPED_TRACE(what);
    orvella::ImagePtr img = stores->cameras.GetCameraAtIndex(0)->img;
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->width(), 160);
    EXPECT_EQ(img->height(), 120);
    orvella::ImagePtr saved = orvella::Image::fromFile(file);
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->width(), 160);
    EXPECT_EQ(saved->height(), 120);
    EXPECT_EQ(row(0)->imageCamera->image(), img);
  };

  // Shorter than 20 bytes: ignored, whatever it holds.
  const std::string wide = jpegOf(640, 180);
  screen->SnapshotNotify(did.c_str(), reinterpret_cast<const uint8_t*>(wide.data()), 19);
  ui.pump();
  EXPECT_EQ(stores->cameras.GetCameraAtIndex(0)->img, nullptr);
  EXPECT_FALSE(std::filesystem::exists(file));
  // Twenty bytes or more are decoded: not a picture here, so nothing either.
  screen->SnapshotNotify(did.c_str(), reinterpret_cast<const uint8_t*>(wide.data()), 20);
  EXPECT_FALSE(std::filesystem::exists(file));

  screen->SnapshotNotify(did.c_str(), reinterpret_cast<const uint8_t*>(wide.data()),
                         static_cast<int>(wide.size()));
  ui.pump();
  expectThumbnail("wide snapshot");
  EXPECT_TRUE(logged("UpdateCamereaImage success!"));

  std::filesystem::remove(file);
  screen->playViewExitResultImg(orvella::Image::fromJPEG(jpegOf(90, 300)), did);
  ASSERT_TRUE(orvella::test::runUntil(
      ui, [&] { return std::filesystem::exists(file); }, 10));
  expectThumbnail("tall picture of a closing live view");

  // Without a picture, or for a camera the store does not hold: no file.
  std::filesystem::remove(file);
  screen->playViewExitResultImg(nullptr, did);
  screen->playViewExitResultImg(orvella::Image::fromJPEG(jpegOf(64, 48)), "ORVL-000000-STRAN");
  ui.pump();
  EXPECT_FALSE(std::filesystem::exists(file));
  // Thumbnails are made in order: once a later one is kept, the stranger's was dealt with.
  screen->playViewExitResultImg(orvella::Image::fromJPEG(jpegOf(64, 48)), did);
  ASSERT_TRUE(orvella::test::runUntil(
      ui, [&] { return std::filesystem::exists(file); }, 10));
  EXPECT_FALSE(std::filesystem::exists(orvella::cameraFolderPath("ORVL-000000-STRAN")));
}

TEST_F(CameraListTest, MenuSlidesAndRestartShowsItsAlertForThreeSeconds) {
  makeStores();
  show();
  MySetDialog& menu = *screen->setDialog;
  EXPECT_EQ(menu.btnArr()[0]->title(orvella::ControlState::Normal), localized("fourviews"));
  const double hiddenY = menu.frame().y();
  EXPECT_LE(menu.frame().maxY(), 0);
  tapBar(false);
  ui.advance(0.5);
  EXPECT_TRUE(screen->isMenuShown());
  EXPECT_EQ(menu.frame().y(), hiddenY + 194);
  ui.tap(menu.btnArr()[0].get());
  ui.advance(0.5);
  EXPECT_FALSE(screen->isMenuShown());
  EXPECT_EQ(menu.frame().y(), hiddenY);
  // Its first entry opens the four-pane view over the list; its exit button closes it.
  auto* more = dynamic_cast<MoreViewController*>(ui.presented());
  ASSERT_NE(more, nullptr);
  EXPECT_TRUE(orvella::Application::shared().isStatusBarHidden());
  ui.tap(more->btnExit.get());
  EXPECT_EQ(ui.presented(), nullptr);
  EXPECT_FALSE(orvella::Application::shared().isStatusBarHidden());

  // An empty list: no restart alert, and the snapshot refresh hides its spinner at once.
  auto* add = dynamic_cast<AddCameraCell*>(screen->cameraList->cellForRow({0, 0}));
  ASSERT_NE(add, nullptr);
  ui.tap(add->accessoryView().get());
  EXPECT_EQ(ui.alert(), nullptr);
  // Nothing on screen starts the first snapshot refresh; the bar's refresh item it leaves
  // starts the next ones.
  screen->refresh();
  EXPECT_EQ(screen->navigationBar->topItem()->leftItem()->systemItem(),
            orvella::SystemItem::Refresh);

  addCameras(1);
  screen->cameraList->reloadData();
  ui.pump();
  add = dynamic_cast<AddCameraCell*>(screen->cameraList->cellForRow({0, 0}));
  ASSERT_NE(add, nullptr);
  ui.tap(add->accessoryView().get());
  ASSERT_NE(ui.alert(), nullptr);
  EXPECT_EQ(ui.alert()->title(), localized("ingInitCamera"));
  EXPECT_TRUE(ui.alert()->buttonTitles().empty());
  EXPECT_TRUE(ui.find<orvella::ActivityIndicator>(
      [](orvella::ActivityIndicator& s) { return s.isAnimating(); }));
  ui.advance(2.9);
  EXPECT_NE(ui.alert(), nullptr);
  ui.advance(0.2);
  EXPECT_EQ(ui.alert(), nullptr);

  // With a camera the refresh shows its spinner for 10 s.
  tapBar(false);
  EXPECT_NE(dynamic_cast<orvella::ActivityIndicator*>(
                screen->navigationBar->topItem()->leftItem()->customView().get()),
            nullptr);
  ui.advance(10.1);
  EXPECT_EQ(screen->navigationBar->topItem()->leftItem()->systemItem(),
            orvella::SystemItem::Refresh);
}

// The whole application, the real library and channel manager, and simulated cameras.
class CameraListSessionTest : public CameraListTest {
 protected:
  static constexpr const char* kOnline = "ORVL-000001-PNCH";
  static constexpr const char* kWrongPassword = "ORVL-000002-PNCH";
  static constexpr const char* kUnknown = "ORVL-000003-UNKNW";

  void SetUp() override {
    CameraListTest::SetUp();
    orvella::SimConfig config;
    config.servers.resize(3);
    for (const char* did : {kOnline, kWrongPassword}) {
      orvella::DeviceConfig device;
      device.did = did;
      device.punch = true;
      config.devices.push_back(device);
    }
    orvella::CameraConfig online;
    online.did = kOnline;
    online.pwd = kPwd;
    orvella::CameraConfig refusing;
    refusing.did = kWrongPassword;
    refusing.pwd = "another-one";
    config.cameras = {online, refusing};
    sim = std::make_unique<orvella::CamSim>(config);
    ASSERT_TRUE(sim->ok());
    CameraListMgt seed;
    seed.selectP2PAll(true);
    ASSERT_TRUE(seed.AddCamera("Door", kOnline, "admin", kPwd, nullptr));
    ASSERT_TRUE(seed.AddCamera("Shed", kWrongPassword, "admin", kPwd, nullptr));
    ASSERT_TRUE(seed.AddCamera("Nowhere", kUnknown, "admin", kPwd, nullptr));
  }
  void TearDown() override {
    screen.reset();  // before the application's stores, which it borrows
    delegate.reset();
    sim.reset();
    CameraListTest::TearDown();
  }

  bool waitFor(const std::function<bool()>& pred, double seconds) {
    return orvella::test::runUntil(ui, pred, seconds);
  }
  CameraEntryPtr entry(int i) { return delegate->m_pCameraListMgt->GetCameraAtIndex(i); }

  std::unique_ptr<orvella::CamSim> sim;
};

TEST_F(CameraListSessionTest, SessionsReportStatusThumbnailAndAdministratorToTheList) {
  delegate = std::make_unique<OrvellaAppDelegate>();
  ASSERT_TRUE(ui.launch(*delegate));
  ASSERT_TRUE(
      waitFor([&] { return ui.window().content() == delegate->navigationController.get(); }, 20));
  screen = delegate->cameraViewController;

  // On line, with the session's snapshot as thumbnail and its account the administrator's.
  ASSERT_TRUE(waitFor([&] { return entry(0)->authority.value_or(false) && entry(0)->img; }, 20))
      << "status " << entry(0)->ppppstatus;
  EXPECT_EQ(entry(0)->ppppstatus, 2);
  EXPECT_EQ(entry(0)->img->width(), 160);
  EXPECT_TRUE(std::filesystem::exists(orvella::cameraFilePath(kOnline, "snapshot.jpg")));
  // A refused account: reported, the session kept.
  ASSERT_TRUE(waitFor([&] { return entry(1)->ppppstatus == 8; }, 20));
  EXPECT_FALSE(entry(1)->authority.value_or(false));
  // An ID the service does not know: reported and its session stopped.
  ASSERT_TRUE(waitFor([&] { return entry(2)->ppppstatus == 5; }, 20));
  // A report is stored first, then announced and shown through the main thread.
  auto announced = [&](const char* did) {
    return std::find(statusChanges.begin(), statusChanges.end(), did) != statusChanges.end();
  };
  auto shows = [&](int i, const char* key) {
    return row(i) && row(i)->PPPPStatusLable->text() == localized(key);
  };
  // The stop of the unknown ID's session is queued after its announcement, from the session's
  // thread: the list may show the announcement before the stop is even asked for.
  CPPPPChannelManagement* manager = screen->channelManager();
  EXPECT_TRUE(waitFor(
      [&] {
        return announced(kWrongPassword) && announced(kUnknown) && shows(0, "PPPPStatusOnline") &&
               shows(1, "PPPPStatusInvalidUserPwd") && shows(2, "PPPPStatusInvalidID") &&
               !manager->LiveFrameCounts(kUnknown);
      },
      20));
  EXPECT_TRUE(announced(kWrongPassword));
  EXPECT_TRUE(announced(kUnknown));
  EXPECT_EQ(manager->Snapshot(kUnknown), 0);
  EXPECT_EQ(manager->Snapshot(kWrongPassword), 1);

  ui.pump();
  EXPECT_EQ(row(0)->PPPPStatusLable->text(), localized("PPPPStatusOnline"));
  EXPECT_EQ(row(0)->imageCamera->image(), entry(0)->img);
  EXPECT_EQ(row(1)->PPPPStatusLable->text(), localized("PPPPStatusInvalidUserPwd"));
  EXPECT_EQ(row(2)->PPPPStatusLable->text(), localized("PPPPStatusInvalidID"));

  // The on-line camera opens the live view through the window switch; it hands back on close.
  ui.selectRow(screen->cameraList.get(), {1, 0});
  auto* live = dynamic_cast<PlayViewController*>(ui.window().content());
  ASSERT_NE(live, nullptr);
  EXPECT_EQ(live->strCameraDID(), kOnline);
  EXPECT_EQ(live->strCameraName(), "Door");
  ASSERT_TRUE(ui.tapImage("exitbutton.png"));
  EXPECT_EQ(ui.window().content(), delegate->navigationController.get());
}

TEST_F(CameraListTest, AddressCamerasGetSnapshotsAndAnswerTheAccessoryButton) {
  orvella::HttpCameraConfig config;
  config.pwd = kPwd;
  orvella::SimHttpCamera camera(config);
  ASSERT_TRUE(camera.ok());
  const std::string port = std::to_string(camera.port());
  makeStores(false);
  ASSERT_TRUE(stores->cameras.AddIpCamera("Garage", "127.0.0.1", port, "admin", kPwd));
  client = std::make_unique<NetWorkUtiles>();
  screen = std::make_shared<CameraViewController>();
  screen->setNetWorkUtile(client.get());
  screen->setIsP2P(false);
  screen->setCameraListMgt(&stores->cameras);
  nav = std::make_shared<orvella::NavigationController>(screen);
  nav->setNavigationBarHidden(true);
  ui.show(nav);
  auto waitFor = [&](const std::function<bool()>& pred) {
    return orvella::test::runUntil(ui, pred, 10);
  };
  // Load: every camera is asked for its snapshot, which becomes the row's thumbnail.
  ASSERT_TRUE(waitFor([&] { return stores->cameras.GetIpCameraAtIndex(0)->img != nullptr; }));
  EXPECT_EQ(stores->cameras.GetIpCameraAtIndex(0)->img->width(), 160);
  EXPECT_TRUE(std::filesystem::exists(orvella::cameraFilePath("127.0.0.1", "snapshot.jpg")));
  ui.pump();
  EXPECT_EQ(row(0)->imageCamera->image(), stores->cameras.GetIpCameraAtIndex(0)->img);

  ASSERT_TRUE(stores->cameras.AddIpCamera("Closed", "127.0.0.2", "9", "admin", kPwd));
  ASSERT_TRUE(stores->cameras.AddIpCamera("Wrong", "localhost", port, "admin", "not-it"));
  screen->cameraList->reloadData();

  // The accessory: an unreachable camera, then a refused account.
  ui.tapAccessory(screen->cameraList.get(), {1, 1});
  EXPECT_TRUE(logged("accessoryButton...ParamType:3"));
  ASSERT_TRUE(waitFor([&] { return !toasts().empty(); }));
  EXPECT_EQ(toasts(), std::vector<std::string>{localized("ddnscameraisofflineornolan")});
  ui.advance(3);
  ui.tapAccessory(screen->cameraList.get(), {1, 2});
  ASSERT_TRUE(waitFor([&] { return !toasts().empty(); }));
  EXPECT_EQ(toasts(), std::vector<std::string>{localized("PPPPStatusInvalidUserPwd")});

  // The administrator's account opens the camera's settings, which work over HTTP.
  ui.tapAccessory(screen->cameraList.get(), {1, 0});
  ASSERT_TRUE(
      waitFor([&] { return dynamic_cast<SettingViewController*>(nav->topViewController()); }));
  auto* menu = static_cast<SettingViewController*>(nav->topViewController());
  EXPECT_FALSE(menu->isP2P());
  EXPECT_EQ(menu->titleLabel()->text(), "Garage");
  ui.advance(1);
  ui.selectRow(menu->mTableView.get(), {0, 2});
  ASSERT_TRUE(waitFor([&] {
    return ui.findLabel(localized("datetimeZone23")) != nullptr;  // the camera's UTC+8
  }));
}

}  // namespace

namespace {

// The whole application without a P2P service: the window, the tabs and the list as a user has
// them.
class CameraListAppTest : public CameraListTest {
 protected:
  void launchApp() {
    AppServices services;
    services.initialize = [](const char*) { return 0; };
    services.deInitialize = [] { return 0; };
    services.networkDetect = [](PPPP_NetInfo*, unsigned short) { return 0; };
    delegate = std::make_unique<OrvellaAppDelegate>(services);
    ASSERT_TRUE(ui.launch(*delegate));
    ASSERT_TRUE(orvella::test::runUntil(
        ui, [&] { return ui.window().content() == delegate->navigationController.get(); }, 10));
    screen = delegate->cameraViewController;
  }
  void TearDown() override {
    screen.reset();
    delegate.reset();
    CameraListTest::TearDown();
  }
  // Opens the menu with the bar's left button and touches the entry with that title.
  void chooseFromMenu(const std::string& title) {
    tapBar(false);
    ui.advance(0.5);
    ASSERT_TRUE(screen->isMenuShown());
    // The mode switch replaces the list: only the application holds it meanwhile.
    screen.reset();
    EXPECT_TRUE(ui.tapTitle(title));
    ui.advance(0.5);
    screen = delegate->cameraViewController;
  }
  std::vector<std::string> menuTitles() {
    std::vector<std::string> titles;
    for (const auto& button : screen->setDialog->btnArr())
      titles.push_back(button->title(orvella::ControlState::Normal));
    return titles;
  }
};

TEST_F(CameraListAppTest, MenuSwitchesToTheCamerasReachedByAddressAndBack) {
  {
    CameraListMgt seed;
    seed.selectP2PAll(true);
    ASSERT_TRUE(seed.AddCamera("Door", didOf(0), "admin", kPwd, nullptr));
    seed.selectP2PAll(false);
    ASSERT_TRUE(seed.AddIpCamera("Garage", "127.0.0.9", "9", "admin", kPwd));
  }
  launchApp();
  EXPECT_EQ(menuTitles(),
            (std::vector<std::string>{localized("fourviews"), localized("addresscameras")}));
  // The four-pane entry stays where it was.
  chooseFromMenu(localized("fourviews"));
  EXPECT_FALSE(screen->isMenuShown());
  EXPECT_TRUE(screen->isP2P());
  auto* more = dynamic_cast<MoreViewController*>(ui.presented());
  ASSERT_NE(more, nullptr);
  ui.tap(more->btnExit.get());

  chooseFromMenu(localized("addresscameras"));
  EXPECT_FALSE(screen->isP2P());
  EXPECT_EQ(ui.topController(), screen.get());
  ASSERT_NE(row(0), nullptr);
  EXPECT_EQ(row(0)->NameLable->text(), "Garage");
  EXPECT_EQ(row(0)->PPPPStatusLable->text(), "DDNS");
  EXPECT_EQ(menuTitles(), std::vector<std::string>{"P2P"});

  chooseFromMenu("P2P");
  EXPECT_TRUE(screen->isP2P());
  ASSERT_NE(row(0), nullptr);
  EXPECT_EQ(row(0)->NameLable->text(), "Door");
}

TEST_F(CameraListAppTest, LastRowScrollsFullyAboveTheAddBar) {
  makeStores();
  addCameras(4);
  stores.reset();
  for (double version : {6.1, 7.0}) {
    SCOPED_TRACE(version);
    orvella::Application::shared().setSystemVersion(version);
    launchApp();
    orvella::TableView* table = screen->cameraList.get();
    // The whole add row shows below the title bar.
    EXPECT_GE(table->convertToWindow({0, table->rectForRow({0, 0}).y()}).y,
              screen->navigationBar->convertToWindow({0, 44}).y);
    // A finger drags the list up as far as it goes: the last row ends above the add bar.
    ui.dragScroll(table, {0, -200});
    const orvella::Rect last = table->rectForRow({1, 3});
    const orvella::Point bottom = table->convertToWindow({last.x(), last.maxY()});
    const orvella::Point bar = screen->btnAddCamera->convertToWindow({0, 0});
    EXPECT_LE(bottom.y, bar.y);
    const orvella::View* root = table->superview();
    EXPECT_LE(root->convertToWindow({0, table->frame().maxY()}).y, bar.y);
    screen.reset();
    delegate.reset();
  }
}

TEST_F(CameraListAppTest, FourCamerasShowWholeAboveTheAddBarOnEveryScreen) {
  makeStores();
  addCameras(4);
  stores.reset();
  for (auto kind : {orvella::DeviceKind::Phone, orvella::DeviceKind::Tablet}) {
    for (double version : {6.1, 7.0}) {
      SCOPED_TRACE(std::string(kind == orvella::DeviceKind::Phone ? "phone " : "tablet ") +
                   std::to_string(version));
      orvella::Application::shared().setDeviceKind(kind);
      orvella::Application::shared().setSystemVersion(version);
      launchApp();
      orvella::TableView* table = screen->cameraList.get();
      const orvella::Rect last = table->rectForRow({1, 3});
      EXPECT_LE(last.maxY(), table->bounds().maxY()) << "the last row shows without a drag";
      const orvella::Point bottom = table->convertToWindow({last.x(), last.maxY()});
      EXPECT_LE(bottom.y, screen->btnAddCamera->convertToWindow({0, 0}).y);
      screen.reset();
      delegate.reset();
    }
  }
}

// Rows dragged up out of the list are cut at its edge: the bar above looks as it did and its
// items answer touches where they are.
TEST_F(CameraListAppTest, ADraggedListLeavesItsBarAsItWas) {
  makeStores();
  addCameras(9);
  stores.reset();
  launchApp();
  orvella::NavigationBar* bar = screen->navigationBar.get();
  const orvella::Rect barRect = bar->convertRect(bar->bounds(), nullptr);
  auto barPixels = [&] {
    ui.pump();
    orvella::ImagePtr image = orvella::Renderer::renderWindow(ui.window());
    std::vector<uint8_t> pixels;
    for (int y = static_cast<int>(barRect.y()); y < static_cast<int>(barRect.maxY()); ++y) {
      const auto* row = &image->rgba()[static_cast<size_t>(y) * image->width() * 4];
      pixels.insert(pixels.end(), row, row + image->width() * 4);
    }
    return pixels;
  };
  const std::vector<uint8_t> before = barPixels();
  orvella::TableView* table = screen->cameraList.get();
  ui.dragScroll(table, {0, -300});
  ASSERT_GT(table->contentOffset().y, 200);
  EXPECT_TRUE(barPixels() == before) << "rows drawn over the bar";
  tapBar(true);
  EXPECT_TRUE(screen->isEditMode()) << "Edit";
  tapBar(true);
  tapBar(false);
  ui.advance(0.5);
  EXPECT_TRUE(screen->isMenuShown()) << "the menu button";
}

TEST_F(CameraListAppTest, AddressModeTapOpensTheLiveViewWhateverTheState) {
  orvella::HttpCameraConfig config;
  config.pwd = kPwd;
  orvella::SimHttpCamera camera(config);
  ASSERT_TRUE(camera.ok());
  {
    CameraListMgt seed;
    seed.selectP2PAll(false);
    ASSERT_TRUE(
        seed.AddIpCamera("Garage", "127.0.0.1", std::to_string(camera.port()), "admin", kPwd));
  }
  launchApp();
  chooseFromMenu(localized("addresscameras"));
  ASSERT_FALSE(screen->isP2P());
  ASSERT_NE(row(0), nullptr);
  EXPECT_EQ(row(0)->PPPPStatusLable->text(), "DDNS");
  // The camera's thumbnail comes over HTTP; whatever comes, a tap opens the live view.
  ASSERT_TRUE(orvella::test::runUntil(
      ui, [&] { return delegate->m_pCameraListMgt->GetIpCameraAtIndex(0)->img != nullptr; }, 10));
  ui.selectRow(screen->cameraList.get(), {1, 0});
  auto* live = dynamic_cast<PlayViewController*>(ui.window().content());
  ASSERT_NE(live, nullptr);
  EXPECT_EQ(live->strCameraName(), "Garage");
  EXPECT_EQ(live->strCameraDID(), "");
}

}  // namespace
