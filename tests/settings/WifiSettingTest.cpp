// The Wi-Fi screens against a simulated camera on either road: the network the camera is set to,
// its scan, joining an open network and a protected one with its key.
#include <gtest/gtest.h>

#include "platform/foundation/Text.h"
#include "platform/ui/AlertView.h"
#include "settings/SegmentCell.h"
#include "settings/WifiPwdCell.h"
#include "settings/WifiPwdViewController.h"
#include "settings/WifiSettingViewController.h"
#include "tests/settings/CameraSettingsFixture.h"

namespace orvella::test {
namespace {

// A network name with characters that mean something in a request.
constexpr const char* kSymbolsSSID = "Caf\u00e9 &=+% Lab";

// Every test of this suite runs once over P2P and once over HTTP. Where the two roads differ, the
// test asks p2p() and states what it expects of each.
class WifiTest : public CameraSettingsTest {
 protected:
  WifiSettingViewController* openWifi() {
    auto* screen = openRow<WifiSettingViewController>(0);
    // ASSERT_NE cannot be used in a function that returns a value, so a missing screen is only
    // recorded here and the callers check the pointer again.
    EXPECT_NE(screen, nullptr);
    return screen;
  }
  // A missing cell gives an empty text, so the comparison fails with a readable difference instead
  // of a null access.
  std::string rowText(WifiSettingViewController* screen, IndexPath at) {
    TableViewCell* cell = cellAt<TableViewCell>(screen->tableView.get(), at);
    return cell ? cell->textLabel()->text() : "";
  }
};

TEST_P(WifiTest, TheScanListsTheCameraNetworks) {
  struct Case {
    const char* name;
    int networks;
    int shown;
    // With 3 networks and a claim of 10000 the last network never comes, so only the end of the
    // scan wait can complete the list.
    const char* claimed;  // the reply's ap_number; nullptr: the true count
  };
  // The third case shows the limit: of 60 networks the list keeps the first 50, so its last row
  // must read "net-49".
  const Case cases[] = {{"none", 0, 0, nullptr},
                        {"one", 1, 1, nullptr},
                        {"sixty", 60, 50, nullptr},
                        {"three claiming 10000", 3, 3, "10000"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> networks;
    for (int i = 0; i < c.networks; ++i) networks.push_back("net-" + std::to_string(i));
    std::map<std::string, std::string> settings = {{"wifi_ssid", "orvella-lab"}};
    if (c.claimed) settings["ap_number"] = c.claimed;
    startCameras(settings, networks);
    // Held before the screen opens; otherwise a quick reply could replace the "Loading" row before
    // it is read.
    holdReplies();  // the camera is still scanning
    WifiSettingViewController* screen = openWifi();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(rowText(screen, {0, 0}), localized("Loading"));
    releaseReplies();
    // The list completes with its last network, or when the wait runs out.
    ASSERT_TRUE(
        waitFor([&] { return screen->finished(); }, WifiSettingViewController::kScanWait + 10));
    ui.pump();
    TableView* table = screen->tableView.get();
    // Section 0 is the network the camera is set to. The list of found networks has a section of
    // its own only when there is something to show.
    ASSERT_EQ(table->numberOfSections(), c.shown == 0 ? 1 : 2);
    EXPECT_EQ(rowText(screen, {0, 0}), "orvella-lab     " + localized("wifi_connected"));
    if (c.shown > 0) {
      ASSERT_EQ(table->numberOfRows(1), c.shown);
      EXPECT_EQ(rowText(screen, {1, 0}), "net-0");
      EXPECT_EQ(rowText(screen, {1, c.shown - 1}), "net-" + std::to_string(c.shown - 1));
      EXPECT_EQ(screen->titleForHeader(*table, 1), localized("WifiList"));
    }
    // Each case starts its own cameras, so these must stop before the next one.
    stopCameras();
  }
}

TEST_P(WifiTest, JoiningAnOpenNetworkAsksThenSetsItAndRestartsTheCamera) {
  // The scan gives a network its index as security value, so lab-open has 0. That is why a
  // question is enough and no key screen opens.
  startCameras({}, {"lab-open", "lab-wep", "lab-wpa"});
  WifiSettingViewController* screen = openWifi();
  ASSERT_TRUE(waitFor([&] { return screen->finished(); }));
  ui.pump();
  ui.selectRow(screen->tableView.get(), {1, 0});
  AlertView* alert = ui.alert();
  ASSERT_NE(alert, nullptr);
  EXPECT_EQ(alert->title(), "Message");
  EXPECT_EQ(alert->message(), localized("WillSet") + "lab-open ?");
  ui.tapAlertButton(1);
  ui.advance(1);
  EXPECT_TRUE(atRoot());
  ASSERT_TRUE(waitFor([&] { return setting("wifi_ssid") == "lab-open"; }));
  EXPECT_EQ(setting("wifi_authtype"), "0");
  EXPECT_EQ(setting("wifi_wpa_psk"), "");
  // Over P2P the restart is a separate reboot request. Over HTTP the test only waits for
  // set_wifi.cgi itself.
  const char* restart = p2p() ? "reboot.cgi" : "set_wifi.cgi";
  ASSERT_TRUE(waitFor([&] { return requestCount(restart) >= 1; }));
}

// Types a key, sends it and compares what the camera stored. The key and the network name contain
// "&", "=" and "%", which would cut or change the request if they were not escaped exactly once.
TEST_P(WifiTest, AProtectedNetworkTakesItsKeyAndTheKeySurvivesTheRoad) {
  struct Case {
    const char* name;
    int row;  // the scan gives network i the security value i
    const char* key;
    const char* wpa;
    const char* key1;
    int segmentRows;
  };
  // Row 2 stores its key in wifi_wpa_psk and leaves wifi_key1 empty; row 1 does the reverse and
  // has two more rows, so its table has 1 + 2 = 3.
  const Case cases[] = {
      {"pre-shared key", 2, "p@ss &=% x", "p@ss &=% x", "", 0},
      {"WEP", 1, "0123456789", "", "0123456789", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    startCameras({}, {"lab-open", "lab-wep", kSymbolsSSID});
    WifiPwdViewController* pwd = openKeyScreen(c.row);
    ASSERT_NE(pwd, nullptr);
    TableView* table = pwd->tableView.get();
    ASSERT_EQ(table->numberOfRows(0), 1 + c.segmentRows);
    const std::string ssid = c.row == 1 ? "lab-wep" : kSymbolsSSID;
    EXPECT_EQ(pwd->titleForHeader(*table, 0), "\"" + ssid + "\"");
    auto* cell = cellAt<WifiPwdCell>(table, {0, 0});
    ASSERT_NE(cell, nullptr);
    ui.type(cell->textPassword.get(), c.key);
    if (c.segmentRows) {
      auto* check = cellAt<SegmentCell>(table, {0, 1});
      ASSERT_NE(check, nullptr);
      ui.selectSegment(check->segment.get(), 1);  // shared key
    }
    ui.tapItem(pwd->navigationBar->topItem()->rightItem());
    // Over P2P the screen escapes the name; over HTTP the request's own encoding does.
    ASSERT_TRUE(waitFor([&] { return requestCount("set_wifi.cgi") == 1; }));
    // The closing "&" belongs to the check: it proves that the name ends there and that no
    // unescaped character has split it.
    const std::string start = "enable=1&ssid=" + percentEscape(ssid, kQueryEscapeSet) + "&";
    EXPECT_EQ(lastRequestValues("set_wifi.cgi").substr(0, start.size()), start);
    // Only HTTP is held to the plain name in the camera's settings; for P2P the escaped request
    // above is what counts.
    if (!p2p()) EXPECT_EQ(setting("wifi_ssid"), ssid);
    EXPECT_EQ(setting("wifi_wpa_psk"), c.wpa);
    EXPECT_EQ(setting("wifi_key1"), c.key1);
    EXPECT_EQ(setting("wifi_authtype"), std::to_string(c.row));
    EXPECT_EQ(setting("wifi_encrypt"), c.segmentRows ? "1" : "0");
    // Over P2P the camera's result comes back: success restarts it and returns to the root.
    if (p2p()) {
      ASSERT_TRUE(waitFor([&] { return atRoot(); }));
      EXPECT_EQ(toasts(ui).back(), localized("wifisetsucc"));
      ASSERT_TRUE(waitFor([&] { return requestCount("reboot.cgi") == 1; }));
    } else {
      // No result is awaited over HTTP, so the key screen stays on top.
      EXPECT_EQ(nav->topViewController(), pwd);
    }
    stopCameras();
  }
}

// Only the P2P road waits for the camera's answer to a join.
class WifiResultTest : public WifiTest {};

TEST_P(WifiResultTest, ARefusedJoinSaysSoAndKeepsTheKeyForAnotherTry) {
  // The last argument names the request the camera refuses.
  startCameras({}, {"lab-open", "lab-wep", "lab-wpa"}, {"set_wifi.cgi"});
  WifiPwdViewController* pwd = openKeyScreen(2);
  ASSERT_NE(pwd, nullptr);
  auto* cell = cellAt<WifiPwdCell>(pwd->tableView.get(), {0, 0});
  ui.type(cell->textPassword.get(), "p@ss &=% x");
  // The second round taps again without typing. A request count equal to the attempt proves that
  // the kept key was sent again.
  for (int attempt = 1; attempt <= 2; ++attempt) {
    SCOPED_TRACE(attempt);
    ui.tapItem(pwd->navigationBar->topItem()->rightItem());
    ASSERT_TRUE(waitFor([&] {
      const auto shown = toasts(ui);
      return !shown.empty() && shown.back() == localized("wifisetfail");
    }));
    EXPECT_EQ(nav->topViewController(), pwd);
    EXPECT_EQ(cellAt<WifiPwdCell>(pwd->tableView.get(), {0, 0})->textPassword->text(),
              "p@ss &=% x");
    EXPECT_EQ(requestCount("set_wifi.cgi"), attempt);
    // If the first toast were still there, the second wait would be satisfied by it at once.
    ui.advance(3);  // the toast fades away
  }
  EXPECT_EQ(requestCount("reboot.cgi"), 0);
  // The camera must still have the network it started with.
  EXPECT_EQ(setting("wifi_ssid"), "orvella-lab");
}

// A suite name of its own lets these tests run over P2P alone, although they share the fixture
// with WifiTest.
INSTANTIATE_TEST_SUITE_P(Roads, WifiResultTest, ::testing::Values(Road::P2P), roadName);
INSTANTIATE_TEST_SUITE_P(Roads, WifiTest, ::testing::Values(Road::P2P, Road::HTTP), roadName);

}  // namespace
}  // namespace orvella::test
