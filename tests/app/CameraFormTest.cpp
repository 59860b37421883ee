// The camera add and edit form and the LAN search picker on the harness: the form's fields and
// checks, the list it reports to, a real QR code read through the scanner, and simulated cameras
// found by a real LAN search; pictures of both screens under <build>/screens/camform/.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "app/CameraEditViewController.h"
#include "app/CameraSearchViewController.h"
#include "app/CameraViewController.h"
#include "app/SearchListCell.h"
#include "app/adddevicecellCell.h"
#include "platform/foundation/StringTable.h"
#include "platform/render/Renderer.h"
#include "platform/scanner/ZXingWidgetController.h"
#include "platform/test/UiHarness.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Layout.h"
#include "platform/ui/NavigationController.h"
#include "sim/CamSim.h"
#include "store/CameraListMgt.h"
#include "ui-common/CameraInfoCell.h"
#include "ui-common/mytoast.h"

namespace {

using orvella::IndexPath;
using orvella::localized;

// TearDown searches the log for the leading part of this text, so a change here has to be made
// there too.
constexpr const char* kPwd = "Zq7-secret!";

// Camera 3 gets "ORVL-100003-FORMS". Tests write some of these IDs out in other letter case, so
// the pattern has to stay in step with them.
std::string didOf(int i) { return "ORVL-" + std::to_string(100000 + i) + "-FORMS"; }

// Everything the form hands over, one entry per Done that passed its checks.
struct FormResult {
  bool add;
  std::string name, did, user, pwd, oldDID, ip, oldIP, port;
  // Compares all fields, so that a test can check a whole hand-over, including the old ID and
  // address, in one expectation.
  bool operator==(const FormResult&) const = default;
};
struct ResultRecorder : EditCameraProtocol {
  std::vector<FormResult> results;
  bool EditR2ODoderaInfo(bool add, const std::string& name, const std::string& did,
                         const std::string& user, const std::string& pwd, const std::string& oldDID,
                         const std::string& ip, const std::string& oldIP,
                         const std::string& port) override {
    // Accepts whatever it is given. A refusal seen in a test with this recorder therefore comes
    // from the form's own checks and not from its receiver.
    results.push_back({add, name, did, user, pwd, oldDID, ip, oldIP, port});
    return true;
  }
};

std::string screensFolder() {
  // An unset and an empty variable both lead to "./screens/camform" under the working directory.
  const char* build = std::getenv("ORVELLA_BUILD_DIR");
  std::string folder = std::string(build && *build ? build : ".") + "/screens/camform";
  std::filesystem::create_directories(folder);
  return folder;
}

class CameraFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A writable array and not a pointer to a literal, because mkdtemp puts the final name in
    // place of the X characters.
    char folder[] = "/tmp/orvella-camform-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    home = folder;
    setenv("ORVELLA_HOME", folder, 1);
  }
  void TearDown() override {
    // The screens go before the store, since they were given a plain pointer to it by store.get()
    // and do not keep it alive.
    ui.window().setContent(nullptr);
    nav.reset();
    list.reset();
    store.reset();
    ZXingWidgetController::setFrameSource("");
    // Runs after each test of this fixture, so that none of its paths through the form may write
    // the password to the log.
    for (const std::string& line : ui.logLines())
      EXPECT_EQ(line.find("Zq7-secret"), std::string::npos) << line;
    std::filesystem::remove_all(home);
  }

  void makeStore(bool p2p, int cameras) {
    store = std::make_unique<CameraListMgt>();
    store->selectP2PAll(p2p);
    for (int i = 0; i < cameras; ++i) {
      if (p2p)
        ASSERT_TRUE(store->AddCamera("Cam " + std::to_string(i), didOf(i), "admin", kPwd, nullptr));
      else
        ASSERT_TRUE(store->AddIpCamera("Cam " + std::to_string(i), "10.0.0." + std::to_string(i),
                                       "80", "admin", kPwd));
    }
  }

  // The camera list (the form's real receiver) in a navigation stack on the window.
  void showList(bool p2p = true) {
    list = std::make_shared<CameraViewController>();
    list->setIsP2P(p2p);
    list->setCameraListMgt(store.get());
    nav = std::make_shared<orvella::NavigationController>(list);
    nav->setNavigationBarHidden(true);
    ui.show(nav);
  }

  // A form on its own, reporting to the recorder.
  std::shared_ptr<CameraEditViewController> showForm(bool p2p, bool add = true) {
    auto form = std::make_shared<CameraEditViewController>();
    form->setEditCameraDelegate(&recorder);
    form->setBAddCamera(add);
    form->setIsP2P(p2p);
    form->setCameraListMgt(store.get());
    return form;
  }
  void push(const std::shared_ptr<CameraEditViewController>& form) {
    // An empty controller lies below the form, so that the form has something to return to when it
    // closes.
    nav = std::make_shared<orvella::NavigationController>(
        std::make_shared<orvella::ViewController>());
    nav->setNavigationBarHidden(true);
    ui.show(nav);
    nav->pushViewController(form, true);
    // The push is animated; half a second of the harness's clock lets it finish before a test
    // looks for rows.
    ui.advance(0.5);
  }

  // Null when another screen is on top, which is how the tests tell that the form has closed.
  CameraEditViewController* form() const {
    return dynamic_cast<CameraEditViewController*>(ui.topController());
  }
  // Looks in section 0, where the text fields are. The form has to be on top, as form() is used
  // without a check.
  adddevicecellCell* fieldRow(int row) const {
    return dynamic_cast<adddevicecellCell*>(form()->tableView->cellForRow({0, row}));
  }
  orvella::TextField* field(int row) const { return fieldRow(row)->textField.get(); }
  void pressBar(orvella::NavigationBar* bar, bool right) {
    ui.tapBarItem(*bar, right);
    ui.advance(0.5);
  }
  void pressDone() { pressBar(form()->navigationBar.get(), true); }
  // Focuses the row's field and replaces its text, as a paste would.
  void replaceText(int row, const std::string& text) {
    // Typing an empty text focuses the field and adds nothing. ui.type appends to what is there,
    // so a default value is replaced through setText.
    ui.type(field(row), "");
    field(row)->setText(text);
  }
  // The toasts shown since the last call (they fade out within 2 s).
  std::vector<std::string> takeToasts() {
    std::vector<std::string> texts;
    // Collected before the clock moves. The 3 seconds afterwards outlast the fading, so the next
    // call does not see the same toasts again.
    for (auto& view : ui.window().subviews())
      if (auto* toast = dynamic_cast<mytoast*>(view.get())) texts.push_back(toast->text());
    ui.advance(3);
    return texts;
  }
  bool logged(const std::string& line) const { return ui.logged(line); }

  std::string home;
  // Declared before the store and the screens, so it is destroyed after them.
  orvella::UiHarness ui;
  std::unique_ptr<CameraListMgt> store;
  std::shared_ptr<CameraViewController> list;
  std::shared_ptr<orvella::NavigationController> nav;
  ResultRecorder recorder;
};

// Loads each layout by itself, without a store or a window, so an outlet missing from a layout
// shows up here by name and not as a null pointer in a later test.
TEST(CameraFormLayouts, EveryOutletIsBoundWithItsKind) {
  orvella::UiHarness ui;
  CameraEditViewController form;  // makes the form's cell class known to layouts
  CameraSearchViewController picker;
  CameraInfoCell::registerClass();
  // The form is passed as the owner, and the outlets are then checked on it. The cell layouts
  // below have no owner; their outlets are checked on the root view.
  orvella::LayoutResult own = orvella::loadLayout("CameraEditViewController", &form);
  ASSERT_TRUE(own.ok()) << own.error;
  EXPECT_TRUE(form.tableView && form.navigationBar);
  orvella::LayoutResult search = orvella::loadLayout("CameraSearchViewController", &picker);
  ASSERT_TRUE(search.ok()) << search.error;
  EXPECT_TRUE(picker.SearchListView && picker.navigationBar);

  orvella::LayoutResult row = orvella::loadLayout("adddevicecellCell", nullptr);
  ASSERT_TRUE(row.ok()) << row.error;
  // The cast gives null for a root of another class, so the ASSERT has to come before the outlets
  // are read.
  auto* rowCell = dynamic_cast<adddevicecellCell*>(row.root.get());
  ASSERT_NE(rowCell, nullptr);
  EXPECT_TRUE(rowCell->labelname && rowCell->imgView && rowCell->textField);
  orvella::LayoutResult info = orvella::loadLayout("CameraInfoCell", nullptr);
  ASSERT_TRUE(info.ok()) << info.error;
  auto* infoCell = dynamic_cast<CameraInfoCell*>(info.root.get());
  ASSERT_NE(infoCell, nullptr);
  EXPECT_TRUE(infoCell->keyLable && infoCell->textField);
  orvella::LayoutResult found = orvella::loadLayout("SearchListCell", nullptr);
  ASSERT_TRUE(found.ok()) << found.error;
  auto* foundCell = dynamic_cast<SearchListCell*>(found.root.get());
  ASSERT_NE(foundCell, nullptr);
  EXPECT_EQ(foundCell->reuseIdentifier(), "SearchListCell");
  EXPECT_TRUE(foundCell->nameLabel && foundCell->addrLabel && foundCell->didLabel);
}

// Goes the whole way from the list through the form and back: row 0 opens an empty form, a Done
// with a missing ID is refused, and the completed form ends up as the second camera in the store.
TEST_F(CameraFormTest, AddRowOpensTheFormWhoseDoneStoresTheCameraInTheList) {
  makeStore(true, 1);
  showList();
  ui.selectRow(list->cameraList.get(), {0, 0});
  ui.advance(0.5);
  ASSERT_NE(form(), nullptr);
  EXPECT_EQ(form()->title(), localized("AddCamera"));

  // P2P rows: captions, placeholders, defaults, icons; then the QR-code and search rows.
  orvella::TableView* table = form()->tableView.get();
  // The counts are asserted first, because the loop below reads four rows of section 0.
  ASSERT_EQ(table->numberOfSections(), 3);
  ASSERT_EQ(table->numberOfRows(0), 4);
  EXPECT_EQ(table->numberOfRows(1), 1);
  EXPECT_EQ(table->numberOfRows(2), 1);
  const struct {
    const char *caption, *placeholder, *value, *icon;
  } rows[] = {{"CameraName", "InputCameraName", "R2ODod", "addname.png"},
              {"CameraID", "InputCameraID", "", "adddevice.png"},
              {"User", "InputUserName", "admin", "adduser.png"},
              {"Pwd", "InputPassword", "", "addpassword.png"}};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    ASSERT_NE(fieldRow(i), nullptr);
    // The identifiers run from "CameraInfoCell00" to "CameraInfoCell03".
    EXPECT_EQ(fieldRow(i)->reuseIdentifier(), "CameraInfoCell0" + std::to_string(i));
    EXPECT_EQ(fieldRow(i)->labelname->text(), localized(rows[i].caption));
    EXPECT_EQ(field(i)->placeholder(), localized(rows[i].placeholder));
    EXPECT_EQ(field(i)->text(), rows[i].value);
    // The password row, number 3, is the one that hides its text.
    EXPECT_EQ(field(i)->isSecure(), i == 3);
    EXPECT_EQ(field(i)->tag(), i);
    EXPECT_EQ(fieldRow(i)->imgView->imageName(), rows[i].icon);
  }
  EXPECT_EQ(table->cellForRow({1, 0})->textLabel()->text(), localized("ScanQRCode"));
  EXPECT_EQ(table->cellForRow({2, 0})->textLabel()->text(), localized("LANSearch"));

  // Done with the defaults: the ID is missing and the form stays.
  pressDone();
  EXPECT_EQ(takeToasts(), std::vector<std::string>{localized("PleaseInputCameraID")});
  ASSERT_NE(form(), nullptr);

  // The ID and password rows start empty and can be typed into. The name row holds a default that
  // typing would extend, so it is replaced.
  ui.type(field(1), "ORVL-424242-NEWCM");
  ui.type(field(3), kPwd);
  replaceText(0, "Garage");
  pressDone();
  EXPECT_EQ(ui.topController(), list.get());
  ASSERT_EQ(store->GetCount(), 2);
  CameraEntryPtr added = store->GetCameraAtIndex(1);
  EXPECT_EQ(added->name, "Garage");
  EXPECT_EQ(added->did, "ORVL-424242-NEWCM");
  EXPECT_EQ(added->user, "admin");
  EXPECT_EQ(added->pwd, kPwd);
  // The line ends after "port: " because the P2P form has no port row and the value is empty.
  EXPECT_TRUE(logged("btnFinished name: Garage, did: ORVL-424242-NEWCM, user: admin, port: "));
}

TEST_F(CameraFormTest, DoneChecksTheValuesInOrder) {
  makeStore(false, 2);
  // makeStore overwrites the fixture's store, so the address store is moved aside before the P2P
  // store is made.
  std::unique_ptr<CameraListMgt> ipStore = std::move(store);
  makeStore(true, 2);
  struct Case {
    const char* what;
    bool p2p;
    std::string name, id, ip, port, user;
    const char* key;  // nullptr: accepted
  };
  const Case cases[] = {
      {"empty name", true, "", "ORVL-1-X", "", "", "admin", "PleaseInputCamreraName"},
      {"empty ID", true, "Cam", "", "", "", "admin", "PleaseInputCameraID"},
      {"empty address", false, "Cam", "", "", "80", "admin", "pleaseInputcameraIp"},
      {"empty port", false, "Cam", "", "10.1.1.1", "", "admin", "pleaseInputcameraPort"},
      {"empty user", true, "Cam", "ORVL-1-X", "", "", "", "PleaseInputUserName"},
      {"Chinese in the ID", true, "Cam", "ORVL-摄像机-X", "", "", "admin",
       "addcamera_idnotchinese"},
      {"no digit in the first 8", true, "Cam", "ABCDEFGH1", "", "", "admin", "PPPPStatusInvalidID"},
      {"short ID", true, "Cam", "ABC", "", "", "admin", nullptr},
      {"digits early", true, "Cam", "ABCD-123456-XYZ", "", "", "admin", nullptr},
      {"ID of 63 characters", true, "Cam", "ORVL-123456-" + std::string(51, 'X'), "", "", "admin",
       nullptr},
      {"ID of 64 characters", true, "Cam", "ORVL-123456-" + std::string(52, 'X'), "", "", "admin",
       "PPPPStatusInvalidID"},
      {"listed ID, other case", true, "Cam", "orvl-100001-forms", "", "", "admin",
       "addcamera_prompt"},
      {"listed address", false, "Cam", "", "10.0.0.1", "81", "admin", "addcamera_prompt"},
      {"other address", false, "Cam", "", "10.0.0.9", "81", "admin", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The recorder is shared by all cases, so an earlier hand-over must not count for this one.
    recorder.results.clear();
    auto f = showForm(c.p2p);
    // showForm has set the P2P store; the address cases need the store that lists addresses, or
    // the duplicate would not be found.
    f->setCameraListMgt(c.p2p ? store.get() : ipStore.get());
    f->setStrCameraName(c.name);
    f->setStrCameraID(c.id);
    f->setStrCameraIp(c.ip);
    f->setStrCameraPort(c.port);
    f->setStrUser(c.user);  // the password stays empty, which is accepted
    push(f);
    pressDone();
    // A refused case must show its one toast, keep the form open and hand nothing over. An
    // accepted case must show none, close the form and hand over exactly one result.
    if (c.key) {
      EXPECT_EQ(takeToasts(), std::vector<std::string>{localized(c.key)});
      EXPECT_EQ(form(), f.get()) << "the form stays open";
      EXPECT_TRUE(recorder.results.empty());
    } else {
      EXPECT_TRUE(takeToasts().empty());
      EXPECT_NE(form(), f.get()) << "the form closed";
      // The password and the old ID and address are expected empty, as this form adds a camera and
      // was given none of them.
      EXPECT_EQ(recorder.results,
                (std::vector<FormResult>{{true, c.name, c.id, c.user, "", "", c.ip, "", c.port}}));
    }
  }
  // Comes from the case "ABCDEFGH1" and shows that the first eight characters were looked at.
  EXPECT_TRUE(logged("didPrefix=ABCDEFGH"));
}

// Twenty cameras fill the list to its limit, so the same store serves the duplicate check while
// editing and the refusal of one more camera.
TEST_F(CameraFormTest, EditingKeepsItsOwnIdButRefusesAnotherCamerasAndTheListLimitsAdds) {
  makeStore(true, 20);
  showList();
  // The right bar item switches the list to editing, where row 3 opens camera 3. Outside editing,
  // row 0 opens the form for a new camera.
  pressBar(list->navigationBar.get(), true);
  ui.selectRow(list->cameraList.get(), {0, 3});
  ui.advance(0.5);
  ASSERT_NE(form(), nullptr);
  EXPECT_EQ(form()->title(), localized("EditCamera"));
  EXPECT_EQ(field(1)->text(), didOf(3));
  EXPECT_EQ(field(3)->text(), kPwd);

  // Another camera's ID in other letters: refused; the camera's own ID in other letters: stored.
  replaceText(1, "orvl-100004-forms");
  // The ID is that of camera 4 in small letters, so the comparison has to ignore case to refuse
  // it.
  pressDone();
  EXPECT_EQ(takeToasts(), std::vector<std::string>{localized("addcamera_prompt")});
  replaceText(1, "orvl-100003-FORMS");
  // Typing appends, which turns "Cam 3" into "Cam 3 renamed".
  ui.type(field(0), " renamed");
  pressDone();
  EXPECT_TRUE(takeToasts().empty());
  EXPECT_EQ(ui.topController(), list.get());
  EXPECT_EQ(store->GetCameraAtIndex(3)->name, "Cam 3 renamed");
  // The ID is stored in the spelling that was entered, not in the earlier one.
  EXPECT_EQ(store->GetCameraAtIndex(3)->did, "orvl-100003-FORMS");

  // A 21st camera: the form closes, the list refuses it.
  pressBar(list->navigationBar.get(), true);
  // The second press on the bar item ended editing, so row 0 is the row for adding again.
  ui.selectRow(list->cameraList.get(), {0, 0});
  ui.advance(0.5);
  ASSERT_NE(form(), nullptr);
  // With the default name and user, an ID is enough to pass the form's checks. The refusal that
  // follows is therefore the list's.
  ui.type(field(1), "ORVL-777777-MORE");
  pressDone();
  EXPECT_EQ(ui.topController(), list.get());
  EXPECT_EQ(takeToasts(), std::vector<std::string>{localized("cameraNumOut")});
  EXPECT_EQ(store->GetCount(), 20);
}

// The limit looks at the text before each new character. In the last case ten letters without
// Chinese are below 24, so one Chinese character still goes in and makes eleven; from then on the
// limit of 8 applies and "K" is refused. In the third case three Chinese characters and "ABCDE"
// make 8.
TEST_F(CameraFormTest, TypingStopsAtPosition24AndAChineseNameAt8) {
  makeStore(true, 0);
  push(showForm(true));
  struct Case {
    int row;
    std::string start, typed, result;
  };
  const Case cases[] = {
      {1, "", std::string(30, 'A'), std::string(24, 'A')},
      {0, "", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", "ABCDEFGHIJKLMNOPQRSTUVWX"},
      {0, "", "摄像机ABCDEFGHIJ", "摄像机ABCDE"},
      {0, "ABCDEFGHIJ", "摄KLM", "ABCDEFGHIJ摄"},  // no Chinese yet at 10, then refused
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // Sets the starting text directly, so it also replaces what the case before left in the field.
    field(c.row)->setText(c.start);
    ui.type(field(c.row), c.typed);
    EXPECT_EQ(field(c.row)->text(), c.result);
  }
  ui.pressReturn();
  // After Return the form's own value matches the field. The last case used row 0, so its result
  // is the one expected here.
  EXPECT_EQ(form()->cameraName(), "ABCDEFGHIJ摄");
}

TEST_F(CameraFormTest, KeyboardShortensTheTableAndGivesTheHeightBack) {
  makeStore(true, 0);
  push(showForm(true));
  // Measured before a field has focus, as the value to which the table has to return.
  const double height = form()->tableView->frame().height();
  ui.type(field(2), "x");
  // The keyboard's frame is in window coordinates and the table's is not. Taking away the window
  // position of the form's view makes the two comparable.
  const double keyboardTop =
      orvella::Keyboard::shared().frame().y() - form()->view()->convertToWindow({0, 0}).y;
  EXPECT_EQ(form()->tableView->frame().maxY(), keyboardTop);
  ui.type(field(3), "y");  // moving to another field keeps the table as it is
  EXPECT_EQ(form()->tableView->frame().maxY(), keyboardTop);
  ui.pressReturn();
  // Lets the keyboard leave before the height is compared.
  ui.advance(0.5);
  EXPECT_EQ(form()->tableView->frame().height(), height);
}

TEST_F(CameraFormTest, QrCodeTextFillsTheIdRowInBothModes) {
  const std::string png = home + "/qr.png";
  const std::string command = "qrencode -o " + png + " ORVL-135790-QRCOD";
  // Needs the qrencode command line tool; without it the command fails and the test stops here.
  ASSERT_EQ(std::system(command.c_str()), 0);
  ZXingWidgetController::setFrameSource(png);

  for (bool p2p : {true, false}) {
    SCOPED_TRACE(p2p);
    makeStore(p2p, 0);
    auto f = showForm(p2p);
    push(f);
    // First without a camera: a toast explains it and no scanner opens. The same row is then
    // selected again with a camera available.
    orvella::Application::shared().setFrontCameraAvailable(false);
    ui.selectRow(f->tableView.get(), {1, 0});
    EXPECT_EQ(takeToasts(), std::vector<std::string>{localized("editcameraunableuse")});
    EXPECT_EQ(ui.presented(), nullptr);

    orvella::Application::shared().setFrontCameraAvailable(true);
    // The scanner reads the code as soon as it is up and closes.
    ui.selectRow(f->tableView.get(), {1, 0});
    // A tenth of a second is enough here because the picture with the code is already there as the
    // scanner's source.
    ui.advance(0.1);
    EXPECT_EQ(ui.presented(), nullptr);
    EXPECT_EQ(f->cameraID(), "ORVL-135790-QRCOD");
    EXPECT_EQ(field(1)->text(), "ORVL-135790-QRCOD");  // the address row in address mode
  }
  EXPECT_TRUE(logged("didScanResult"));
}

TEST_F(CameraFormTest, ScannerWithoutACodeWaitsUntilCancelled) {
  makeStore(true, 0);
  const std::string png = home + "/blank.png";
  // A white picture of 64 by 64 pixels with 4 bytes each, 16384 bytes in all, which holds no code
  // to find.
  ASSERT_TRUE(orvella::Renderer::writePNG(
      orvella::Image(64, 64, std::vector<uint8_t>(64 * 64 * 4, 0xff)), png));
  ZXingWidgetController::setFrameSource(png);
  orvella::Application::shared().setFrontCameraAvailable(true);
  auto f = showForm(true);
  // Set beforehand, so that the last check can tell a cancelled scan from one that emptied or
  // replaced the ID.
  f->setStrCameraID("ORVL-1-KEEP");
  push(f);
  ui.selectRow(f->tableView.get(), {1, 0});
  auto* scanner = dynamic_cast<ZXingWidgetController*>(ui.presented());
  ASSERT_NE(scanner, nullptr);
  EXPECT_EQ(scanner->overlayLabel()->text(), localized("ScanDisplayMessage"));
  EXPECT_EQ(scanner->cancelButton()->title(orvella::ControlState::Normal), localized("Cancel"));
  // Gives the scanner time in which it could wrongly close by itself.
  ui.advance(3);
  EXPECT_EQ(ui.presented(), scanner);
  ui.tap(scanner->cancelButton());
  ui.advance(0.5);
  EXPECT_EQ(ui.presented(), nullptr);
  EXPECT_EQ(f->cameraID(), "ORVL-1-KEEP");
}

// Runs the main loop on real time, without moving the virtual clock, until pred holds.
bool waitReal(orvella::UiHarness& ui, const std::function<bool()>& pred, double seconds) {
  // Answers of the simulated cameras arrive over real sockets and take real time, while the search
  // window runs on the harness's clock. Waiting here lets answers in without ending the window.
  // The condition is tested before the deadline, so one that already holds returns at once.
  const auto t0 = std::chrono::steady_clock::now();
  while (!pred()) {
    if (std::chrono::steady_clock::now() - t0 > std::chrono::duration<double>(seconds))
      return false;
    ui.pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

orvella::SearchCameraConfig searchCamera(const char* did, const char* name, uint16_t port,
                                         uint8_t mac) {
  orvella::SearchCameraConfig c;
  c.did = did;
  c.name = name;
  c.port = port;
  // The last byte tells the cameras apart: a mac of 3 is the "001a2b3c4d03" that the LAN search
  // test passes in by hand.
  c.mac = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, mac};
  return c;
}

// Of four simulated cameras two may be listed: one for port 81, shared by "Garden" and "Twin", and
// one for port 82. Whichever of the first two answers earlier takes the place, so the test never
// names the winner.
TEST_F(CameraFormTest, LanSearchListsSimulatedCamerasAndPicksOneIntoTheForm) {
  orvella::SimConfig config;
  config.searchCameras = {
      searchCamera("ORVL-200001-LANAA", "Garden", 81, 1),
      searchCamera("ORVL-200002-LANBB", "", 82, 2),      // no name
      searchCamera("ORVL-200003-LANCC", "Twin", 81, 3),  // same address and port as the first
      searchCamera("", "No ID", 83, 4),                  // never listed
  };
  orvella::CamSim sim(config);
  ASSERT_TRUE(sim.ok());
  makeStore(true, 0);
  showList();
  ui.selectRow(list->cameraList.get(), {0, 0});
  ui.advance(0.5);
  CameraEditViewController* f = form();
  ASSERT_NE(f, nullptr);

  ui.selectRow(f->tableView.get(), {2, 0});
  ui.advance(0.5);
  auto* picker = dynamic_cast<CameraSearchViewController*>(ui.topController());
  ASSERT_NE(picker, nullptr);
  EXPECT_TRUE(picker->isSearching());
  // Read anew on each call, because the bar item changes from the activity indicator to the
  // refresh button when the search ends.
  auto barRight = [&] { return picker->navigationBar->topItem()->rightItem()->customView().get(); };
  EXPECT_NE(dynamic_cast<orvella::ActivityIndicator*>(barRight()), nullptr);

  // Answers arrive during the window, but the table shows them only when it ends. (The log is
  // read once the searcher's threads have ended.)
  ASSERT_TRUE(waitReal(
      ui, [&] { return picker->foundCount() >= 2; }, 5));
  // However late the twin's and the ID-less camera's own answers come, theirs are refused too.
  picker->SearchCameraResult("001a2b3c4d03", "Twin", "127.0.0.1", "81", "ORVL-200003-LANCC");
  picker->SearchCameraResult("001a2b3c4d04", "No ID", "127.0.0.1", "83", "");
  // Two cameras are found by now, yet the table must still be empty.
  EXPECT_EQ(picker->SearchListView->numberOfRows(0), 0);
  // Moves the harness's clock over the whole window, which ends the search without a real wait.
  ui.advance(CameraSearchViewController::kSearchWindow);
  EXPECT_TRUE(logged("handleTimer"));
  EXPECT_FALSE(picker->isSearching());
  EXPECT_TRUE(logged("SearchCameraResult added: 0"));
  auto* refresh = dynamic_cast<orvella::Button*>(barRight());
  ASSERT_NE(refresh, nullptr);
  ASSERT_EQ(picker->SearchListView->numberOfRows(0), 2);
  // Keyed by ID, since the order of the rows depends on which answer came first.
  std::map<std::string, std::string> names;
  for (int i = 0; i < 2; ++i) {
    auto* cell = dynamic_cast<SearchListCell*>(picker->SearchListView->cellForRow({0, i}));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->addrLabel->text(), "127.0.0.1");
    names[cell->didLabel->text()] = cell->nameLabel->text();
  }
  // Counted before it is read, as the index operator of a map would add a missing entry.
  EXPECT_EQ(names.count("ORVL-200002-LANBB"), 1u);
  // The camera answered without a name and is shown with the default one.
  EXPECT_EQ(names["ORVL-200002-LANBB"], "R2ODod");
  EXPECT_EQ(picker->SearchListView->rectForRow({0, 0}).height(), 65);
  // The picture is written for people to look at; the test does not compare it.
  orvella::Renderer::writePNG(*orvella::Renderer::renderWindow(ui.window()),
                              screensFolder() + "/search-picker.png");

  // Refresh empties the table at once and fills it at the end of the new window.
  ui.tap(refresh);
  EXPECT_EQ(picker->SearchListView->numberOfRows(0), 0);
  EXPECT_TRUE(picker->isSearching());
  ASSERT_TRUE(waitReal(
      ui, [&] { return picker->foundCount() >= 2; }, 5));
  ui.advance(CameraSearchViewController::kSearchWindow);
  ASSERT_EQ(picker->SearchListView->numberOfRows(0), 2);

  // Picking a row hands it to the form and closes the picker.
  auto* first = dynamic_cast<SearchListCell*>(picker->SearchListView->cellForRow({0, 0}));
  // Copied as texts, because the cell belongs to the picker and that closes when the row is
  // selected.
  const std::string pickedDid = first->didLabel->text();
  const std::string pickedName = first->nameLabel->text();
  ui.selectRow(picker->SearchListView.get(), {0, 0});
  ui.advance(0.5);
  // The same form must be on top again, not a new one, so what was entered in it before is kept.
  ASSERT_EQ(form(), f);
  EXPECT_EQ(f->cameraID(), pickedDid);
  EXPECT_EQ(field(1)->text(), pickedDid);
  EXPECT_EQ(field(0)->text(), pickedName);
  // The address is taken over as well, although the P2P form has no row for it.
  EXPECT_EQ(f->cameraIp(), "127.0.0.1");
  orvella::Renderer::writePNG(*orvella::Renderer::renderWindow(ui.window()),
                              screensFolder() + "/camera-form.png");
  // Nothing has to be typed: the picker gave ID and name, the user has its default and an empty
  // password is accepted.
  pressDone();
  ASSERT_EQ(store->GetCount(), 1);
  EXPECT_EQ(store->GetCameraAtIndex(0)->did, pickedDid);
}

TEST_F(CameraFormTest, LeavingThePickerDuringTheWindowStopsTheSearch) {
  orvella::SimConfig config;
  config.searchCameras = {searchCamera("ORVL-200001-LANAA", "Garden", 81, 1)};
  orvella::CamSim sim(config);
  ASSERT_TRUE(sim.ok());
  makeStore(false, 0);
  // A system that draws the status bar over the content: the screens move down by 20 points.
  orvella::Application::shared().setSystemVersion(7.0);
  auto f = showForm(false);
  push(f);
  // The bar starts below the 20 points of the status bar, and the table at 64, which leaves 44
  // points for the bar.
  EXPECT_EQ(f->navigationBar->frame().y(), 20);
  EXPECT_EQ(f->tableView->frame().y(), 64);
  ui.selectRow(f->tableView.get(), {2, 0});
  ui.advance(0.5);
  // Held weakly, so that the test itself does not keep the picker alive and can see it being
  // destroyed.
  std::weak_ptr<orvella::ViewController> picker = nav->viewControllers().back();
  // The temporary owner from lock ends with this line. The pointer is good while the navigation
  // stack holds the picker and must not be used once the left bar item was pressed.
  auto* shown = dynamic_cast<CameraSearchViewController*>(picker.lock().get());
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->navigationBar->frame().y(), 20);
  EXPECT_EQ(shown->SearchListView->frame().y(), 64);
  // The table was moved down and must still end at the bottom edge of the view.
  EXPECT_EQ(shown->SearchListView->frame().maxY(), shown->view()->bounds().height());
  ASSERT_TRUE(waitReal(
      ui, [&] { return shown->foundCount() >= 1; }, 5));
  // Leaves after at least one camera was found, so there is a result that could wrongly reach the
  // form.
  pressBar(shown->navigationBar.get(), false);
  EXPECT_EQ(form(), f.get());
  EXPECT_TRUE(picker.expired()) << "the picker and its searcher are gone";
  // Moves past the point where the window would have ended. A timer that outlived the picker would
  // fire here and write its line to the log.
  ui.advance(CameraSearchViewController::kSearchWindow);
  EXPECT_FALSE(logged("handleTimer"));
  // No row was picked, so the camera that was found must not have filled in address or port.
  EXPECT_EQ(f->cameraIp(), "");
  EXPECT_EQ(f->cameraPort(), "");
}

}  // namespace
