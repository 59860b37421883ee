// What both simulated cameras share: the query parser and the settings behind their replies,
// read back through the client's own reply parser.
#include <gtest/gtest.h>

#include <ctime>
#include <memory>
#include <string>

#include "core/CCgiPacket.h"
#include "sim/CgiQueryReader.h"
#include "sim/SimCameraSettings.h"

namespace orvella {
namespace {

// A percent sign counts as an escape when two hex digits follow, and otherwise stays as it is. In
// "%+1" the percent sign is kept and the plus after it still becomes a space, which gives "% 1".
TEST(CgiQueryReaderTest, DecodesValuesAndKeys) {
  struct Case {
    const char* query;
    const char* key;
    const char* value;
  };
  const Case cases[] = {
      {"ssid=Cafe%20%26%20Bar&", "ssid", "Cafe & Bar"},
      {"pwd=a+b%3D", "pwd", "a b="},
      {"v=%4", "v", "%4"},                // cut short
      {"v=%zz%-1%+1", "v", "%zz%-1% 1"},  // not hex digits
      {"v=%4a%4A", "v", "JJ"},
      {"a%62c=1", "abc", "1"},
      {"&&novalue&v=&", "v", ""},
  };
  for (const Case& c : cases) {
    const CgiQueryReader q(c.query);
    // first() gives null for a key that is not there, and the next line dereferences it.
    ASSERT_NE(q.first(c.key), nullptr) << c.query;
    EXPECT_EQ(*q.first(c.key), c.value) << c.query;
  }
  // Empty parts and a part without an equals sign are dropped, while a key with an empty value is
  // kept, so v is the one item.
  EXPECT_EQ(CgiQueryReader("&&novalue&v=&").items().size(), 1u);
}

// With this decoder %26, %0D, %0A and %00 are turned back into their characters, but %41 and the
// plus sign stay as written.
TEST(CgiQueryReaderTest, TheP2PRoadReadsOnlyTheSeparatorEscapes) {
  const CgiQueryReader q("a=p@ss!x.1&b=My Net+%41%&c=x%26y%0D%0Az%00&",
                         CgiQueryReader::separatorDecode);
  EXPECT_EQ(*q.first("a"), "p@ss!x.1");
  EXPECT_EQ(*q.first("b"), "My Net+%41%");
  // The null is appended as a character because a string literal would end at it; the value is 7
  // bytes long.
  EXPECT_EQ(*q.first("c"), std::string("x&y\r\nz") + '\0');
}

// A request may carry a user and pwd of its own, such as those for FTP, ahead of the account's, so
// the last pair counts. A loginuse without loginpas fails outright and does not fall back to user
// and pwd.
TEST(CgiQueryReaderTest, AccountIsTheLoginPairElseTheLastUserAndPwd) {
  struct Case {
    const char* query;
    bool found;
    const char* user;
    const char* pwd;
  };
  const Case cases[] = {
      {"svr=f&user=ftp&pwd=fp&loginuse=admin&loginpas=s&user=admin&pwd=s&", true, "admin", "s"},
      {"command=0&onestep=0&&user=admin&pwd=s&", true, "admin", "s"},
      {"user=ftp&pwd=fp&user=admin&pwd=s&", true, "admin", "s"},
      {"loginuse=admin&user=admin&pwd=s&", false, "", ""},  // login without its password
      {"user=admin&", false, "", ""},
  };
  for (const Case& c : cases) {
    std::string user, pwd;
    EXPECT_EQ(CgiQueryReader(c.query).account(user, pwd), c.found) << c.query;
    if (c.found) {
      EXPECT_EQ(user, c.user) << c.query;
      EXPECT_EQ(pwd, c.pwd) << c.query;
    }
  }
}

// Passwords and keys become three asterisks, whatever their length, while names such as ssid and
// user stay readable.
TEST(CgiQueryReaderTest, MaskedRequestHidesEverySecret) {
  const CgiQueryReader q(
      "ssid=lab&key1=k1&wpa_psk=psk&pwd1=p1&loginuse=admin&loginpas=lp&user=admin&pwd=p&");
  EXPECT_EQ(q.masked("set_wifi.cgi"),
            "set_wifi.cgi?ssid=lab&key1=***&wpa_psk=***&pwd1=***&loginuse=admin&loginpas=***&"
            "user=admin&pwd=***&");
}

class SimCameraSettingsTest : public ::testing::Test {
 protected:
  // Puts the account admin with password s in the third place, which is the login that ask() adds
  // to its requests.
  static SimCameraSettings::Factory factory() {
    SimCameraSettings::Factory f;
    f.values = {{"user3_name", "admin"}, {"user3_pwd", "s"}, {"wifi_ssid", "home"}};
    return f;
  }
  // The login is appended directly, so a query passed in has to end with an ampersand or its last
  // value would run into loginuse.
  std::string ask(const std::string& cgi, const std::string& query = "") {
    return settings.answer(cgi,
                           CgiQueryReader(query + "loginuse=admin&loginpas=s&user=admin&pwd=s&"));
  }

  SimCameraSettings settings{factory(), {{"a.h264", 10}, {"b.h264", 20}, {"c.h264", 30}}};
  CCgiPacket parser;
};

TEST_F(SimCameraSettingsTest, SetValuesAreReadBackAndTheRequestAccountIsNotKept) {
  // The request now holds user and pwd twice, the FTP pair first and the account's last. The reply
  // must show up and f&p, so a setting takes its own pair and not the login.
  EXPECT_EQ(parser.UnpacketSetResult(ask("set_ftp.cgi",
                                         "svr=ftp.lab&port=2121&user=up&pwd=f%26p&mode=0&dir=/&"
                                         "interval=30&")
                                         .c_str()),
            0);
  tag_STRU_FTP_PARAMS ftp{};
  ASSERT_EQ(parser.UnpacketFtpParam(ask("get_params.cgi").c_str(), ftp), 1);
  EXPECT_STREQ(ftp.user, "up");
  EXPECT_STREQ(ftp.pwd, "f&p");
  EXPECT_EQ(ftp.port, 2121);
  EXPECT_EQ(ftp.upload_interval, 30);
  EXPECT_EQ(settings.value("ftp_loginuse"), "");

  ask("set_recordsch.cgi",
      "record_cover=0&record_timer=5&time_schedule_enable=1&schedule_tue_1=7&");
  tag_STRU_SD_RECORD_PARAM sd{};
  ASSERT_EQ(parser.UnpacketSdCardRecordParam(ask("get_record.cgi").c_str(), sd), 1);
  EXPECT_EQ(sd.record_cover_enable, 0);
  EXPECT_EQ(sd.record_timer, 5);
  EXPECT_EQ(sd.record_time_enable, 1);
  // Settings are stored under a prefix for their group: schedule_tue_1 from this request is kept
  // as record_schedule_tue_1.
  EXPECT_EQ(settings.value("record_schedule_tue_1"), "7");
  EXPECT_EQ(sd.sdtotal, 7580);

  ask("set_datetime.cgi", "now=1000&tz=3600&ntp_enable=0&ntp_svr=ntp.lab&");
  tag_STRU_DATETIME_PARAMS clock{};
  ASSERT_EQ(parser.UnpacketDatetimeParam(ask("get_params.cgi").c_str(), clock), 1);
  // The simulated clock runs on from the value set, so the check allows for up to 99 seconds
  // passing since then.
  EXPECT_GE(clock.now, 1000);
  EXPECT_LT(clock.now, 1100);
  EXPECT_EQ(clock.tz, 3600);
  EXPECT_STREQ(clock.ntp_svr, "ntp.lab");
  EXPECT_EQ(settings.value("user"), "");

  // A factory reset returns to the camera's own defaults and clock.
  ask("restore_factory.cgi");
  tag_STRU_WIFI_PARAMS wifi{};
  const std::string params = ask("get_params.cgi");
  ASSERT_EQ(parser.UnpacketWifiParams(params.c_str(), wifi), 1);
  EXPECT_STREQ(wifi.ssid, "home");
  ASSERT_EQ(parser.UnpacketDatetimeParam(params.c_str(), clock), 1);
  // After the reset the clock follows the host's time again; 1000, set above, would be far below
  // this bound.
  EXPECT_GE(clock.now, time(nullptr) - 60);
  EXPECT_EQ(settings.value("ftp_port"), "21");
}

TEST_F(SimCameraSettingsTest, AccountsFollowSetUsers) {
  EXPECT_TRUE(settings.hasAccount("admin", "s"));
  EXPECT_FALSE(settings.hasAccount("", ""));  // the unused accounts are empty
  // All three accounts are replaced at once, so admin is gone. The password n%20w is stored
  // decoded, and guest is valid with an empty password although a wholly empty account is not.
  ask("set_users.cgi", "user1=guest&pwd1=&user2=&pwd2=&user3=root&pwd3=n%20w&");
  EXPECT_FALSE(settings.hasAccount("admin", "s"));
  EXPECT_TRUE(settings.hasAccount("root", "n w"));
  EXPECT_TRUE(settings.hasAccount("guest", ""));
}

TEST_F(SimCameraSettingsTest, ScanRecordPagesAndUnknownRequests) {
  // One empty scan is pending, so the first request below yields no networks and the second yields
  // three.
  settings.setPendingEmptyScans(1);
  tag_STRU_WIFI_SEARCH_RESULT_LIST aps{};
  EXPECT_EQ(parser.UnpacketWifiSearchResult(ask("wifi_scan.cgi").c_str(), aps), 0);
  // Cleared so that what is checked next can have come from the second reply alone.
  aps = {};
  ASSERT_EQ(parser.UnpacketWifiSearchResult(ask("get_wifi_scan_result.cgi").c_str(), aps), 1);
  EXPECT_EQ(aps.count, 3);
  EXPECT_STREQ(aps.wifi[2].ssid, "lab-2");

  // The second page of two holds the third file; a page past the end holds none.
  auto files = std::make_unique<tag_STRU_RECORD_FILE_LIST>();
  ASSERT_EQ(parser.UnpacketSdCardRecordFileList(
                ask("get_record_file.cgi", "PageIndex=1&PageSize=2&").c_str(), *files),
            1);
  // Pages count from 0: page 1 of size 2 skips 1 * 2 = 2 files and leaves one, and 3 files in
  // pages of 2 round up to 2 pages.
  EXPECT_EQ(files->count, 1);
  EXPECT_EQ(files->PageCount, 2);
  EXPECT_STREQ(files->recordfile[0].name, "c.h264");
  EXPECT_EQ(files->recordfile[0].size, 30);
  files = std::make_unique<tag_STRU_RECORD_FILE_LIST>();
  // Page 2 would skip 4 files out of 3, so the parser finds nothing and returns 0.
  EXPECT_EQ(parser.UnpacketSdCardRecordFileList(
                ask("get_record_file.cgi", "PageIndex=2&PageSize=2&").c_str(), *files),
            0);

  EXPECT_EQ(ask("no_such.cgi"), "");
  // Requests are counted by name, and the one past the last page counts as well.
  EXPECT_EQ(settings.requestCount("get_record_file.cgi"), 2);
}

}  // namespace
}  // namespace orvella
