// Texts read from a camera go back to it byte for byte when a person saves a screen without
// editing them, on either road: whatever their encoding, and whatever they hold that means
// something in a request. The request text is compared as the camera received it.
#include <gtest/gtest.h>

#include "core/PercentEncode.h"
#include "platform/ui/AlertView.h"
#include "settings/FtpSettingViewController.h"
#include "settings/MailSettingViewController.h"
#include "settings/UserPwdSetViewController.h"
#include "settings/WifiPwdCell.h"
#include "settings/WifiPwdViewController.h"
#include "settings/WifiSettingViewController.h"
#include "tests/settings/CameraSettingsFixture.h"
#include "ui-common/CameraInfoCell.h"

namespace orvella::test {
namespace {

struct CameraText {
  const char* name;
  std::string bytes;
};

const CameraText kTexts[] = {
    {"Latin-1 byte", "caf\xE9"},
    {"GBK name", "\xD6\xD0\xCE\xC4\xC9\xE3\xCF\xF1"},  // 中文摄像
    {"escape-like", "%41"},
    {"equals sign", "a=b"},
    {"spaces", " two  spaces "},
    {"60 bytes", "abcdefghij0123456789abcdefghij0123456789abcdefghij0123456789"},
};

class CameraTextTest : public CameraSettingsTest {
 protected:
  // A value as the road's request carries it: over P2P as it stands (no separators here), over
  // HTTP percent-encoded.
  std::string sent(const std::string& value) const { return p2p() ? value : percentEncode(value); }
  // The roads run side by side as two tests: each writes a picture of its own.
  std::string roadPicture(const std::string& name) const {
    return name + (p2p() ? "-p2p" : "-http");
  }

  template <class Screen>
  TextField* field(Screen* screen, int row) {
    auto* cell = cellAt<CameraInfoCell>(screen->tableView.get(), {0, row});
    return cell ? cell->textField.get() : nullptr;
  }

  std::string rowText(TableView* table, IndexPath at) {
    TableViewCell* cell = cellAt<TableViewCell>(table, at);
    return cell ? cell->textLabel()->text() : "";
  }
};

// Only the port is edited: the server, user and password go back as the camera gave them.
TEST_P(CameraTextTest, FtpSendsBackWhatItRead) {
  for (const CameraText& t : kTexts) {
    SCOPED_TRACE(t.name);
    startCameras({{"ftp_svr", t.bytes}, {"ftp_user", t.bytes}, {"ftp_pwd", t.bytes}});
    auto* screen = openRow<FtpSettingViewController>(4);
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(waitFor([&] { return field(screen, 0)->text() == t.bytes; }));
    EXPECT_EQ(field(screen, 2)->text(), t.bytes);
    EXPECT_EQ(field(screen, 3)->text(), t.bytes);
    if (std::string(t.name) == "GBK name") savePicture(roadPicture("ftp-gbk"));
    retype(field(screen, 1), "2121");
    tapDone(screen->navigationBar.get());
    ASSERT_TRUE(waitFor([&] { return requestCount("set_ftp.cgi") == 1; }));
    const std::string v = sent(t.bytes);
    EXPECT_EQ(lastRequestValues("set_ftp.cgi"),
              "svr=" + v + "&port=2121&user=" + v + "&pwd=" + v + "&mode=0&dir=/&interval=0&");
    EXPECT_EQ(setting("ftp_pwd"), t.bytes);
    stopCameras();
  }
}

// With a login (a user is set) every text row shows; only the port is edited.
TEST_P(CameraTextTest, MailSendsBackWhatItRead) {
  for (const CameraText& t : kTexts) {
    SCOPED_TRACE(t.name);
    std::map<std::string, std::string> settings = {{"mail_sender", t.bytes}, {"mail_svr", t.bytes},
                                                   {"mail_user", t.bytes},   {"mail_pwd", t.bytes},
                                                   {"mail_port", "25"},      {"mailssl", "0"}};
    for (int k = 1; k <= 4; ++k) settings["mail_receiver" + std::to_string(k)] = t.bytes;
    startCameras(settings);
    auto* screen = openRow<MailSettingViewController>(5);
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(waitFor([&] { return screen->tableView->numberOfRows(0) == 11; }));
    for (int row : {0, 1, 5, 6, 7, 8, 9, 10}) EXPECT_EQ(field(screen, row)->text(), t.bytes) << row;
    retype(field(screen, 2), "26");
    tapDone(screen->navigationBar.get());
    ASSERT_TRUE(waitFor([&] { return requestCount("set_mail.cgi") == 1; }));
    const std::string v = sent(t.bytes);
    EXPECT_EQ(lastRequestValues("set_mail.cgi"),
              "svr=" + v + "&user=" + v + "&pwd=" + v + "&sender=" + v + "&receiver1=" + v +
                  "&receiver2=" + v + "&receiver3=" + v + "&receiver4=" + v + "&port=26&ssl=0&");
    stopCameras();
  }
}

// The operator's account goes back as read while the administrator's password is changed (the
// camera's own holds symbols, which the screen refuses for an administrator).
TEST_P(CameraTextTest, UsersSendBackTheAccountsNobodyEdited) {
  for (const CameraText& t : kTexts) {
    SCOPED_TRACE(t.name);
    startCameras({{"user1_name", "guest"}, {"user2_name", t.bytes}, {"user2_pwd", t.bytes}});
    auto* screen = openRow<UserPwdSetViewController>(1);
    ASSERT_NE(screen, nullptr);
    auto operatorField = [&](int row) {
      return cellAt<CameraInfoCell>(screen->tableView.get(), {1, row})->textField.get();
    };
    ASSERT_TRUE(waitFor([&] { return operatorField(0)->text() == t.bytes; }));
    EXPECT_EQ(operatorField(1)->text(), t.bytes);
    retype(cellAt<CameraInfoCell>(screen->tableView.get(), {0, 1})->textField.get(), "Zq7secret");
    tapDone(screen->navigationBar.get());
    ASSERT_TRUE(waitFor([&] { return requestCount("set_users.cgi") == 1; }));
    const std::string v = sent(t.bytes);
    EXPECT_EQ(lastRequestValues("set_users.cgi"),
              p2p()
                  ? "user1=guest&user2=" + v + "&user3=admin&pwd1=&pwd2=" + v + "&pwd3=Zq7secret&"
                  : "user1=guest&pwd1=&user2=" + v + "&pwd2=" + v + "&user3=admin&pwd3=Zq7secret&");
    stopCameras();
  }
}

// The camera's network and a scanned open network under that name: joining it sends the name
// as the scan gave it.
TEST_P(CameraTextTest, WifiJoinsTheOpenNetworkByTheNameItRead) {
  for (const CameraText& t : kTexts) {
    SCOPED_TRACE(t.name);
    startCameras({{"wifi_ssid", t.bytes}}, {t.bytes, "lab-wep"});
    auto* screen = openRow<WifiSettingViewController>(0);
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(waitFor([&] { return screen->finished(); }));
    ui.pump();
    TableView* table = screen->tableView.get();
    EXPECT_EQ(rowText(table, {0, 0}), t.bytes + "     " + localized("wifi_connected"));
    EXPECT_EQ(rowText(table, {1, 0}), t.bytes);
    if (std::string(t.name) == "GBK name") savePicture(roadPicture("wifi-gbk"));
    ui.selectRow(table, {1, 0});
    ASSERT_NE(ui.alert(), nullptr);
    EXPECT_EQ(ui.alert()->message(), localized("WillSet") + t.bytes + " ?");
    ui.tapAlertButton(1);
    ASSERT_TRUE(waitFor([&] { return requestCount("set_wifi.cgi") == 1; }));
    EXPECT_EQ(lastRequestValues("set_wifi.cgi"),
              "enable=1&ssid=" + sent(t.bytes) +
                  "&encrypt=0&defkey=0&key1=&key2=&key3=&key4=&authtype=0&keyformat=0"
                  "&key1_bits=0&key2_bits=0&key3_bits=0&key4_bits=0&channel=1&mode=0&wpa_psk=&");
    stopCameras();
  }
}

// Joining a protected network escapes its name: on the P2P road the screen does, on the HTTP
// road the request does, so both carry the same text.
TEST_P(CameraTextTest, WifiPasswordJoinEscapesTheName) {
  const std::string ssid = "Caf\u00e9 =+% Lab";
  startCameras({}, {"lab-open", "lab-wep", ssid});
  WifiPwdViewController* pwd = openKeyScreen(2);
  ASSERT_NE(pwd, nullptr);
  auto* cell = cellAt<WifiPwdCell>(pwd->tableView.get(), {0, 0});
  ASSERT_NE(cell, nullptr);
  ui.type(cell->textPassword.get(), "p@ss word");
  ui.tapItem(pwd->navigationBar->topItem()->rightItem());
  ASSERT_TRUE(waitFor([&] { return requestCount("set_wifi.cgi") == 1; }));
  const std::string key = p2p() ? "p@ss word" : "p%40ss%20word";
  EXPECT_EQ(lastRequestValues("set_wifi.cgi"),
            "enable=1&ssid=Caf%C3%A9%20%3D%2B%25%20Lab&encrypt=0&defkey=0&key1=&key2=&key3="
            "&key4=&authtype=2&keyformat=0&key1_bits=0&key2_bits=0&key3_bits=0&key4_bits=0"
            "&channel=11&mode=0&wpa_psk=" +
                key + "&");
}

INSTANTIATE_TEST_SUITE_P(Roads, CameraTextTest, ::testing::Values(Road::P2P, Road::HTTP), roadName);

}  // namespace
}  // namespace orvella::test
