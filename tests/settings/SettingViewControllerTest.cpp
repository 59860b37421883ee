// The settings menu on the harness: its rows and bar, the screens' common return to the root
// when their camera drops or the application leaves, the cell layouts, and the restart of a
// simulated camera through the whole application.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "app/CameraViewController.h"
#include "app/OrvellaAppDelegate.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/StringTable.h"
#include "platform/render/Renderer.h"
#include "platform/test/UiHarness.h"
#include "platform/ui/Layout.h"
#include "platform/ui/NavigationController.h"
#include "settings/AlarmController.h"
#include "settings/DateTimeController.h"
#include "settings/DateTimeTwoLabelCell.h"
#include "settings/FtpSettingViewController.h"
#include "settings/MailSettingViewController.h"
#include "settings/SDCardScheduleViewController.h"
#include "settings/SDCardTwoLabelCell.h"
#include "settings/SegmentCell.h"
#include "settings/SettingViewController.h"
#include "settings/UserPwdSetViewController.h"
#include "settings/WifiSettingViewController.h"
#include "settings/oDropListCell.h"
#include "settings/oLabelTextCell.h"
#include "settings/oLableCell.h"
#include "settings/oSwitchCell.h"
#include "settings/oTextCell.h"
#include "sim/CamSim.h"
#include "store/CameraListMgt.h"
#include "tests/app/RunUntil.h"
#include "tests/settings/SettingsTestSupport.h"
#include "ui-common/mytoast.h"

namespace {

using orvella::IndexPath;
using orvella::localized;
using orvella::NotificationCenter;
using orvella::test::toasts;

constexpr const char* kDid = "ORVL-000001-PNCH";
// The last test searches the log for the first ten characters of this password, without the "!",
// so a copy whose final character had been escaped would still be found.
constexpr const char* kPwd = "Zq7-secret!";

// A settings screen as the menu's rows will open: the common behaviour and nothing else.
struct ProbeScreen : SettingScreen {
  // The flag is what the status test relies on: with it, a probe lying on top of the menu reacts
  // to a statuschange notice.
  ProbeScreen() : SettingScreen("", /*observeStatusChange=*/true) {}
  void viewDidLoad() override {
    view()->addSubview(bar);
    buildFrame(bar.get(), nullptr, {.title = "probe", .backButton = false});
    // A second item gives the bar its own back control, which asks this screen first.
    bar->pushItem(std::make_shared<orvella::NavigationItem>("deeper"), false);
  }
  // Built together with the screen, as there is no layout to supply it, so the bar already exists
  // when viewDidLoad adds it to the view.
  std::shared_ptr<orvella::NavigationBar> bar = std::make_shared<orvella::NavigationBar>();
};

// Each test starts with a stack of two, a plain root controller and the menu above it. A screen
// that goes home is recognised by comparing the top of the stack with root. The menu is owned both
// here and by the stack, so a test that wants to see it released must give up this pointer first.
class SettingMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = std::make_shared<orvella::ViewController>();
    nav = std::make_shared<orvella::NavigationController>(root);
    nav->setNavigationBarHidden(true);
    ui.show(nav);
    menu = std::make_shared<SettingViewController>();
    // The ID, name and P2P flag go in before the push, because the first test reads the name from
    // the title and the flag from the log straight after SetUp.
    menu->setM_strDID(kDid);
    menu->setMName("Front door");
    menu->setIsP2P(true);
    nav->pushViewController(menu, false);
    ui.pump();
  }
  // Takes the navigation controller off the window before the fixture's own pointers to the
  // controllers are destroyed.
  void TearDown() override { ui.window().setContent(nullptr); }

  bool logged(const std::string& line) const { return ui.logged(line); }
  // The caller gets a shared pointer, so keeping the result keeps the probe alive. Tests that
  // check its release store it in a weak pointer or drop it, which leaves the stack as the owner.
  std::shared_ptr<ProbeScreen> pushProbe() {
    auto probe = std::make_shared<ProbeScreen>();
    probe->setM_strDID(kDid);
    nav->pushViewController(probe, false);
    ui.pump();
    return probe;
  }

  // Declared first and therefore destroyed last, so the controllers below are gone before the
  // harness is.
  orvella::UiHarness ui;
  std::shared_ptr<orvella::ViewController> root;
  std::shared_ptr<orvella::NavigationController> nav;
  std::shared_ptr<SettingViewController> menu;
};

// Walks the table row by row: checks the cell, opens the screen, compares its class and title, and
// goes back. The title on the screen must be the same localized text as the row that opened it.
TEST_F(SettingMenuTest, EightRowsUnderTheCameraNameAndTheRowsOpenTheirScreens) {
  EXPECT_TRUE(logged("isP2P:1"));
  EXPECT_EQ(menu->titleLabel()->text(), "Front door");
  EXPECT_EQ(menu->navigationBar->backgroundImage(), "top_bg_blue.png");
  orvella::TableView* table = menu->mTableView.get();
  ASSERT_EQ(table->numberOfSections(), 1);
  ASSERT_EQ(table->numberOfRows(0), 8);
  const char* keys[] = {"WifiSetting", "UserSetting", "ClockSetting",  "AlarmSetting",
                        "FTPSetting",  "MailSetting", "SdcardSetting", "setttingsrestart"};
  // Parallel to keys, but with seven entries for rows 0 to 6. A failed dynamic_cast gives null,
  // which becomes false, so each entry answers whether the screen is of the class its row
  // promises.
  const std::function<bool(orvella::ViewController*)> screens[] = {
      [](orvella::ViewController* c) { return dynamic_cast<WifiSettingViewController*>(c); },
      [](orvella::ViewController* c) { return dynamic_cast<UserPwdSetViewController*>(c); },
      [](orvella::ViewController* c) { return dynamic_cast<DateTimeController*>(c); },
      [](orvella::ViewController* c) { return dynamic_cast<AlarmController*>(c); },
      [](orvella::ViewController* c) { return dynamic_cast<FtpSettingViewController*>(c); },
      [](orvella::ViewController* c) { return dynamic_cast<MailSettingViewController*>(c); },
      [](orvella::ViewController* c) { return dynamic_cast<SDCardScheduleViewController*>(c); }};
  for (int row = 0; row < 8; ++row) {
    SCOPED_TRACE(row);
    table->scrollToRow({0, row}, false);
    orvella::TableViewCell* cell = table->cellForRow({0, row});
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->textLabel()->text(), localized(keys[row]));
    EXPECT_EQ(cell->reuseIdentifier(), "SettingCell");
    EXPECT_EQ(cell->accessoryType(), orvella::CellAccessory::DisclosureIndicator);
    // The restart row asks a question instead of opening a screen. Leaving here also keeps
    // screens[row] within its seven entries.
    if (row == 7) continue;
    ui.selectRow(table, {0, row});
    ui.advance(1);
    auto* screen = dynamic_cast<SettingScreen*>(nav->topViewController());
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screens[row](screen));
    EXPECT_EQ(screen->titleLabel()->text(), localized(keys[row]));
    EXPECT_TRUE(ui.tapBack(dynamic_cast<DeviceSettingScreen*>(screen)->navigationBar.get()));
    ui.advance(1);
    EXPECT_EQ(nav->topViewController(), menu.get());
    // Coming back must clear the selection, or the row would stay highlighted in the menu.
    EXPECT_FALSE(table->indexPathForSelectedRow().has_value());
  }
}

// Covers two ways back: the bar's own back control on the probe, and the custom button the menu
// puts in its left item.
TEST_F(SettingMenuTest, BackButtonAndBarPopOneLevel) {
  auto probe = pushProbe();
  // The bar's own back control: the screen pops itself and refuses the bar's pop.
  EXPECT_TRUE(ui.tapBack(probe->bar.get()));
  EXPECT_EQ(nav->topViewController(), menu.get());
  // Still the title item and "deeper". Had the bar carried out its own pop as well, only one item
  // would be left.
  EXPECT_EQ(probe->bar->items().size(), 2u);
  orvella::BarButtonItem* back = menu->navigationBar->topItem()->leftItem();
  ASSERT_NE(back, nullptr);
  auto* button = dynamic_cast<orvella::Button*>(back->customView().get());
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->title(orvella::ControlState::Normal), localized("Back"));
  ui.tapItem(back);
  EXPECT_EQ(nav->topViewController(), root.get());
}

// Posts the notice with different objects while a probe lies over the menu. Only an object that
// names this camera, in either letter case, may send the stack home.
TEST_F(SettingMenuTest, StatusChangeOfThisCameraReturnsToTheRoot) {
  struct Case {
    const char* name;
    // std::any keeps the exact type put into it, so the IDs are wrapped in std::string; a bare
    // literal would be stored as a const char*.
    std::any object;
    bool home;
  };
  // The order matters little, since the loop rebuilds the stack when needed. The empty object must
  // be tolerated and ignored, not taken as a match.
  const Case cases[] = {
      {"another camera", std::string("ORVL-000002-PNCH"), false},
      {"no object (four-pane view)", std::any{}, false},
      {"this camera", std::string(kDid), true},
      {"this camera in other letter case", std::string("orvl-000001-pnch"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui.advance(3);  // earlier toasts fade away
    // A case that went home leaves only the root. The third case does so, and the fourth therefore
    // finds a size of 1 and pushes the menu again, which the fixture's pointer has kept alive.
    if (nav->viewControllers().size() == 1) {
      nav->pushViewController(menu, false);
      ui.pump();
    }
    // Held weakly, so that expired() below can tell whether the stack and the notification centre
    // have let go of the screen.
    std::weak_ptr<ProbeScreen> probe = pushProbe();
    NotificationCenter::shared().post("statuschange", c.object);
    ui.pump();
    if (c.home) {
      EXPECT_EQ(nav->topViewController(), root.get());
      EXPECT_TRUE(probe.expired());
      // Exactly one toast is allowed, although two settings screens were on the stack when the
      // notice arrived.
      EXPECT_EQ(toasts(ui), std::vector<std::string>{localized("PPPPStatusDisconnected")});
    } else {
      EXPECT_EQ(nav->topViewController(), probe.lock().get());
      EXPECT_TRUE(toasts(ui).empty());
      // Removes the probe, so the next case starts with the menu on top again.
      nav->popViewController(false);
    }
  }
  // Off screen, a screen no longer listens.
  EXPECT_EQ(NotificationCenter::shared().observerCount("statuschange"), 0u);
}

// First cancels the restart question, which must change nothing. Then it raises the question
// again, lays a probe over the menu and sends the application to the background.
TEST_F(SettingMenuTest, GoingToTheBackgroundReturnsToTheRootAndCancelKeepsTheMenu) {
  ui.selectRow(menu->mTableView.get(), {0, SettingViewController::kRestartRow});
  orvella::AlertView* alert = ui.alert();
  ASSERT_NE(alert, nullptr);
  EXPECT_EQ(alert->title(), localized("restartdeciveprompt"));
  EXPECT_EQ(alert->message(), localized("restartdecivemessage"));
  EXPECT_EQ(alert->buttonTitles(),
            (std::vector<std::string>{localized("Cancel"), localized("OK")}));
  // Button numbers follow the titles checked above: 0 is Cancel and 1 is OK.
  ui.tapAlertButton(0);
  EXPECT_TRUE(logged("buttonIndex=0"));
  EXPECT_EQ(nav->topViewController(), menu.get());
  EXPECT_TRUE(toasts(ui).empty());

  // The alert up and a screen over the menu: the whole stack goes, the alert with it.
  ui.selectRow(menu->mTableView.get(), {0, SettingViewController::kRestartRow});
  pushProbe();
  std::weak_ptr<SettingViewController> gone = menu;
  // Gives up the fixture's share of the menu, so gone.expired() proves that neither the stack nor
  // the open alert still holds it.
  menu.reset();
  ui.enterBackground();
  EXPECT_EQ(nav->topViewController(), root.get());
  EXPECT_TRUE(gone.expired());
  EXPECT_EQ(ui.alert(), nullptr);
  // Returning to the foreground must not bring the old stack back.
  ui.enterForeground();
  EXPECT_EQ(nav->topViewController(), root.get());
}

// Loads each cell layout by name and checks that its root has the expected class and that its
// named parts were connected. A part renamed in the layout but not in the class would leave a null
// pointer and fail here.
TEST(SettingCells, EveryLayoutBindsItsParts) {
  orvella::UiHarness ui;
  SettingViewController menu;  // makes the cell classes known to layouts
  struct Case {
    const char* layout;
    // Returns false for a root of another class as well as for a missing part, as the cast result
    // is tested before the parts are read.
    std::function<bool(orvella::View*)> bound;
  };
  const Case cases[] = {
      {"oLableCell",
       [](orvella::View* v) {
         auto* c = dynamic_cast<oLableCell*>(v);
         return c && c->keyLable && c->DescriptionLable;
       }},
      {"oSwitchCell",
       [](orvella::View* v) {
         auto* c = dynamic_cast<oSwitchCell*>(v);
         return c && c->keyLable && c->keySwitch;
       }},
      {"oLabelTextCell",
       [](orvella::View* v) {
         auto* c = dynamic_cast<oLabelTextCell*>(v);
         return c && c->keyLable && c->textField;
       }},
      {"oTextCell",
       [](orvella::View* v) {
         auto* c = dynamic_cast<oTextCell*>(v);
         return c && c->keyLable && c->textField;
       }},
      {"SegmentCell",
       [](orvella::View* v) {
         auto* c = dynamic_cast<SegmentCell*>(v);
         return c && c->label && c->segment;
       }},
      {"SDCardTwoLabelCell",
       [](orvella::View* v) {
         auto* c = dynamic_cast<SDCardTwoLabelCell*>(v);
         return c && c->labelname && c->labelvalue;
       }},
      {"DateTimeTwoLabelCell",
       [](orvella::View* v) {
         auto* c = dynamic_cast<DateTimeTwoLabelCell*>(v);
         return c && c->labelname && c->labelvalue;
       }},
      {"oDropListCell",
       [](orvella::View* v) {
         auto* c = dynamic_cast<oDropListCell*>(v);
         return c && c->keyLable;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layout);
    // The cells are loaded without an owner, as their parts belong to the root view itself. The
    // menu's layout below is given &menu, because its parts land in that controller.
    orvella::LayoutResult cell = orvella::loadLayout(c.layout, nullptr);
    ASSERT_TRUE(cell.ok()) << cell.error;
    EXPECT_TRUE(c.bound(cell.root.get()));
  }
  orvella::LayoutResult own = orvella::loadLayout("SettingViewController", &menu);
  ASSERT_TRUE(own.ok()) << own.error;
  EXPECT_TRUE(menu.mTableView && menu.navigationBar);
}

// The whole application against a simulated camera: the list opens the menu of the on-line
// camera, and the restart reaches the camera once.
TEST(SettingRestart, OkSendsTheRebootOnceShowsTheToastAndReturnsToTheList) {
  // Created before the harness and the application, so ORVELLA_HOME already points to the empty
  // folder when they start, and the folder is removed after both are gone.
  orvella::test::TempHome home;
  ASSERT_TRUE(home.ok());
  orvella::UiHarness ui;
  {
    orvella::SimConfig config;
    config.servers.resize(3);
    orvella::DeviceConfig device;
    device.did = kDid;
    device.punch = true;
    config.devices.push_back(device);
    orvella::CameraConfig camera;
    // Must equal the device's ID. The simulator reports an error for a camera without a device,
    // and sim.ok() would then stop the test.
    camera.did = kDid;
    camera.pwd = kPwd;
    config.cameras.push_back(camera);
    orvella::CamSim sim(config);
    ASSERT_TRUE(sim.ok());
    {
      // This manager only stores the camera under the temporary home. Its block ends before the
      // application starts, so the two lists do not exist side by side.
      CameraListMgt seed;
      seed.selectP2PAll(true);
      ASSERT_TRUE(seed.AddCamera("Door", kDid, "admin", kPwd, nullptr));
    }
    auto waitFor = [&](const std::function<bool()>& pred, double seconds) {
      return orvella::test::runUntil(ui, pred, seconds);
    };
    // Held by a unique_ptr so that the application can be destroyed by hand at the end, while the
    // simulator is still running.
    auto delegate = std::make_unique<OrvellaAppDelegate>();
    ASSERT_TRUE(ui.launch(*delegate));
    orvella::NavigationController* nav = delegate->navigationController.get();
    // The list is not the window's content right after launch, so the test waits until the
    // navigation controller is shown before it uses the list.
    ASSERT_TRUE(waitFor([&] { return ui.window().content() == nav; }, 20));
    CameraViewController* list = delegate->cameraViewController.get();
    // Fetches the entry anew on each call, so every poll of the wait sees the current state.
    auto entry = [&] { return delegate->m_pCameraListMgt->GetCameraAtIndex(0); };
    // Both conditions must hold together. An authority that is not set yet counts as false, so the
    // wait goes on until it is set to true.
    ASSERT_TRUE(waitFor(
        [&] { return entry()->ppppstatus == 2 && entry()->authority.value_or(false); }, 20));

    ui.tapAccessory(list->cameraList.get(), {1, 0});
    // The navigation controller owns this screen. Confirming the restart takes it off the stack,
    // so the pointer must not be used after the OK tap.
    auto* menu = dynamic_cast<SettingViewController*>(nav->topViewController());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->titleLabel()->text(), "Door");
    ui.selectRow(menu->mTableView.get(), {0, SettingViewController::kRestartRow});
    ui.tapAlertButton(1);
    // Checked straight after the tap, without waiting for the camera: the toast and the return to
    // the list do not depend on its answer.
    EXPECT_EQ(toasts(ui), std::vector<std::string>{localized("devicerestarting")});
    EXPECT_EQ(nav->viewControllers().size(), 1u);

    orvella::SimCamera* simCamera = sim.camera(kDid);
    ASSERT_NE(simCamera, nullptr);
    auto reboots = [&] {
      // The requests are copied into a local first, so begin and end belong to the same container.
      auto requests = simCamera->requests();
      return std::count_if(requests.begin(), requests.end(), [](const std::string& r) {
        return r.find("reboot.cgi") != std::string::npos;
      });
    };
    ASSERT_TRUE(waitFor([&] { return reboots() > 0; }, 20));
    // The wait above ends at the first reboot request. The extra second gives a second one time to
    // arrive, so the count of 1 means something.
    ui.advance(1);
    EXPECT_EQ(reboots(), 1);
    for (const std::string& line : ui.logLines())
      EXPECT_EQ(line.find("Zq7-secret"), std::string::npos) << line;
    // The window lets go of the screens, then the application is destroyed, and only at the end of
    // the block does the simulator stop. In another order the application could still be talking
    // to a simulator that is gone.
    ui.window().setContent(nullptr);
    delegate.reset();
  }
}

}  // namespace
