/*
 * Feeds reply bodies to a command channel and checks which callbacks come out, in what order and
 * with what contents. Most tests use a session with one receiver in every slot and call
 * ProcessCommand directly, so the callbacks are done when the call returns. Others send framed
 * bytes through ReceiveOneReply, or run a callback on a second thread to see how clearing a slot
 * waits for it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/core/CommandProtocolFixture.h"

namespace {

const char* const kDid = "ORVA-000123-XYZAB";

using Calls = std::vector<std::string>;

// A session with one receiver in every slot.
struct Session {
  CapturingChannel ch{kDid, "admin", "pw"};
  RecordingReceiver r;
  Session() { ReceiveEverything(ch, r); }
  // The body goes in with its length and without a frame header; the type is passed separately.
  void reply(int type, const std::string& body) {
    ch.ProcessCommand(type, reinterpret_cast<const uint8_t*>(body.data()),
                      static_cast<int>(body.size()));
  }
};

// Has no mailssl key. Cases append it when they expect a mail record, because the mail callback
// comes only when that key is present.
const std::string kMail =
    "var mail_sender=\"cam@x.org\";\r\nvar mail_receiver1=\"me@x.org\";\r\n"
    "var mail_receiver2=\"\";\r\nvar mail_receiver3=\"\";\r\nvar mail_receiver4=\"\";\r\n"
    "var mail_svr=\"smtp.x.org\";\r\nvar mail_user=\"cam\";\r\nvar mail_pwd=\"mp\";\r\n"
    "var mail_port=465;\r\n";
const std::string kParams =
    "var wifi_enable=1;\r\nvar wifi_ssid=\"home\";\r\nvar wifi_wpa_psk=\"k\";\r\n"
    "var user1_name=\"g\";\r\nvar user1_pwd=\"\";\r\nvar user2_name=\"o\";\r\n"
    "var user2_pwd=\"op\";\r\nvar user3_name=\"admin\";\r\nvar user3_pwd=\"pw\";\r\n"
    "var ftp_svr=\"ftp.x.org\";\r\nvar ftp_user=\"f\";\r\nvar ftp_pwd=\"fp\";\r\n"
    "var ftp_dir=\"/\";\r\nvar ftp_port=21;\r\nvar ftp_mode=0;\r\nvar ftp_upload_interval=5;\r\n" +
    kMail + "var now=1700000000;\r\nvar tz=-28800;\r\nvar alarm_motion_armed=1;\r\n";

// Expected calls are compared as whole lists, so a callback that is extra, missing or out of order
// fails the case.
TEST(CommandReply, DispatchTable) {
  struct Case {
    const char* name;
    int type;
    std::string body;
    Calls calls;
  };
  // A set reply without a result key reports -1, while a login reply without one reports nothing.
  // For 0x6002 the wifi, date and alarm records are delivered even when their keys are absent, but
  // users, FTP and mail only when theirs are found. ParamNotify shows its type in decimal: 24579
  // is 0x6003.
  const Case cases[] = {
      {"set result 0", 0x6011, "var result=0;\r\n", {"setResult 0"}},
      {"set result without key", 0x6011, "var other=1;\r\n", {"setResult -1"}},
      {"login accepted", 0x60A0, "var result=0;\r\n", {}},
      {"login refused: status 8 to both status receivers",
       0x60A0,
       "var result=-1;\r\n",
       {std::string("PPPPStatus ") + kDid + " 0 8", std::string("PPPPStatus ") + kDid + " 0 8"}},
      {"login reply without result", 0x60A0, "var user=admin;\r\n", {}},
      {"all parameters",
       0x6002,
       kParams + "var mailssl=1;\r\n",
       {"WifiProtocolResult", "UserProtocolResult", "FtpProtocolResult", "MailProtocolResult",
        "DateTimeProtocolResult", "AlarmProtocolResult"}},
      {"all parameters, mail without mailssl",
       0x6002,
       kParams,
       {"WifiProtocolResult", "UserProtocolResult", "FtpProtocolResult", "DateTimeProtocolResult",
        "AlarmProtocolResult"}},
      {"parameters without users or ftp",
       0x6002,
       "var wifi_enable=0;\r\n",
       {"WifiProtocolResult", "DateTimeProtocolResult", "AlarmProtocolResult"}},
      {"camera params", 0x6003, "var resolution=8;\r\nvar flip=2;\r\n", {"ParamNotify 24579"}},
      {"camera params refused", 0x6003, "var result=-1;\r\n", {}},
      {"camera params with result 0",
       0x6003,
       "var result=0;\r\nvar vhue=3;\r\n",
       {"ParamNotify 24579"}},
      {"sd record params", 0x6006, "var record_timer=15;\r\n", {"SDCardProtocolResult"}},
      {"status", 0x6001, "var alias=\"cam\";\r\n", {}},
      {"ptz", 0x6005, "var led_mode=1;\r\n", {}},
      {"unknown", 0x7000, "var result=0;\r\n", {}},
      {"wifi scan without ap_number", 0x602A, "var result=0;\r\n", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new session for each case keeps the calls of one from showing up in the next.
    Session s;
    s.reply(c.type, c.body);
    EXPECT_EQ(s.r.calls, c.calls);
  }
}

TEST(CommandReply, ParsedRecordsReachTheReceiver) {
  Session s;
  // One body fills six records; the checks below take a single field from each to show that every
  // record got its own keys.
  s.reply(0x6002, kParams + "var mailssl=1;\r\n");
  EXPECT_STREQ(s.r.wifi.ssid, "home");
  EXPECT_STREQ(s.r.users.user3, "admin");
  EXPECT_STREQ(s.r.users.DID, kDid) << "the session's DID goes into the user record";
  EXPECT_EQ(s.r.ftp.upload_interval, 5);
  EXPECT_EQ(s.r.mail.port, 465);
  EXPECT_EQ(s.r.datetime.tz, -28800);
  EXPECT_EQ(s.r.alarm.motion_armed, 1);

  // flip is left out on purpose. Its place is the eighth int, between mode 2 and frame rate 25, so
  // the 0 there also shows that later values do not move up.
  s.reply(0x6003,
          "var resolution=8;\r\nvar vbright=100;\r\nvar vcontrast=120;\r\nvar vhue=3;\r\n"
          "var vsaturation=128;\r\nvar OSDEnable=1;\r\nvar mode=2;\r\nvar enc_framerate=25;\r\n");
  EXPECT_EQ(s.r.params, (std::vector<int>{8, 100, 120, 3, 128, 1, 2, 0, 25}))
      << "nine ints in order; a missing key (flip) leaves 0";
}

TEST(CommandReply, WifiScanMarksOnlyTheLastEntry) {
  Session s;
  // With ap_number=3 the entries 0, 1 and 2 are reported and only index 2 carries the end flag.
  // The security value belongs to index 2 alone, so it must turn up in the last record. The names
  // have a space before '=', which the parser has to accept.
  s.reply(0x602A,
          "var ap_number=3;\r\nvar ap_ssid[0] =\"a\";\r\nvar ap_ssid[1] =\"b\";\r\n"
          "var ap_ssid[2] =\"c\";\r\nvar ap_security[2]=4;\r\n");
  EXPECT_EQ(s.r.calls, (Calls{"WifiScanProtocolResult a 0", "WifiScanProtocolResult b 0",
                              "WifiScanProtocolResult c 1"}));
  EXPECT_EQ(s.r.aps.back().security, 4);
}

TEST(CommandReply, RecordFilesUntilTheSearchIsOver) {
  // record_num0 gives the number of files, and PageCount is repeated in each callback. The end
  // flag is 1 only for the third file, c.h264.
  const std::string list =
      "var record_num0=3;\r\nvar PageCount=2;\r\nvar record_name0[0]=\"a.h264\";\r\n"
      "var record_size0[0]=10;\r\nvar record_name0[1]=\"b.h264\";\r\nvar record_size0[1]=20;\r\n"
      "var record_name0[2]=\"c.h264\";\r\nvar record_size0[2]=30;\r\n";
  Session s;
  s.reply(0x6007, list);
  EXPECT_EQ(s.r.calls, (Calls{"SDCardRecordFileSearchResult a.h264 10 0 2",
                              "SDCardRecordFileSearchResult b.h264 20 0 2",
                              "SDCardRecordFileSearchResult c.h264 30 1 2"}));

  Session over;
  // Once the search is marked as over, the same list produces no callbacks at all.
  over.ch.SetSDCardOver(1);
  over.reply(0x6007, list);
  EXPECT_TRUE(over.r.calls.empty());
}

TEST(CommandReply, SnapshotBytesAndClearedSlots) {
  Session s;
  // The explicit length 6 is needed: built from a plain C string, the text would end at the third
  // byte and keep only FF D8.
  const std::string jpeg("\xFF\xD8\x00\x01\xFF\xD9", 6);  // binary: NULs must survive
  s.reply(0x6015, jpeg);
  // The picture is reported once, although the receiver also sits in the play view slot.
  EXPECT_EQ(s.r.calls, Calls{std::string("SnapshotNotify ") + kDid});
  EXPECT_EQ(s.r.snapshot, jpeg);

  s.r.calls.clear();
  // These four slots are the ones the replies below would report to; with them empty, each reply
  // has to be processed without a call.
  s.ch.SetStatusDelegate(nullptr);
  s.ch.SetPlayViewDelegate(nullptr);
  s.ch.SetResultDelegate(nullptr);
  s.ch.SetWifiParamDelegate(nullptr);
  s.reply(0x6015, jpeg);
  s.reply(0x60A0, "result=1;");
  s.reply(0x6011, "result=0;");
  s.reply(0x602A, "ap_number=2;");
  EXPECT_TRUE(s.r.calls.empty());
}

// Builds a reply as it arrives on the wire: an 8-byte head, then the body. The length field has 16
// bits, so a body has to stay below 65536 bytes.
std::string frame(uint16_t magic, uint16_t type, const std::string& body) {
  uint8_t h[CMD_HEAD::kSize];
  CMD_HEAD{magic, type, static_cast<uint16_t>(body.size()), 0}.Store(h);
  return std::string(reinterpret_cast<char*>(h), sizeof h) + body;
}

TEST(CommandReply, ReaderOverAByteStream) {
  Session s;
  // Five frames: a result, one with an empty body, another result, one with the wrong magic, and a
  // valid one that must not be reached because reading stops before it.
  const std::string stream = frame(0x0A01, 0x6011, "result=0;") + frame(0x0A01, 0x6001, "") +
                             frame(0x0A01, 0x6011, "result=5;") + frame(0x0B02, 0x6011, "x") +
                             frame(0x0A01, 0x6011, "result=9;");
  size_t at = 0;
  // Stands in for the connection: it returns 0 after delivering exactly n bytes, or -3 without
  // consuming anything when fewer are left.
  auto read = [&](void* buffer, int n) {
    if (stream.size() - at < static_cast<size_t>(n)) return -3;
    memcpy(buffer, stream.data() + at, n);
    at += n;
    return 0;
  };
  std::vector<int> results;
  // The limit of 10 only keeps the loop finite; it should end at the first return value other than
  // 1. Only the number of entries in results matters.
  for (int i = 0; i < 10 && s.ch.ReceiveOneReply(read) == 1; ++i) results.push_back(i);
  EXPECT_EQ(results.size(), 3u) << "two replies and an empty one, then the bad magic stops it";
  EXPECT_EQ(s.r.calls, (Calls{"setResult 0", "setResult 5"}));

  Session cut;
  // Twelve bytes are the whole 8-byte head, which announces 9 bytes of body, and just the first 4
  // of those.
  const std::string shortStream = frame(0x0A01, 0x6011, "result=0;").substr(0, 12);
  // Both readers share this offset, so it has to go back to the start for the second stream.
  at = 0;
  auto readShort = [&](void* buffer, int n) {
    if (shortStream.size() - at < static_cast<size_t>(n)) return -3;
    memcpy(buffer, shortStream.data() + at, n);
    at += n;
    return 0;
  };
  EXPECT_EQ(cut.ch.ReceiveOneReply(readShort), 0) << "a body cut short stops the reader";
  EXPECT_TRUE(cut.r.calls.empty());
}

// A receiver that is clearing its slot must wait for a callback still running on it.
TEST(CommandReply, ClearingASlotWaitsForItsCallback) {
  // Holds the callback open: entered tells the test that it is running, and release lets it
  // return. The 10-second limit keeps a failed test from hanging.
  struct Blocking : RecordingReceiver {
    std::mutex m;
    std::condition_variable cv;
    bool entered = false, release = false;
    void AlarmProtocolResult(tag_STRU_ALARM_PARAMS) override {
      std::unique_lock<std::mutex> lock(m);
      entered = true;
      cv.notify_all();
      cv.wait_for(lock, std::chrono::seconds(10), [&] { return release; });
    }
  } receiver;
  CapturingChannel ch(kDid, "admin", "pw");
  ch.SetAlarmDelegate(&receiver);
  std::thread replies([&] {
    const std::string body = "alarm_motion_armed=1;";
    ch.ProcessCommand(0x6002, reinterpret_cast<const uint8_t*>(body.data()),
                      static_cast<int>(body.size()));
  });
  {
    // Waiting for entered makes sure the callback is in progress before the other thread tries to
    // clear the slot.
    std::unique_lock<std::mutex> lock(receiver.m);
    ASSERT_TRUE(
        receiver.cv.wait_for(lock, std::chrono::seconds(10), [&] { return receiver.entered; }));
  }
  std::atomic<bool> cleared{false};
  std::thread clearer([&] {
    ch.SetAlarmDelegate(nullptr);
    cleared = true;
  });
  // Gives the clearing thread time to reach the setter. On a slow machine the pause may be too
  // short, which makes the check below prove less but does not make it fail.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(cleared) << "the setter returned while the callback ran";
  {
    // release is set under the mutex so that the change cannot fall between the callback's test of
    // the flag and its going to sleep, where the wake-up would be lost.
    std::lock_guard<std::mutex> lock(receiver.m);
    receiver.release = true;
  }
  receiver.cv.notify_all();
  replies.join();
  clearer.join();
  EXPECT_TRUE(cleared);
}

}  // namespace
