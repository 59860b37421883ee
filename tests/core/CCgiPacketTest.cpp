/*
 * Feeds CCgiPacket replies in the camera's `var key=value;` form and checks both the return codes
 * and the record fields. The scanners SscanfString and SscanfInt are pinned down first with tables
 * of edge cases, and the tests after them cover the unpackers that fill whole records. Records
 * start out zeroed, so a field that was not written shows as 0 or empty. Most unpackers answer 1
 * for success and 0 for failure, but UnpacketSetResult hands back the camera's own number.
 */
#include "core/CCgiPacket.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

// Zeroing bytewise suits only plain records without constructors or owning members. The unpackers
// leave fields of missing optional keys alone, so without this a test would compare leftover stack
// bytes.
template <class Record>
Record zeroed() {
  Record r;
  memset(&r, 0, sizeof r);
  return r;
}

TEST(CCgiPacket, SscanfStringCases) {
  // 128 bytes is the longest quoted value that is accepted, so these two strings sit on either
  // side of the limit.
  const std::string v128(128, 'k'), v129(129, 'k');
  struct Case {
    const char* name;
    std::string text;
    const char* key;
    int result;
    std::string value;  // as the 64-byte field holds it
  };
  // A key is found as plain text anywhere in the reply, so "pwd=" also matches the end of
  // "ftp_pwd=" and the order of the keys decides. Of 128 bytes the 64-byte field keeps 63 plus the
  // terminator. In the last row 62 letters and a three-byte character make 65 bytes: a cut at 63
  // would leave the character's first byte alone, so it is dropped whole and 62 remain.
  const Case cases[] = {
      {"plain", "var wifi_ssid=\"home\";\r\n", "wifi_ssid=", 1, "home"},
      {"empty value", "var wifi_ssid=\"\";", "wifi_ssid=", 1, ""},
      {"first occurrence wins", "a=\"one\"; a=\"two\";", "a=", 1, "one"},
      {"found inside a longer key", "var ftp_pwd=\"secret\"; var pwd=\"x\";", "pwd=", 1, "secret"},
      {"no closing quote", "var wifi_ssid=\"home;", "wifi_ssid=", 0, ""},
      {"number, not quoted", "var wifi_ssid=5;", "wifi_ssid=", 0, ""},
      {"missing", "var other=\"x\";", "wifi_ssid=", 0, ""},
      {"128 bytes accepted, cut to the field", "k=\"" + v128 + "\";", "k=", 1, v128.substr(0, 63)},
      {"129 bytes refused", "k=\"" + v129 + "\";", "k=", 0, ""},
      {"bytes as sent, UTF-8 or not", "k=\"Caf\xE9\xFF \xD6\xD0\";", "k=", 1,
       "Caf\xE9\xFF \xD6\xD0"},
      {"cut between characters, never inside one", "k=\"" + std::string(62, 'k') + "中\";", "k=", 1,
       std::string(62, 'k')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared for each row, so a refused value has to leave the field empty to pass.
    char field[64] = {};
    EXPECT_EQ(CCgiPacket::SscanfString(c.text.c_str(), c.key, field), c.result);
    EXPECT_EQ(std::string(field), c.value);
  }
}

TEST(CCgiPacket, AValueAsWideAsTheFieldKeepsItsTerminator) {
  auto r = zeroed<tag_STRU_WIFI_PARAMS>();
  const std::string v128(128, 'p');
  memset(r.key1, 'X', sizeof r.key1);  // the neighbour field must stay untouched
  ASSERT_EQ(CCgiPacket().UnpacketWifiParams(("wifi_wpa_psk=\"" + v128 + "\"").c_str(), r), 1);
  // The field is 128 bytes wide and the value fills it, so the last byte must give way to the
  // terminator and 127 remain. A terminator written at index 128 would turn key1[0] from 'X' into
  // 0, which the next check would catch.
  EXPECT_EQ(std::string(r.wpa_psk), v128.substr(0, 127));
  EXPECT_EQ(r.key1[0], 'X');
}

TEST(CCgiPacket, SscanfIntCases) {
  struct Case {
    const char* name;
    const char* text;
    const char* key;
    int result;
    int value;  // starts at 99
  };
  // Result 1 means only that the key was found: "tz=;" gives 1 and leaves the 99 in place.
  // 99999999999 does not fit an int and ends up as the largest one, not as a wrapped number.
  const Case cases[] = {
      {"plain", "var tz=-28800;", "tz=", 1, -28800},
      {"found inside a longer key", "var alarm_motion_armed=1; var motion_armed=0;",
       "motion_armed=", 1, 1},
      {"no digits leave the value", "var tz=;", "tz=", 1, 99},
      {"missing", "var now=5;", "tz=", 0, 99},
      {"too large saturates", "now=99999999999;", "now=", 1, 2147483647},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int value = 99;
    EXPECT_EQ(CCgiPacket::SscanfInt(c.text, c.key, value), c.result);
    EXPECT_EQ(value, c.value);
  }
}

TEST(CCgiPacket, RequiredKeysStopTheParse) {
  CCgiPacket p;
  // This reply carries each key the camera parser insists on. The shortened one below stops after
  // vbright, so the search for a later key fails.
  const char* camera =
      "var resolution=8;\r\nvar vbright=100;\r\nvar vcontrast=120;\r\nvar vhue=0;\r\n"
      "var vsaturation=128;\r\nvar enc_framerate=25;\r\nvar flip=3;\r\n";
  auto cam = zeroed<tag_STRU_CAMERA_PARAMS>();
  EXPECT_EQ(p.UnpacketCameraParam(camera, cam), 1);
  EXPECT_EQ(cam.resolution, 8);
  EXPECT_EQ(cam.enc_framerate, 25);
  EXPECT_EQ(cam.flip, 3);
  auto partial = zeroed<tag_STRU_CAMERA_PARAMS>();
  EXPECT_EQ(p.UnpacketCameraParam("var resolution=8;\r\nvar vbright=100;\r\n", partial), 0);

  // user1_pwd is present but empty, which counts as found. An account without a password must not
  // end the parse.
  const char* users =
      "var user1_name=\"guest\";\r\nvar user1_pwd=\"\";\r\nvar user2_name=\"op\";\r\n"
      "var user2_pwd=\"op1\";\r\nvar user3_name=\"admin\";\r\nvar user3_pwd=\"s3cret\";\r\n";
  auto u = zeroed<tag_STRU_USER_INFO>();
  EXPECT_EQ(p.UnpacketUserinfo(users, u), 1);
  EXPECT_STREQ(u.user3, "admin");
  EXPECT_STREQ(u.pwd3, "s3cret");
  auto u2 = zeroed<tag_STRU_USER_INFO>();
  // The reply ends after the first account, so the keys of the second are missing and the parse
  // fails.
  EXPECT_EQ(p.UnpacketUserinfo("var user1_name=\"guest\";\r\nvar user1_pwd=\"\";\r\n", u2), 0);

  const char* ftp =
      "var ftp_svr=\"ftp.example.org\";\r\nvar ftp_user=\"cam\";\r\nvar ftp_pwd=\"pw\";\r\n"
      "var ftp_dir=\"/up\";\r\nvar ftp_port=21;\r\nvar ftp_mode=1;\r\n"
      "var ftp_upload_interval=30;\r\n";
  auto f = zeroed<tag_STRU_FTP_PARAMS>();
  EXPECT_EQ(p.UnpacketFtpParam(ftp, f), 1);
  EXPECT_STREQ(f.dir, "/up");
  EXPECT_EQ(f.upload_interval, 30);
  auto f2 = zeroed<tag_STRU_FTP_PARAMS>();
  // Everything from ftp_pwd on is missing here, although the first two keys can be read.
  EXPECT_EQ(p.UnpacketFtpParam("var ftp_svr=\"s\";\r\nvar ftp_user=\"u\";\r\n", f2), 0);
}

TEST(CCgiPacket, MailWithoutSslKeyFailsAfterCopyingTheTexts) {
  const std::string texts =
      "var mail_sender=\"cam@example.org\";\r\nvar mail_receiver1=\"me@example.org\";\r\n"
      "var mail_receiver2=\"\";\r\nvar mail_receiver3=\"\";\r\nvar mail_receiver4=\"\";\r\n"
      "var mail_svr=\"smtp.example.org\";\r\nvar mail_user=\"cam\";\r\nvar mail_pwd=\"pw\";\r\n"
      "var mail_port=25;\r\n";
  CCgiPacket p;
  auto m = zeroed<tag_STRU_MAIL_PARAMS>();
  // A result of 0 does not mean an untouched record: the texts and the port were copied before the
  // missing key was noticed. A caller that wants all or nothing has to parse into a spare record.
  EXPECT_EQ(p.UnpacketMailParam(texts.c_str(), m), 0);
  EXPECT_STREQ(m.svr, "smtp.example.org");
  EXPECT_EQ(m.port, 25);

  auto full = zeroed<tag_STRU_MAIL_PARAMS>();
  // The same texts with the one key added succeed, which shows that nothing else was missing. This
  // key has no underscore, unlike the other mail keys.
  EXPECT_EQ(p.UnpacketMailParam((texts + "var mailssl=1;\r\n").c_str(), full), 1);
  EXPECT_EQ(full.ssl, 1);
}

// The announced number and the entries written are separate, so a reply can announce a count it
// does not back up. The blank before "=" after ap_ssid[n], which the other keys lack, is part of
// the format the parser has to match. Channels run from 1 to 11 and start over.
std::string wifiScanReply(int apNumber, int entries) {
  std::string text = "var ap_number=" + std::to_string(apNumber) + ";\r\n";
  for (int i = 0; i < entries; ++i) {
    const std::string n = std::to_string(i);
    text += "var ap_ssid[" + n + "] =\"net" + n + "\";\r\nvar ap_mac[" + n +
            "]=\"00:11:22:33:44:" + n + "\";\r\nvar ap_security[" + n + "]=3;\r\nvar ap_dbm0[" + n +
            "]=\"-40\";\r\n" + "var ap_dbm1[" + n + "]=\"-42\";\r\nvar ap_mode[" + n +
            "]=0;\r\nvar ap_channel[" + n + "]=" + std::to_string(1 + i % 11) + ";\r\n";
  }
  return text;
}

TEST(CCgiPacket, WifiScanListCounts) {
  struct Case {
    const char* name;
    std::string text;
    int result;
    int count;
  };
  // The list keeps at most 50 entries, however many are announced. An announced count of 0 or less
  // is a failure with count 0, the same as a reply without the count.
  const Case cases[] = {
      {"three", wifiScanReply(3, 3), 1, 3},
      {"60 announced, 50 kept", wifiScanReply(60, 60), 1, 50},
      {"none announced", wifiScanReply(0, 0), 0, 0},
      {"negative", wifiScanReply(-2, 0), 0, 0},
      {"missing key", "var ap_ssid[0] =\"x\";", 0, 0},
  };
  CCgiPacket p;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto list = std::make_unique<tag_STRU_WIFI_SEARCH_RESULT_LIST>();
    memset(list.get(), 0, sizeof *list);
    EXPECT_EQ(p.UnpacketWifiSearchResult(c.text.c_str(), *list), c.result);
    EXPECT_EQ(list->count, c.count);
    if (c.count > 0) {
      // Checks the last entry kept, where an index error would show first. For 60 announced that
      // is entry 49: "net49" on channel 1 + 49 % 11 = 6.
      const auto& last = list->wifi[c.count - 1];
      EXPECT_EQ(std::string(last.ssid), "net" + std::to_string(c.count - 1));
      EXPECT_EQ(last.security, 3);
      EXPECT_STREQ(last.dbm1, "-42");
      EXPECT_EQ(last.channel, 1 + (c.count - 1) % 11);
    }
  }
}

TEST(CCgiPacket, RecordFileListCountAndPages) {
  CCgiPacket p;
  auto list = std::make_unique<tag_STRU_RECORD_FILE_LIST>();
  memset(list.get(), 0, sizeof *list);
  // Entry 1 has a size but no name. The parse must go on and must not move entry 2 up into its
  // place.
  const char* text =
      "var record_num0=3;\r\nvar PageCount=2;\r\n"
      "var record_name0[0]=\"20240101120000_010.h264\";\r\nvar record_size0[0]=1048576;\r\n"
      "var record_size0[1]=2048;\r\n"
      "var record_name0[2]=\"20240101130000_010.h264\";\r\nvar record_size0[2]=4096;\r\n";
  ASSERT_EQ(p.UnpacketSdCardRecordFileList(text, *list), 1);
  EXPECT_EQ(list->count, 3);
  EXPECT_EQ(list->PageCount, 2);
  EXPECT_STREQ(list->recordfile[0].name, "20240101120000_010.h264");
  EXPECT_EQ(list->recordfile[0].size, 1048576);
  EXPECT_STREQ(list->recordfile[1].name, "") << "missing name key leaves the entry's name empty";
  EXPECT_EQ(list->recordfile[1].size, 2048);
  EXPECT_EQ(list->recordfile[2].size, 4096);

  // Clears the results of the first reply, or its count of 3 and PageCount of 2 could hide a wrong
  // result below.
  memset(list.get(), 0, sizeof *list);
  EXPECT_EQ(p.UnpacketSdCardRecordFileList("var record_num0=0;\r\nvar PageCount=1;", *list), 0);
  EXPECT_EQ(p.UnpacketSdCardRecordFileList("var PageCount=1;", *list), 0);
  // The count is capped at 1000 although 5000 are announced, and it succeeds without a single
  // entry in the text. PageCount is 0 afterwards, so the 1 in the two failing replies has not
  // carried over.
  ASSERT_EQ(p.UnpacketSdCardRecordFileList("var record_num0=5000;", *list), 1);
  EXPECT_EQ(list->count, 1000);
  EXPECT_EQ(list->PageCount, 0);
}

TEST(CCgiPacket, OptionalKeyRecordsReadEveryWordInPlace) {
  std::string alarm =
      "var alarm_motion_armed=1;\r\nvar enable_alarm_audio=1;\r\n"
      "var alarm_motion_sensitivity=5;\r\nvar alarm_input_armed=0;\r\n"
      "var alarm_presetsit=7;\r\nvar alarm_snapshot=1;\r\n";
  std::string sd = "var record_cover_enable=1;\r\nvar record_timer=15;\r\nvar record_size=0;\r\n";
  // Each schedule word gets its own number, from 100 for the alarm and from 200 for the recording,
  // so a word stored in the wrong place or record shows. The key endings come from CCgiPacket
  // itself, which keeps the test in step with the parser's naming.
  for (int i = 0; i < kScheduleWords; ++i) {
    alarm += std::string("var alarm_schedule_") + CCgiPacket::ScheduleSuffix(i) + "=" +
             std::to_string(100 + i) + ";\r\n";
    sd += std::string("var record_schedule_") + CCgiPacket::ScheduleSuffix(i) + "=" +
          std::to_string(200 + i) + ";\r\n";
  }
  sd += "var record_sd_status=1;\r\nvar sdtotal=30000;\r\nvar sdfree=1200;\r\n";

  CCgiPacket p;
  auto a = zeroed<tag_STRU_ALARM_PARAMS>();
  EXPECT_EQ(p.UppacketAlarmParams(alarm.c_str(), a), 1);
  EXPECT_EQ(a.motion_armed, 1);
  EXPECT_EQ(a.motion_sensitivity, 5);
  EXPECT_EQ(a.presetsit, 7);
  EXPECT_EQ(a.snapshot, 1);
  EXPECT_EQ(a.record, 0) << "missing keys stay 0";
  EXPECT_EQ(a.schedule[0], 100);
  // Word 20 was written as 100 + 20.
  EXPECT_EQ(a.schedule[20], 120);

  auto s = zeroed<tag_STRU_SD_RECORD_PARAM>();
  EXPECT_EQ(p.UnpacketSdCardRecordParam(sd.c_str(), s), 1);
  EXPECT_EQ(s.record_timer, 15);
  EXPECT_EQ(s.record_schedule[3], 203);
  EXPECT_EQ(s.record_schedule[20], 220);
  EXPECT_EQ(s.sdtotal, 30000);
  EXPECT_EQ(s.sdfree, 1200);

  auto d = zeroed<tag_STRU_DATETIME_PARAMS>();
  EXPECT_EQ(p.UnpacketDatetimeParam("var now=1700000000;\r\nvar tz=-28800;\r\n", d), 1);
  EXPECT_EQ(d.now, 1700000000);
  EXPECT_EQ(d.tz, -28800);
  auto d1 = zeroed<tag_STRU_DATETIME_PARAMS>();
  // Here the time comes from now1, so 6 is expected and not the 5 of `now`. The missing tz does
  // not make the parse fail.
  EXPECT_EQ(p.UnpacketDDNSDatetimeParam("var now=5;\r\nvar now1=6;\r\nvar ntp_svr=\"pool\";", d1),
            1);
  EXPECT_EQ(d1.now, 6);
  EXPECT_STREQ(d1.ntp_svr, "pool");
}

// The camera's number is passed through as it is. A missing key also gives -1, so a caller cannot
// tell it from a camera that answered -1.
TEST(CCgiPacket, SetResult) {
  CCgiPacket p;
  EXPECT_EQ(p.UnpacketSetResult("var result=0;\r\n"), 0);
  EXPECT_EQ(p.UnpacketSetResult("var result=-1;\r\n"), -1);
  EXPECT_EQ(p.UnpacketSetResult("var result=3;\r\n"), 3);
  EXPECT_EQ(p.UnpacketSetResult("var other=0;\r\n"), -1);
}

}  // namespace
