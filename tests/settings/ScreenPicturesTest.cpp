// What every settings screen shares, seen on its real screens: the return to the camera list when
// the camera drops, an answer never reaching a screen half gone, and pictures of each screen on a
// phone and a tablet.
#include <gtest/gtest.h>

#include <any>
#include <atomic>
#include <chrono>
#include <thread>

#include "platform/foundation/NotificationCenter.h"
#include "settings/DateTimeController.h"
#include "settings/DeviceSettingScreen.h"
#include "settings/SDCardScheduleViewController.h"
#include "settings/WifiSettingViewController.h"
#include "settings/oDropController.h"
#include "settings/oSwitchCell.h"
#include "tests/settings/CameraSettingsFixture.h"

namespace orvella::test {
namespace {

// Runs the real settings screens against simulated cameras for behaviour they have in common. One
// test posts status changes to each screen in turn, and one drops a screen while the session's
// thread is still inside its answer handler. The last walks through the menu on both device kinds,
// waits for each screen's data and saves pictures. The walks depend on the menu being on top
// before the next row is opened, so each round ends by restoring it.
class ScreenCommonTest : public CameraSettingsTest {};

TEST_P(ScreenCommonTest, EveryScreenReturnsToTheListWhenItsCameraDrops) {
  startCameras();
  for (int row = 0; row < SettingViewController::kRestartRow; ++row) {
    SCOPED_TRACE(row);
    // The toast check below compares the complete list with a single entry, so a toast left from
    // the previous row would fail it.
    ui.advance(3);  // the last toast fades away
    auto* screen = openRow<DeviceSettingScreen>(row);
    ASSERT_NE(screen, nullptr);
    // Another camera's ID must leave the screen in place. The text is wrapped in a std::string
    // because std::any keeps the exact type, and a bare literal would be held as a const char*.
    NotificationCenter::shared().post("statuschange", std::any(std::string("ORVL-000002-CAMSM")));
    ui.pump();
    EXPECT_EQ(nav->topViewController(), screen);
    // The ID is in lower case here, and the screen must still take it as its own camera's.
    NotificationCenter::shared().post("statuschange", std::any(std::string("orvl-000001-camsm")));
    ui.advance(1);
    EXPECT_TRUE(atRoot());
    EXPECT_EQ(toasts(ui), std::vector<std::string>{localized("PPPPStatusDisconnected")});
    // The drop went back past the menu to the root, so the menu is pushed again for the next row.
    nav->pushViewController(menu, false);
    ui.pump();
  }
}

INSTANTIATE_TEST_SUITE_P(Roads, ScreenCommonTest, ::testing::Values(Road::P2P, Road::HTTP),
                         roadName);

// A clock screen whose answer stays in its hands a while, and which says whether all of it still
// stood when it let the answer go.
class SlowClockScreen : public DateTimeController {
 public:
  // Lives outside the screen because the test reads it after the screen is gone. The flags are
  // atomic since the answer arrives on another thread.
  struct Watch {
    std::atomic<bool> answering{false};
    std::atomic<bool> stoodThroughout{false};
  };
  explicit SlowClockScreen(Watch& watch) : m_watch(watch) {}
  // A derived destructor runs before those of its bases, so the flag falls as soon as teardown
  // begins, while the base parts still exist.
  ~SlowClockScreen() override { m_standing = false; }
  void DateTimeProtocolResult(tag_STRU_DATETIME_PARAMS datetime) override {
    m_watch.answering = true;
    // Holds the answer long enough for the test to pop and release the screen in the meantime. The
    // flag is read only after this pause, so a teardown begun during it shows up as false.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    m_watch.stoodThroughout = m_standing.load();
    DateTimeController::DateTimeProtocolResult(datetime);
  }

 private:
  Watch& m_watch;
  std::atomic<bool> m_standing{true};
};

class ScreenLifetimeTest : public CameraSettingsTest {};

// The answer comes on the session's thread; the screen is dropped while it is being handed over.
TEST_P(ScreenLifetimeTest, AScreenDroppedWhileAnAnswerReachesItStandsUntilTheAnswerIsDone) {
  startCameras();
  showMenu();
  SlowClockScreen::Watch watch;
  auto screen = makeDeviceSettingScreen<SlowClockScreen>(watch);
  // The screen is made by hand instead of through a menu row, so manager, camera ID and road are
  // set here, before the push brings it up.
  screen->setM_pChannelMgt(manager.get());
  screen->setM_strDID(kDid);
  screen->setIsP2P(true);
  nav->pushViewController(screen, false);
  ui.pump();
  // Dropping the screen any earlier could miss the answer altogether and test nothing.
  ASSERT_TRUE(waitFor([&] { return watch.answering.load(); }));
  nav->popViewController(false);
  // The pop and this reset give up the stack's hold and the test's own. The flag is then read
  // without waiting and starts as false, so the test passes only if letting go of the screen lasts
  // until the answer has been handled.
  screen.reset();
  EXPECT_TRUE(watch.stoodThroughout);
}

INSTANTIATE_TEST_SUITE_P(Roads, ScreenLifetimeTest, ::testing::Values(Road::P2P), roadName);

class PicturesTest : public CameraSettingsTest {};

TEST_P(PicturesTest, EachScreenOnAPhoneAndATablet) {
  const std::map<std::string, std::string> settings = {{"user1_name", "guest"},
                                                       {"user2_name", "oper"},
                                                       {"tz", "-28800"},
                                                       {"alarm_motion_armed", "1"},
                                                       {"alarm_presetsit", "3"},
                                                       {"ftp_svr", "ftp.example.org"},
                                                       {"ftp_user", "cam"},
                                                       {"mail_sender", "cam@example.org"},
                                                       {"mail_user", "mailer"},
                                                       {"mail_receiver1", "me@example.org"},
                                                       {"record_time_enable", "1"},
                                                       {"wifi_ssid", "orvella-lab"}};
  // Indexed by menu row, as is the list of loaded texts below. Both hold seven entries for rows 0
  // to 6, so a new row before the restart row needs an entry in each.
  const char* names[] = {"Wifi", "Users", "Clock", "Alarm", "Ftp", "Mail", "SdCard"};
  // What each screen shows once the camera's answer is in.
  const std::string loaded[] = {
      "", "guest", localized("datetimeZone23"), "3", "ftp.example.org", "cam@example.org", "24:00"};
  // Some screens show the awaited value in a label, others in an editable field, so both are
  // searched.
  auto shows = [&](const std::string& text) {
    return ui.findLabel(text) || ui.find<TextField>([&](TextField& f) { return f.text() == text; });
  };
  for (DeviceKind kind : {DeviceKind::Phone, DeviceKind::Tablet}) {
    // Set before any screen of this round is built, so that all of them are laid out for this
    // device.
    Application::shared().setDeviceKind(kind);
    startCameras(settings, {"lab-open", "lab-wep", "Caf\u00e9 Lab"});
    for (int row = 0; row < SettingViewController::kRestartRow; ++row) {
      SCOPED_TRACE(names[row]);
      auto* screen = openRow<DeviceSettingScreen>(row);
      ASSERT_NE(screen, nullptr);
      // An empty entry means there is no text to wait for: the Wi-Fi screen is awaited through its
      // scan instead.
      if (!loaded[row].empty()) ASSERT_TRUE(waitFor([&] { return shows(loaded[row]); }));
      if (auto* wifi = dynamic_cast<WifiSettingViewController*>(screen)) {
        ASSERT_TRUE(waitFor([&] { return wifi->finished(); }));
        ui.pump();
        savePicture(std::string("Settings") + names[row]);
        // Section 1 lists the scanned networks, and its second row is the protected one, which
        // leads to the password screen.
        ui.selectRow(wifi->tableView.get(), {1, 1});
        ui.advance(1);
        savePicture("SettingsWifiPassword");
        ui.tapBack(
            dynamic_cast<DeviceSettingScreen*>(nav->topViewController())->navigationBar.get());
        ui.advance(1);
      } else {
        ui.advance(1);
        savePicture(std::string("Settings") + names[row]);
      }
      if (row == 2) {  // the time-zone list
        ui.selectRow(screen->tableView.get(), {0, 1});
        ui.advance(1);
        savePicture("SettingsDropList");
        auto* picker = dynamic_cast<oDropController*>(nav->topViewController());
        ASSERT_NE(picker, nullptr);
        ui.tapBack(picker->navigationBar.get());
        ui.advance(1);
      }
      if (row == 6) {  // the question before formatting
        // Nine rows appear only with scheduled recording on, as set above. The two hour rows then
        // push the format switch down to row 7.
        ASSERT_TRUE(waitFor([&] { return screen->tableView->numberOfRows(0) == 9; }));
        auto* format = cellAt<oSwitchCell>(screen->tableView.get(), {0, 7});
        ASSERT_NE(format, nullptr);
        ui.setSwitch(format->keySwitch.get(), true);
        savePicture("SettingsSdCardFormat");
        // Button 0 declines, so the card is not formatted and the screen stays open for the back
        // tap below.
        ui.tapAlertButton(0);
      }
      ui.tapBack(screen->navigationBar.get());
      ui.advance(1);
    }
    stopCameras();
  }
}

INSTANTIATE_TEST_SUITE_P(Roads, PicturesTest, ::testing::Values(Road::P2P), roadName);

}  // namespace
}  // namespace orvella::test
