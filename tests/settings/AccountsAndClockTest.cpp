// The accounts and clock screens against a simulated camera on either road.
#include <gtest/gtest.h>

#include <cstdlib>

#include "settings/DateTimeController.h"
#include "settings/DateTimeTwoLabelCell.h"
#include "settings/UserPwdSetViewController.h"
#include "settings/oDropController.h"
#include "settings/oSwitchCell.h"
#include "tests/settings/CameraSettingsFixture.h"
#include "ui-common/CameraInfoCell.h"

namespace orvella::test {
namespace {

// Opens the account and clock screens through the menu, as a user would, and judges them by what
// the simulated camera has stored afterwards as well as by what the rows show. The usual path is
// to start a camera with chosen settings, open a menu row, wait until the camera's answer has
// filled the rows, edit, tap Done and poll the camera. The wait has to come before the edits. The
// two fixtures add helpers that read one row, and their suites run once per road, while the clock
// text is checked without a camera.
class AccountsTest : public CameraSettingsTest {
 protected:
  // The field of an account row: sections administrator, operator, visitor; row 0 user, 1 password.
  TextField* field(UserPwdSetViewController* screen, int section, int row) {
    // cellAt scrolls the row into view first, so reading a field can move the table. The result is
    // null when the row holds another kind of cell.
    auto* cell = cellAt<CameraInfoCell>(screen->tableView.get(), {section, row});
    return cell ? cell->textField.get() : nullptr;
  }
};

TEST_P(AccountsTest, TheAccountsLoadChangeAndRestartTheCamera) {
  // The camera numbers the accounts in the reverse order of the sections: user1 is the visitor in
  // section 2, user2 the operator in section 1 and user3 the administrator in section 0.
  startCameras({{"user1_name", "guest"}, {"user2_name", "oper"}, {"user2_pwd", "op123"}});
  auto* screen = openRow<UserPwdSetViewController>(1);
  ASSERT_NE(screen, nullptr);
  ASSERT_TRUE(waitFor([&] { return field(screen, 1, 0)->text() == "oper"; }));
  EXPECT_EQ(field(screen, 0, 0)->text(), kUser);
  EXPECT_TRUE(field(screen, 0, 1)->isSecure());
  EXPECT_EQ(field(screen, 2, 0)->text(), "guest");
  EXPECT_EQ(screen->titleForHeader(*screen->tableView, 1), localized("userOperator"));

  // The camera's password holds symbols, which an administrator password may not.
  retype(field(screen, 0, 1), "Zq7secret");
  retype(field(screen, 1, 0), "night");
  retype(field(screen, 1, 1), "N1ght");
  retype(field(screen, 2, 1), "Gu3st");
  tapDone(screen->navigationBar.get());
  // Done leaves the menu as well as the screen, unlike the clock screen, which returns to the
  // menu.
  EXPECT_TRUE(atRoot());
  // The screen is already gone when the values arrive, so the camera is polled for one of them and
  // the others are read without a further wait.
  ASSERT_TRUE(waitFor([&] { return setting("user2_name") == "night"; }));
  EXPECT_EQ(setting("user2_pwd"), "N1ght");
  EXPECT_EQ(setting("user1_name"), "guest");
  EXPECT_EQ(setting("user1_pwd"), "Gu3st");
  EXPECT_EQ(setting("user3_name"), kUser);
  EXPECT_EQ(setting("user3_pwd"), "Zq7secret");
  // The restart is a request of its own and may come after the accounts, hence a second wait.
  ASSERT_TRUE(waitFor([&] { return requestCount("reboot.cgi") == 1; }));
}

TEST_P(AccountsTest, TheFirstFailedCheckIsShownAndNothingIsSent) {
  struct Case {
    const char* name;
    int section, row;
    const char* typed;
    const char* toast;
  };
  // The last two names contain letters only, so they pass the character check and must be caught
  // by the reserved names, whatever their case. That refusal has its own text.
  const Case cases[] = {
      {"no administrator", 0, 0, "", "PleaseInputUserName"},
      {"administrator with a space", 0, 0, "ad min", "setuser_nomatch"},
      {"administrator password with symbols", 0, 1, "p@ss &=%", "setuser_nomatch"},
      {"visitor with a dot", 2, 0, "g.uest", "setuser_nomatch"},
      {"administrator named loginuser", 0, 0, "LoginUser", "nouserorloginuser"},
      {"visitor named user", 2, 0, "USER", "nouserorloginuser"},
  };
  startCameras();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* screen = openRow<UserPwdSetViewController>(1);
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(waitFor([&] { return field(screen, 0, 0)->text() == kUser; }));
    // The loaded password would itself be refused, so a valid one goes in first and leaves the
    // case's value as the one thing wrong. In the password case the next line overwrites it again.
    retype(field(screen, 0, 1), "Zq7secret");
    retype(field(screen, c.section, c.row), c.typed);
    tapDone(screen->navigationBar.get());
    EXPECT_EQ(nav->topViewController(), screen);
    EXPECT_EQ(toasts(ui).back(), localized(c.toast));
    EXPECT_EQ(field(screen, c.section, c.row)->text(), c.typed);  // nothing typed is lost
    // Leaving drops the typed values; the next case loads the accounts afresh from the same
    // camera.
    ui.tapBack(screen->navigationBar.get());
    ui.advance(3);
  }
  // Counted after the loop, when each case has had time for a stray request to arrive.
  EXPECT_EQ(requestCount("set_users.cgi"), 0);
}

TEST_P(AccountsTest, TheOperatorIsSentAsTypedAndNamesStopAtSixteen) {
  startCameras();
  auto* screen = openRow<UserPwdSetViewController>(1);
  ASSERT_TRUE(waitFor([&] { return field(screen, 0, 0)->text() == kUser; }));
  retype(field(screen, 0, 1), "Zq7secret");
  // A space is refused in the administrator's name but goes through in the operator's.
  retype(field(screen, 1, 0), "night shift");
  // 21 letters are typed, a to u; the first 16, a to p, stay.
  retype(field(screen, 2, 0), "abcdefghijklmnopqrstu");
  EXPECT_EQ(field(screen, 2, 0)->text(), "abcdefghijklmnop");
  tapDone(screen->navigationBar.get());
  ASSERT_TRUE(waitFor([&] { return setting("user2_name") == "night shift"; }));
  EXPECT_EQ(setting("user1_name"), "abcdefghijklmnop");
}

TEST_P(AccountsTest, TheLowerRowsScrollAboveTheKeyboardAndTheTableComesBack) {
  startCameras();
  auto* screen = openRow<UserPwdSetViewController>(1);
  // Editing starts once the camera's answer is in: the answer reloads the rows.
  ASSERT_TRUE(waitFor([&] { return field(screen, 0, 0)->text() == kUser; }));
  TableView* table = screen->tableView.get();
  const Rect original = table->frame();
  struct Case {
    const char* name;
    int section, row;
    double offset;  // 0: the table does not move
  };
  const Case cases[] = {{"administrator", 0, 0, 0},
                        {"operator", 1, 1, 50},
                        {"visitor", 2, 0, 120},
                        {"visitor password", 2, 1, 170}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Typing an empty text gives the field the focus and raises the keyboard without changing its
    // value.
    ui.type(field(screen, c.section, c.row), "");
    ui.advance(1);
    ASSERT_TRUE(Keyboard::shared().isVisible());
    if (c.offset == 0) {
      EXPECT_EQ(table->frame(), original);
    } else {
      EXPECT_EQ(table->contentOffset().y, c.offset);
      // The table's frame is in its superview's coordinates and the keyboard's in the window's, so
      // the origin is converted before they are compared. Half a point is allowed for rounding.
      const Point top = table->superview()->convertToWindow(table->frame().origin);
      EXPECT_LE(top.y + table->frame().height(), Keyboard::shared().frame().y() + 0.5);
    }
    ui.pressReturn();
    ui.advance(1);
    EXPECT_EQ(table->frame(), original);
    // The offsets are compared exactly, so each case starts from the top again.
    table->setContentOffset({0, 0});
  }
}

// The rows used here are 0 the clock, 1 the zone, 2 the network time switch, 3 the time server and
// 4 the sync switch.
class ClockTest : public CameraSettingsTest {
 protected:
  std::string value(DateTimeController* screen, int row) {
    auto* cell = cellAt<DateTimeTwoLabelCell>(screen->tableView.get(), {0, row});
    return cell ? cell->labelvalue->text() : "";
  }
};

TEST_P(ClockTest, TheClockLoadsAndDoneSendsZoneServerAndNetworkTimeButNoClock) {
  // tz counts seconds west of UTC, so -28800 is eight hours east (8 * 3600) and shows as zone 23.
  startCameras({{"tz", "-28800"}, {"ntp_enable", "1"}, {"ntp_svr", "time.nist.gov"}});
  auto* screen = openRow<DateTimeController>(2);
  ASSERT_NE(screen, nullptr);
  ASSERT_TRUE(waitFor([&] { return !value(screen, 0).empty(); }));
  EXPECT_EQ(value(screen, 1), localized("datetimeZone23"));
  EXPECT_EQ(value(screen, 3), "time.nist.gov");
  auto* timing = cellAt<oSwitchCell>(screen->tableView.get(), {0, 2});
  ASSERT_NE(timing, nullptr);
  EXPECT_TRUE(timing->keySwitch->isOn());

  ui.selectRow(screen->tableView.get(), {0, 1});
  pick(3);  // 28800: eight hours west
  EXPECT_EQ(value(screen, 1), localized("datetimeZone3"));
  ui.selectRow(screen->tableView.get(), {0, 3});
  pick(1);
  EXPECT_EQ(value(screen, 3), "time.windows.com");
  // The cell is looked up again because the table may have rebuilt its rows since the pickers
  // closed.
  ui.setSwitch(cellAt<oSwitchCell>(screen->tableView.get(), {0, 2})->keySwitch.get(), false);
  tapDone(screen->navigationBar.get());
  EXPECT_EQ(nav->topViewController(), menu.get());
  ASSERT_TRUE(waitFor([&] { return setting("tz") == "28800"; }));
  EXPECT_EQ(setting("ntp_svr"), "time.windows.com");
  EXPECT_EQ(setting("ntp_enable"), "0");
  // The camera's clock was left alone: it still runs with ours.
  EXPECT_LE(std::abs(std::atoll(setting("now").c_str()) - time(nullptr)), 5);

  // Reading back shows what was set.
  screen = openRow<DateTimeController>(2);
  ASSERT_TRUE(waitFor([&] { return value(screen, 1) == localized("datetimeZone3"); }));
}

TEST_P(ClockTest, SyncWithThisMachineSetsClockAndZoneAtOnce) {
  // Shanghai is eight hours east all year, so the expected tz is -28800 on whatever date the test
  // runs. tzset makes the C library take up the new TZ.
  setenv("TZ", "Asia/Shanghai", 1);
  tzset();
  startCameras({{"tz", "0"}});
  auto* screen = openRow<DateTimeController>(2);
  ASSERT_TRUE(waitFor([&] { return !value(screen, 0).empty(); }));
  auto* sync = cellAt<oSwitchCell>(screen->tableView.get(), {0, 4});
  ASSERT_NE(sync, nullptr);
  EXPECT_FALSE(sync->keySwitch->isOn());
  ui.setSwitch(sync->keySwitch.get(), true);
  ui.advance(1);
  // The switch alone sends the values and closes the screen; Done is not tapped.
  EXPECT_EQ(nav->topViewController(), menu.get());
  ASSERT_TRUE(waitFor([&] { return setting("tz") == "-28800"; }));
  EXPECT_LE(std::abs(std::atoll(setting("now").c_str()) - time(nullptr)), 5);
  // The environment is shared by the whole process, so later tests must not inherit this zone.
  unsetenv("TZ");
  tzset();
}

TEST(ClockText, TheCameraLocalTimeAsTheClockRowShowsIt) {
  UiHarness ui;
  struct Case {
    time_t now;
    // Seconds west, subtracted from now: 3600 turns Sunday 00:03:09 into Saturday the 4th,
    // 23:03:09, and -28800 gives 08:03:09 on the same Sunday.
    int zone;
    const char* text;
  };
  // 2025-01-05 00:03:09 UTC is a Sunday.
  const Case cases[] = {
      {1736035389, 0, "datetime_Sun 5 datetime_jan 2025  00:03:09"},
      {1736035389, -28800, "datetime_Sun 5 datetime_jan 2025  08:03:09"},
      {1736035389, 3600, "datetime_Sat 4 datetime_jan 2025  23:03:09"},
  };
  for (const Case& c : cases) {
    std::string expected = c.text;
    // The expected texts hold string keys, replaced here by their translations so that the
    // comparison does not depend on the language.
    for (const char* key : {"datetime_Sun", "datetime_Sat", "datetime_jan"}) {
      const size_t at = expected.find(key);
      if (at != std::string::npos) expected.replace(at, strlen(key), localized(key));
    }
    EXPECT_EQ(DateTimeController::deviceTime(c.now, c.zone), expected) << c.zone;
  }
}

INSTANTIATE_TEST_SUITE_P(Roads, AccountsTest, ::testing::Values(Road::P2P, Road::HTTP), roadName);
INSTANTIATE_TEST_SUITE_P(Roads, ClockTest, ::testing::Values(Road::P2P, Road::HTTP), roadName);

}  // namespace
}  // namespace orvella::test
