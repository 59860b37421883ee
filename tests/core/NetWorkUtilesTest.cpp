/*
 * Runs the HTTP client against a simulated camera on the loopback interface and checks both ends:
 * the records and failures handed to the callbacks, and the settings the camera kept. Requests
 * return before their answer is in, so a test sends, pumps the main loop until a condition holds,
 * and only then looks at what Answers collected. The fixture also gathers the log lines and
 * searches them after each test for the password or a query string.
 */
#include "core/NetWorkUtiles.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Log.h"
#include "platform/foundation/MainLoop.h"
#include "sim/SimHttpCamera.h"
#include "tests/core/HttpTestSupport.h"

namespace {

using orvella::test::pumpUntil;

// The account deliberately holds the characters a query string would otherwise split on.
const char* const kUser = "admin";
const char* const kPwd = "p&ss= w0rd";

// Records every answer the client hands out.
struct Answers : NetworkUtilesProtocol, PPPPObjectProtocol {
  // One login verdict with the account it was for; result is 1 for a confirmed login and 0 for a
  // refused one.
  struct Check {
    std::string ip, port, user, pwd;
    int result, type;
  };
  std::vector<std::pair<std::string, orvella::ImagePtr>> snapshots;
  std::vector<std::string> failures;
  std::vector<Check> checks;
  std::vector<tag_STRU_USER_INFO> users;
  std::vector<tag_STRU_DATETIME_PARAMS> datetimes;
  std::vector<tag_STRU_ALARM_PARAMS> alarms;
  std::vector<tag_STRU_FTP_PARAMS> ftps;
  std::vector<tag_STRU_MAIL_PARAMS> mails;
  std::vector<tag_STRU_SD_RECORD_PARAM> sdcards;
  std::vector<tag_STRU_WIFI_PARAMS> wifis;
  std::vector<tag_STRU_WIFI_SEARCH_RESULT> aps;
  // One row per answer, in callback order: contrast, bright, resolution, flip, frame.
  std::vector<std::vector<int>> cameraParams;

  void snapShotResult(const std::string& ip, orvella::ImagePtr img) override {
    snapshots.emplace_back(ip, img);
  }
  void connectFailed(const std::string& ip) override { failures.push_back(ip); }
  void checkUserResult(const std::string& ip, const std::string& port, const std::string& user,
                       const std::string& pwd, int result, int type) override {
    checks.push_back({ip, port, user, pwd, result, type});
  }
  void UserProtocolResult(tag_STRU_USER_INFO r) override { users.push_back(r); }
  void DateTimeProtocolResult(tag_STRU_DATETIME_PARAMS r) override { datetimes.push_back(r); }
  void AlarmProtocolResult(tag_STRU_ALARM_PARAMS r) override { alarms.push_back(r); }
  void FtpProtocolResult(tag_STRU_FTP_PARAMS r) override { ftps.push_back(r); }
  void MailProtocolResult(tag_STRU_MAIL_PARAMS r) override { mails.push_back(r); }
  void SDCardProtocolResult(tag_STRU_SD_RECORD_PARAM r) override { sdcards.push_back(r); }
  void WifiProtocolResult(tag_STRU_WIFI_PARAMS r) override { wifis.push_back(r); }
  void WifiScanProtocolResult(tag_STRU_WIFI_SEARCH_RESULT r) override { aps.push_back(r); }
  void CameraDefaultParams(int contrast, int bright, int resolution, int flip, int frame) override {
    cameraParams.push_back({contrast, bright, resolution, flip, frame});
  }
};

class NetWorkUtilesTest : public ::testing::Test {
 protected:
  // The loop is reset and bound to the test's thread before the client exists, since that thread
  // pumps it. The log sink is in place before the first request, so no line escapes the search in
  // TearDown.
  void SetUp() override {
    orvella::MainLoop::main().reset();
    orvella::MainLoop::main().adoptCurrentThread();
    orvella::setLogSink([this](const std::string& line) { logLines.push_back(line); });
    orvella::HttpCameraConfig config;
    config.user = kUser;
    config.pwd = kPwd;
    camera = std::make_unique<orvella::SimHttpCamera>(config);
    ASSERT_TRUE(camera->ok());
    port = std::to_string(camera->port());
    client = std::make_unique<NetWorkUtiles>();
    client->setNetworkProtocol(&answers);
    // The setters share one signature, so a list of member pointers can register the same object
    // for all of them. A record kind whose setter is left out here would never reach Answers.
    for (auto set : {&NetWorkUtiles::setUserProtocol, &NetWorkUtiles::setWifiProtocol,
                     &NetWorkUtiles::setAlarmProtocol, &NetWorkUtiles::setDateProtocol,
                     &NetWorkUtiles::setFtpProtocol, &NetWorkUtiles::setMailProtocol,
                     &NetWorkUtiles::setImageNotifyProtocol, &NetWorkUtiles::setSdcardProtocol}) {
      (client.get()->*set)(&answers);
    }
  }
  // The client goes before the camera it talks to. The sink captures this fixture, so it is taken
  // out before the fixture dies, and before the lines are searched.
  void TearDown() override {
    client.reset();
    camera.reset();
    orvella::setLogSink(nullptr);
    orvella::MainLoop::main().reset();
    // No line may carry the password, raw or encoded, nor a query.
    for (const std::string& line : logLines) {
      EXPECT_EQ(line.find("p&ss"), std::string::npos) << line;
      EXPECT_EQ(line.find("p%26ss"), std::string::npos) << line;
      EXPECT_EQ(line.find('?'), std::string::npos) << line;
    }
  }

  // Sends a get-request of `type` with the camera's account and waits until it is answered.
  bool get(int type, const std::string& pwd = kPwd) {
    switch (type) {
      case HTTP_PARAM_SNAPSHOT:
        client->downloadSnapshot("127.0.0.1", port, kUser, pwd, type);
        break;
      case HTTP_PARAM_CAMERA:
        client->getCameraDefaultParams("127.0.0.1", port, kUser, pwd, type);
        break;
      case HTTP_PARAM_SDCARD:
        client->getSdcardParam("127.0.0.1", port, kUser, pwd, type);
        break;
      default:
        client->getCameraParam("127.0.0.1", port, kUser, pwd, type);
    }
    // The client's type falls back to HTTP_PARAM_NONE once the awaited request is over, whether it
    // brought a record or a refused login. True therefore means answered, not successful; false
    // means pumpUntil ran out of its 10 seconds.
    return pumpUntil([&] { return client->paramType() == HTTP_PARAM_NONE; });
  }

  // Waits until the camera has answered `count` requests of that CGI and the client read them.
  bool waitForCgi(const char* cgi, int count) {
    // Two waits are needed: the camera counts a request on its side, at which point the client may
    // not have read the reply yet. The count runs over the camera's whole life, so a second
    // request of the same CGI needs count 2.
    return pumpUntil([&] { return camera->settings().requestCount(cgi) >= count; }) &&
           pumpUntil([&] { return client->paramType() == HTTP_PARAM_NONE; });
  }

  // Declared ahead of the camera and the client, so these outlive both should the fixture be
  // destroyed without TearDown having reset them.
  Answers answers;
  std::vector<std::string> logLines;
  std::unique_ptr<orvella::SimHttpCamera> camera;
  std::unique_ptr<NetWorkUtiles> client;
  std::string port;
};

TEST_F(NetWorkUtilesTest, GetRequestsAreParsedIntoTheirRecords) {
  // get() waits for each answer, so the requests go out one at a time and each record list below
  // must hold exactly one entry.
  for (int type : {HTTP_PARAM_USER, HTTP_PARAM_DATETIME, HTTP_PARAM_ALARM, HTTP_PARAM_FTP,
                   HTTP_PARAM_MAIL, HTTP_PARAM_CAMERA, HTTP_PARAM_SDCARD}) {
    ASSERT_TRUE(get(type)) << "type " << type;
  }
  ASSERT_EQ(answers.users.size(), 1u);
  EXPECT_STREQ(answers.users[0].user3, "admin");
  EXPECT_STREQ(answers.users[0].user1, "guest");
  ASSERT_EQ(answers.datetimes.size(), 1u);
  EXPECT_EQ(answers.datetimes[0].tz, -28800);
  EXPECT_GT(answers.datetimes[0].now, 0);
  EXPECT_STREQ(answers.datetimes[0].ntp_svr, "time.nist.gov");
  ASSERT_EQ(answers.alarms.size(), 1u);
  EXPECT_EQ(answers.alarms[0].motion_sensitivity, 5);
  ASSERT_EQ(answers.ftps.size(), 1u);
  EXPECT_EQ(answers.ftps[0].port, 21);
  EXPECT_STREQ(answers.ftps[0].dir, "/");
  ASSERT_EQ(answers.mails.size(), 1u);
  EXPECT_EQ(answers.mails[0].port, 25);
  ASSERT_EQ(answers.cameraParams.size(), 1u);
  // contrast, bright, resolution, flip, frame rate
  EXPECT_EQ(answers.cameraParams[0], (std::vector<int>{120, 128, 0, 0, 25}));
  ASSERT_EQ(answers.sdcards.size(), 1u);
  EXPECT_EQ(answers.sdcards[0].sdtotal, 7580);
  EXPECT_EQ(answers.sdcards[0].record_timer, 15);
  EXPECT_TRUE(answers.checks.empty());
  EXPECT_TRUE(answers.failures.empty());
  // The whole line must match: it names the CGI alone, without the account or the rest of the URL.
  EXPECT_NE(std::find(logLines.begin(), logLines.end(), "NetWorkUtiles  urlString=get_params.cgi"),
            logLines.end());
}

TEST_F(NetWorkUtilesTest, SetRequestsChangeWhatTheCameraKeepsWithValuesIntact) {
  // Holds the characters that change a value in a query string: & and = split it, + may be read as
  // a blank, and %20 would turn into a blank if the value were decoded once too often.
  const std::string awkward = "a&b=c d%20+";
  // Three name and password pairs come first, then the account used to log in. The four set
  // requests are sent back to back without waiting in between.
  client->setUserpwd("127.0.0.1", port, "guest one", "g&=1", "op", awkward, "admin", "x y", kUser,
                     kPwd);
  client->setWifi("127.0.0.1", port, kUser, kPwd, 1, "Cafe & Bar = 5G", 6, 0, 3, 1, 0, 0, "", "",
                  "", "", 0, 0, 0, 0, "secret & = key");
  client->setFtp("127.0.0.1", port, kUser, kPwd, "ftp.example", "ftp user", "f=p&", 2121, 30);
  client->setAlarm("127.0.0.1", port, kUser, kPwd, 0, 7, 0, 1, 2, 1, 0, 1, 60, 1);
  // Each CGI is waited for by its own count, so the order in which the camera gets the four
  // requests does not matter.
  ASSERT_TRUE(waitForCgi("set_users.cgi", 1));
  ASSERT_TRUE(waitForCgi("set_alarm.cgi", 1));
  ASSERT_TRUE(waitForCgi("set_ftp.cgi", 1));
  ASSERT_TRUE(waitForCgi("set_wifi.cgi", 1));

  auto& kept = camera->settings();
  EXPECT_EQ(kept.value("user1_name"), "guest one");
  EXPECT_EQ(kept.value("user1_pwd"), "g&=1");
  EXPECT_EQ(kept.value("user2_pwd"), awkward);
  EXPECT_EQ(kept.value("user3_pwd"), "x y");
  EXPECT_EQ(kept.value("wifi_ssid"), "Cafe & Bar = 5G");
  EXPECT_EQ(kept.value("wifi_wpa_psk"), "secret & = key");
  EXPECT_EQ(kept.value("wifi_channel"), "6");
  EXPECT_EQ(kept.value("ftp_user"), "ftp user");
  EXPECT_EQ(kept.value("ftp_pwd"), "f=p&");
  EXPECT_EQ(kept.value("ftp_port"), "2121");
  // Neither motion nor input armed: the schedule is off, every period still armed.
  EXPECT_EQ(kept.value("alarm_schedule_enable"), "0");
  EXPECT_EQ(kept.value("alarm_motion_sensitivity"), "7");
  EXPECT_EQ(kept.value("alarm_record"), "1");
  EXPECT_EQ(kept.value("alarm_upload_interval"), "60");
  // Three words stand in for the whole weekly table; -1 has every bit set.
  for (const char* word : {"alarm_schedule_sun_0", "alarm_schedule_wed_1", "alarm_schedule_sat_2"})
    EXPECT_EQ(kept.value(word), "-1") << word;

  // A later get shows what was set.
  ASSERT_TRUE(get(HTTP_PARAM_USER));
  // Exactly one record: the set requests above delivered none. This get still logs in with kPwd,
  // although user3_pwd was set to another value.
  ASSERT_EQ(answers.users.size(), 1u);
  EXPECT_STREQ(answers.users[0].pwd2, awkward.c_str());
}

TEST_F(NetWorkUtilesTest, WrongPasswordIsReportedAsRefusedLogin) {
  // get() is true here because a refusal also ends the wait; the verdict is in checks, and no user
  // record may come with it.
  ASSERT_TRUE(get(HTTP_PARAM_USER, "wrong"));
  ASSERT_EQ(answers.checks.size(), 1u);
  EXPECT_EQ(answers.checks[0].result, 0);
  EXPECT_EQ(answers.checks[0].ip, "127.0.0.1");
  EXPECT_EQ(answers.checks[0].port, port);
  EXPECT_EQ(answers.checks[0].pwd, "wrong");
  EXPECT_TRUE(answers.users.empty());
}

TEST_F(NetWorkUtilesTest, FirstReplyOfASetRequestConfirmsTheLogin) {
  client->setRoot("127.0.0.1", port, "reboot.cgi", kUser, kPwd);
  // Waits on the verdict instead of paramType(), which could already be HTTP_PARAM_NONE before any
  // reply was read.
  ASSERT_TRUE(pumpUntil([&] { return !answers.checks.empty(); }));
  EXPECT_EQ(answers.checks[0].result, 1);
  EXPECT_EQ(client->paramType(), HTTP_PARAM_NONE);
}

TEST_F(NetWorkUtilesTest, RefusedConnectionReportsConnectFailed) {
  // Relies on nothing listening on port 1 of the test machine, so that the connection is refused
  // at once instead of timing out.
  client->getCameraParam("127.0.0.1", "1", kUser, kPwd, HTTP_PARAM_USER);
  ASSERT_TRUE(pumpUntil([&] { return !answers.failures.empty(); }));
  EXPECT_EQ(answers.failures, std::vector<std::string>{"127.0.0.1"});
  EXPECT_TRUE(answers.users.empty());
}

TEST_F(NetWorkUtilesTest, AReplyBeyondItsKindsLimitFailsCleanly) {
  struct Case {
    const char* name;
    int type;
    size_t padding;
    bool delivered;
  };
  // Each kind is tried on both sides of its limit, which puts the picture limit between 3 and 5
  // MiB and the text limit between 200 and 300 KiB. The 3 MiB picture also shows that pictures are
  // not held to the text limit.
  const Case cases[] = {
      {"picture of 3 MiB", HTTP_PARAM_SNAPSHOT, 3 << 20, true},
      {"picture of 5 MiB", HTTP_PARAM_SNAPSHOT, 5 << 20, false},
      {"text of 200 KiB", HTTP_PARAM_USER, 200 << 10, true},
      {"text of 300 KiB", HTTP_PARAM_USER, 300 << 10, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    orvella::HttpCameraConfig config;
    config.user = kUser;
    config.pwd = kPwd;
    config.replyPadding = c.padding;
    orvella::SimHttpCamera padded(config);
    ASSERT_TRUE(padded.ok());
    // Emptied by assignment, not replaced: the client keeps a pointer to this very object. The
    // client is reused too, so a case that follows a failed one shows that the failure did not
    // block later requests.
    answers = Answers();
    if (c.type == HTTP_PARAM_SNAPSHOT) {
      client->downloadSnapshot("127.0.0.1", std::to_string(padded.port()), kUser, kPwd, c.type);
    } else {
      client->getCameraParam("127.0.0.1", std::to_string(padded.port()), kUser, kPwd, c.type);
    }
    // Any outcome ends the wait, so an unexpected failure shows up in the checks below without
    // using up the time limit.
    ASSERT_TRUE(pumpUntil([&] {
      return answers.snapshots.size() + answers.users.size() + answers.failures.size() > 0;
    }));
    EXPECT_EQ(answers.failures.empty(), c.delivered);
    EXPECT_EQ(answers.snapshots.size() + answers.users.size(), c.delivered ? 1u : 0u);
  }
}

TEST_F(NetWorkUtilesTest, SnapshotsAskedInOneGoEachReachTheirCamera) {
  orvella::HttpCameraConfig second;
  // A second loopback address, because the answers carry only the address and not the port; two
  // cameras on one address could not be told apart.
  second.address = "127.0.0.2";
  second.user = kUser;
  second.pwd = kPwd;
  orvella::SimHttpCamera other(second);
  ASSERT_TRUE(other.ok());
  // Both requests are made before the loop is pumped again, so the second is asked while the first
  // is still open.
  client->downloadSnapshot("127.0.0.1", port, kUser, kPwd, HTTP_PARAM_SNAPSHOT);
  client->downloadSnapshot("127.0.0.2", std::to_string(other.port()), kUser, kPwd,
                           HTTP_PARAM_SNAPSHOT);
  ASSERT_TRUE(pumpUntil([&] { return answers.snapshots.size() == 2; }));
  // Keyed by address, so the order of arrival is free. Two pictures from the same camera would
  // collapse into one entry and fail the size check below.
  std::map<std::string, orvella::ImagePtr> byCamera(answers.snapshots.begin(),
                                                    answers.snapshots.end());
  ASSERT_EQ(byCamera.size(), 2u);
  for (const auto& [ip, image] : byCamera) {
    ASSERT_NE(image, nullptr) << ip;
    EXPECT_EQ(image->width(), 320);
    EXPECT_EQ(image->height(), 240);
  }
  EXPECT_EQ(client->paramType(), HTTP_PARAM_NONE);
}

TEST_F(NetWorkUtilesTest, WifiParametersChainIntoTheScanWhichIsAskedAgainWhileEmpty) {
  // Three empty answers are asked again; the fourth is delivered.
  camera->settings().setPendingEmptyScans(3);
  // Only the parameters are asked for here; the client starts the scan by itself, so get() may
  // return before the scan is done and the access points need their own wait.
  ASSERT_TRUE(get(HTTP_PARAM_WIFI));
  ASSERT_TRUE(pumpUntil([&] { return answers.aps.size() == 3; }));
  // Three empty answers plus the one that was delivered: 3 + 1 = 4.
  EXPECT_EQ(camera->settings().requestCount("get_wifi_scan_result.cgi"), 4);
  ASSERT_EQ(answers.wifis.size(), 1u);
  EXPECT_STREQ(answers.wifis[0].ssid, "HomeNet");
  EXPECT_STREQ(answers.aps[1].ssid, "Office 5G");
  EXPECT_EQ(answers.aps[2].channel, 11);
  // Access points arrive one per callback, and bEnd is set on the last one only.
  EXPECT_EQ((std::vector<int>{answers.aps[0].bEnd, answers.aps[1].bEnd, answers.aps[2].bEnd}),
            (std::vector<int>{0, 0, 1}));
  EXPECT_EQ(client->wifiscanType(), HTTP_PARAM_WIFI_SCAN);
}

TEST_F(NetWorkUtilesTest, TheScanIsDeliveredWhileAGetRequestIsAwaited) {
  // A camera that takes the connection and never answers keeps a snapshot awaited.
  const int silent = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  ASSERT_EQ(bind(silent, reinterpret_cast<sockaddr*>(&a), len), 0);
  ASSERT_EQ(listen(silent, 4), 0);
  getsockname(silent, reinterpret_cast<sockaddr*>(&a), &len);
  // One empty answer makes the client ask for the scan again, so the repeat has to get through
  // while the snapshot is pending as well.
  camera->settings().setPendingEmptyScans(1);
  ASSERT_TRUE(get(HTTP_PARAM_WIFI));
  // Sent once the Wi-Fi parameters are in, because get() waits for the awaited type to clear; from
  // here on the snapshot is what the client awaits.
  client->downloadSnapshot("127.0.0.1", std::to_string(ntohs(a.sin_port)), kUser, kPwd,
                           HTTP_PARAM_SNAPSHOT);
  // EXPECT instead of ASSERT, so that the socket is still closed when the scan never comes.
  EXPECT_TRUE(pumpUntil([&] { return answers.aps.size() == 3; }));
  // Shows that the snapshot was still unanswered when the scan came through, which is the
  // situation under test.
  EXPECT_TRUE(answers.snapshots.empty());
  close(silent);
}

}  // namespace
