/*
 * Checks the exact text that each camera operation puts into the command ring, along with its
 * return value. Requests are made on a connected channel and then taken out again, which also
 * checks their framing and empties the ring for the next one. Further tests cover refusal without
 * a connection or room, the escaping of values, field widths, the raw bytes of a record, and that
 * no password gets into the log.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/foundation/Log.h"
#include "tests/core/CommandProtocolFixture.h"

namespace {

const char* const kDid = "ORVA-000123-XYZAB";
// The account goes out twice, under two pairs of names. It matches only channels made with admin
// and pw. The decoder and camera control requests carry just the second pair, so their expected
// texts are written out in full.
const std::string kCreds = "loginuse=admin&loginpas=pw&user=admin&pwd=pw&";

// cgi has to end in '?' or '&', because the account pairs are appended directly.
std::string get(const std::string& cgi) { return "GET /" + cgi + kCreds; }

TEST(CommandRequest, EachOperationQueuesItsText) {
  CapturingChannel ch(kDid, "admin", "pw");
  ch.Connect();
  // SetAlarm takes no schedule argument and sends -1 for every word, so both alarm cases end with
  // this text.
  std::string all21;
  for (int i = 0; i < kScheduleWords; ++i) {
    all21 += std::string("schedule_") + CCgiPacket::ScheduleSuffix(i) + "=-1&";
  }
  tag_STRU_DATETIME_PARAMS dt{1700000000, -28800, 1, "time.nist.gov"};
  // With a time of 0 the now key is left out of the request, whereas the zone is sent in both
  // cases.
  tag_STRU_DATETIME_PARAMS dtNoNow{0, 3600, 0, "pool.ntp.org"};
  // Type 23 needs both ints, 8 bytes. The case that passes 4 gets 0 and queues nothing.
  int page[2] = {2, 314};

  struct Case {
    const char* name;
    // The lambda runs later, in the loop, so all cases share the one channel and find its ring
    // empty.
    std::function<int()> request;
    int result;
    std::string text;  // empty: nothing queued
  };
  // The return value is 1 when a request was queued and 0 for an unknown type or a page request
  // cut short; types 11 and 16 give -1 when their data has the wrong size or is missing. For PTZ,
  // 100 is sent as command 4 and 103 as command 0, both with onestep 0, while a plain 2 gets
  // onestep 1. The double '&' is part of the expected text.
  const Case cases[] = {
      {"snapshot", [&] { return ch.Snapshot(); }, 1, get("snapshot.cgi?")},
      {"camera params by get_cgi", [&] { return ch.get_cgi(0x6003); }, 1,
       get("get_camera_params.cgi?")},
      {"get_cgi of another type", [&] { return ch.get_cgi(0x6002); }, 0, ""},
      {"PTZ 100 is 4 without onestep", [&] { return ch.PTZ_Control(100); }, 1,
       "GET /decoder_control.cgi?command=4&onestep=0&&user=admin&pwd=pw&"},
      {"PTZ 3 keeps onestep 0", [&] { return ch.PTZ_Control(3); }, 1,
       "GET /decoder_control.cgi?command=3&onestep=0&&user=admin&pwd=pw&"},
      {"PTZ 2 gets onestep 1", [&] { return ch.PTZ_Control(2); }, 1,
       "GET /decoder_control.cgi?command=2&onestep=1&&user=admin&pwd=pw&"},
      {"PTZ 26 passes through", [&] { return ch.PTZ_Control(26); }, 1,
       "GET /decoder_control.cgi?command=26&onestep=0&&user=admin&pwd=pw&"},
      {"PTZ 103 is 0 without onestep", [&] { return ch.PTZ_Control(103); }, 1,
       "GET /decoder_control.cgi?command=0&onestep=0&&user=admin&pwd=pw&"},
      {"camera control", [&] { return ch.CameraControl(1, 128); }, 1,
       "GET /camera_control.cgi?param=1&value=128&&user=admin&pwd=pw&"},
      {"live start", [&] { return ch.SendLiveStream(LIVESTREAM_START); }, 1,
       get("livestream.cgi?streamid=10&")},
      {"playback start", [&] { return ch.SendPlaybackStart("20240101_010.h264", 42); }, 1,
       get("livestream.cgi?streamid=4&filename=20240101_010.h264&offset=42&")},
      {"playback stop", [&] { return ch.SendPlaybackStop(); }, 1,
       get("livestream.cgi?streamid=17&")},
      {"audio start", [&] { return ch.SendAudioStream(1); }, 1, get("audiostream.cgi?streamid=1&")},
      {"type 4", [&] { return ch.SetSystemParams(4, nullptr, 0); }, 1, get("get_params.cgi?")},
      {"type 41", [&] { return ch.SetSystemParams(41, nullptr, 0); }, 1, get("set_formatsd.cgi?")},
      {"unknown type", [&] { return ch.SetSystemParams(99, nullptr, 0); }, 0, ""},
      {"type 12 with now", [&] { return ch.SetSystemParams(12, &dt, sizeof dt); }, 1,
       get("set_datetime.cgi?now=1700000000&tz=-28800&ntp_enable=1&ntp_svr=time.nist.gov&")},
      {"type 12 with now 0", [&] { return ch.SetSystemParams(12, &dtNoNow, sizeof dtNoNow); }, 1,
       get("set_datetime.cgi?tz=3600&ntp_enable=0&ntp_svr=pool.ntp.org&")},
      {"type 23 page", [&] { return ch.SetSystemParams(23, page, 8); }, 1,
       get("get_record_file.cgi?PageIndex=2&PageSize=314&")},
      {"type 23 without its ints", [&] { return ch.SetSystemParams(23, page, 4); }, 0, ""},
      {"type 11 of the wrong size", [&] { return ch.SetSystemParams(11, &dt, sizeof dt); }, -1, ""},
      {"type 16 without data", [&] { return ch.SetSystemParams(16, nullptr, 520); }, -1, ""},
      {"alarm, input armed only", [&] { return ch.SetAlarm(0, 5, 1, 1, 3, 1, 0, 1, 10, 1, 1); }, 1,
       get("set_alarm.cgi?enable_alarm_audio=1&motion_armed=0&motion_sensitivity=5&input_armed=1&"
           "ioin_level=1&preset=3&iolinkage=1&ioout_level=0&mail=1&record=1&upload_interval=10&"
           "schedule_enable=1&" +
           all21)},
      {"alarm, nothing armed", [&] { return ch.SetAlarm(0, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0); }, 1,
       get("set_alarm.cgi?enable_alarm_audio=0&motion_armed=0&motion_sensitivity=5&input_armed=0&"
           "ioin_level=0&preset=0&iolinkage=0&ioout_level=0&mail=0&record=0&upload_interval=0&"
           "schedule_enable=0&" +
           all21)},
      {"mail",
       [&] {
         return ch.SetMail("c@x.org", "smtp.x.org", 25, 1, 1, "u", "p", "r1@x.org", "", "", "");
       },
       1,
       get("set_mail.cgi?svr=smtp.x.org&user=u&pwd=p&sender=c@x.org&receiver1=r1@x.org&"
           "receiver2=&receiver3=&receiver4=&port=25&ssl=1&")},
      {"ftp", [&] { return ch.SetFtp("ftp.x.org", "u", "p", "/up", 21, 30, 1); }, 1,
       get("set_ftp.cgi?svr=ftp.x.org&port=21&user=u&pwd=p&mode=1&dir=/up&interval=30&")},
      {"users", [&] { return ch.SetUserPwd("g", "", "o", "op", "admin", "new"); }, 1,
       get("set_users.cgi?user1=g&user2=o&user3=admin&pwd1=&pwd2=op&pwd3=new&")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.request(), c.result);
    std::string framing;
    // Taking the requests empties the ring, so the comparison below also fails if an operation
    // queued two requests instead of one.
    const auto texts = ch.TakeRequests(&framing);
    EXPECT_EQ(framing, "");
    EXPECT_EQ(texts,
              c.text.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.text});
  }
}

TEST(CommandRequest, ScheduleAndWifiCarryEveryField) {
  CapturingChannel ch(kDid, "admin", "pw");
  ch.Connect();
  int schedule[kScheduleWords];
  std::string words;
  for (int i = 0; i < kScheduleWords; ++i) {
    // Every third word is -1 and the others equal their index, giving -1, 1, 2, -1, 4, 5 and so
    // on. A swapped pair of neighbours would show, and so would a negative value printed as
    // unsigned.
    schedule[i] = i % 3 == 0 ? -1 : i;
    words += std::string("schedule_") + CCgiPacket::ScheduleSuffix(i) + "=" +
             std::to_string(schedule[i]) + "&";
  }
  EXPECT_EQ(ch.SetSDCardScheduleParams(1, 15, 1, 0, schedule), 1);
  EXPECT_EQ(ch.TakeRequests(),
            std::vector<std::string>{get("set_recordsch.cgi?record_cover=1&record_timer=15&"
                                         "record_size=0&time_schedule_enable=1&"
                                         "enable_record_audio=0&" +
                                         words)});

  // The text lists the values in a different order from the arguments: 6, 0, 2, 4, 0, 1 come out
  // as channel, mode, authtype, encrypt, keyformat and defkey. In the key only '&' is escaped, so
  // a&b=c becomes a%26b=c, and the space in the network name stays.
  EXPECT_EQ(ch.SetWifi(1, "home net", 6, 0, 2, 4, 0, 1, "k1", "", "", "", 64, 0, 0, 0, "a&b=c"), 1);
  EXPECT_EQ(ch.TakeRequests(),
            std::vector<std::string>{
                get("set_wifi.cgi?enable=1&ssid=home net&encrypt=4&defkey=1&key1=k1&key2=&key3=&"
                    "key4=&authtype=2&keyformat=0&key1_bits=64&key2_bits=0&key3_bits=0&key4_bits=0&"
                    "channel=6&mode=0&wpa_psk=a%26b=c&")});
}

TEST(CommandRequest, NothingIsQueuedWithoutAConnectionOrRoom) {
  CapturingChannel ch(kDid, "admin", "pw");
  EXPECT_EQ(ch.Snapshot(), 0) << "never connected";
  ch.Connect();
  ch.Disconnect();
  // Both calls fall between two connections; the check further down finds only the snapshot made
  // after the second Connect.
  EXPECT_EQ(ch.PTZ_Control(0), 0);
  EXPECT_EQ(ch.SetDateTime(1, 0, 0, "pool"), 0);
  ch.Connect();
  EXPECT_EQ(ch.Snapshot(), 1);
  EXPECT_EQ(ch.TakeRequests(), std::vector<std::string>{get("snapshot.cgi?")})
      << "requests made while disconnected are never sent";

  int queued = 0;
  // 2000 is only an upper bound. It has to exceed the number of records the ring can hold, or the
  // count below would not match.
  for (int i = 0; i < 2000 && ch.Snapshot() == 1; ++i) ++queued;
  // A queue head of 16 bytes, a command head of 8 and 63 characters of text make 87 bytes. The
  // division rounds down, as a record that does not fit completely is refused.
  const int perRecord = 16 + 8 + static_cast<int>(get("snapshot.cgi?").size());
  EXPECT_EQ(queued, CCommandProtocol::kCommandRingSize / perRecord) << "a full ring refuses";
  // Reading back just as many records shows that the refused request left no partial bytes behind.
  EXPECT_EQ(static_cast<int>(ch.TakeRequests().size()), queued);
}

// Only '&', CR and LF are percent-encoded. A '%' is sent unchanged, so b%41 stays b%41 and is not
// turned into b%2541.
TEST(CommandRequest, ValuesGoAsTypedButForWhatWouldSplitOrEndTheRequest) {
  struct Case {
    const char* name;
    std::string value;
    std::string sent;
  };
  const Case cases[] = {
      {"mail address", "me@x.org", "me@x.org"},
      {"password with marks", "p@ss!x.1", "p@ss!x.1"},
      {"space", "My Net", "My Net"},
      {"equals, percent, plus, hash, question", "a=b%41+c#d?e", "a=b%41+c#d?e"},
      {"non-ASCII", "\xC3\xBC", "\xC3\xBC"},
      {"ampersand splits pairs", "c&d", "c%26d"},
      {"CR and LF end a line", "a\rb\nc", "a%0Db%0Ac"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The same value serves as password and network name, so one case checks it in the ssid,
    // loginpas and pwd fields, and in both kinds of request.
    CapturingChannel ch(kDid, "admin", c.value.c_str());
    ch.Connect();
    ASSERT_EQ(ch.SetWifi(1, c.value.c_str(), 0, 0, 0, 0, 0, 0, "", "", "", "", 0, 0, 0, 0, ""), 1);
    ASSERT_EQ(ch.PTZ_Control(0), 1);
    const auto texts = ch.TakeRequests();
    ASSERT_EQ(texts.size(), 2u);
    // encrypt is the key that follows the network name, so the part before it holds the complete
    // encoded name.
    EXPECT_EQ(texts[0].substr(0, texts[0].find("&encrypt=")),
              "GET /set_wifi.cgi?enable=1&ssid=" + c.sent);
    EXPECT_NE(texts[0].find("&loginpas=" + c.sent + "&user=admin&pwd=" + c.sent + "&"),
              std::string::npos);
    EXPECT_EQ(texts[1],
              "GET /decoder_control.cgi?command=0&onestep=1&&user=admin&pwd=" + c.sent + "&");
  }
}

TEST(CommandRequest, LongCredentialsAreNotCut) {
  const std::string user(63, 'u');
  // 60 letters and 3 marks make 63 characters. Encoding '&' as %26 brings it to 65, so space
  // measured for the typed password would cut the encoded one.
  const std::string pwd = std::string(60, 'p') + "&x=";
  CapturingChannel ch(kDid, user.c_str(), pwd.c_str());
  ch.Connect();
  const std::string encPwd = std::string(60, 'p') + "%26x=";
  ASSERT_EQ(ch.PTZ_Control(31), 1);
  ASSERT_EQ(ch.CameraControl(5, 2), 1);
  // The arguments alternate name and password, but the text gives the three names first and then
  // the passwords: a=b, e f and an empty name, followed by c%26d, % and ü.
  ASSERT_EQ(ch.SetUserPwd("a=b", "c&d", "e f", "%", "", "ü"), 1);
  const auto texts = ch.TakeRequests();
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0],
            "GET /decoder_control.cgi?command=31&onestep=0&&user=" + user + "&pwd=" + encPwd + "&");
  EXPECT_EQ(texts[1],
            "GET /camera_control.cgi?param=5&value=2&&user=" + user + "&pwd=" + encPwd + "&");
  EXPECT_EQ(texts[2],
            "GET /set_users.cgi?user1=a=b&user2=e f&user3=&pwd1=c%26d&pwd2=%&pwd3=ü&loginuse=" +
                user + "&loginpas=" + encPwd + "&user=" + user + "&pwd=" + encPwd + "&");
}

TEST(CommandRequest, FieldsAreCutToTheirWidth) {
  CapturingChannel ch(kDid, "admin", "pw");
  ch.Connect();
  const std::string longServer(100, 's');
  ASSERT_EQ(ch.SetFtp(longServer.c_str(), "u", "p", "/", 21, 0, 0), 1);
  const auto texts = ch.TakeRequests();
  ASSERT_EQ(texts.size(), 1u);
  // Of the 100 characters 63 remain, and port following at once shows that the cut was clean. The
  // caller is not told, since SetFtp still returns 1.
  EXPECT_NE(texts[0].find("svr=" + std::string(63, 's') + "&port=21"), std::string::npos);
}

TEST(CommandRequest, CredentialsNeverReachTheLog) {
  std::vector<std::string> lines;
  // The sink writes into a local vector, so the previous one has to be put back before the test
  // ends.
  auto previous = orvella::setLogSink([&](const std::string& line) { lines.push_back(line); });
  {
    // The channel lives in an inner block so that lines logged by its destructor are still
    // captured. All the passwords and keys contain the word Secret, which lets one search cover
    // them.
    CapturingChannel ch(kDid, "admin", "Sup3rSecretPw");
    ch.Connect();
    ch.Snapshot();
    ch.PTZ_Control(0);
    ch.SetUserPwd("g", "GuestSecretPw", "o", "OperatorSecretPw", "admin", "Sup3rSecretPw");
    ch.SetWifi(1, "ssid", 0, 0, 0, 0, 0, 0, "", "", "", "", 0, 0, 0, 0, "WifiSecretKey");
    ch.SetMail("s", "svr", 25, 0, 0, "u", "MailSecretPw", "r", "", "", "");
    ch.SetFtp("svr", "u", "FtpSecretPw", "/", 21, 0, 0);
    int schedule[kScheduleWords] = {};
    ch.SetSDCardScheduleParams(0, 10, 0, 0, schedule);
  }
  orvella::setLogSink(previous);
  // Without this check the test would also pass if nothing had been logged at all.
  EXPECT_FALSE(lines.empty());
  for (const auto& line : lines) {
    EXPECT_EQ(line.find("Secret"), std::string::npos) << line;
  }
}

}  // namespace

namespace {

// Reads the ring directly instead of through TakeRequests, so the byte order and layout are
// checked without the Load functions.
TEST(CommandRequest, RecordBytesInTheRing) {
  CapturingChannel ch(kDid, "admin", "pw");
  ch.Connect();
  ASSERT_EQ(ch.Snapshot(), 1);
  const std::string text = get("snapshot.cgi?");
  // The queue head counts the command head and the text: 8 + 63 = 71. With its own 16 bytes the
  // whole record has 87.
  const int n = 8 + static_cast<int>(text.size());
  std::vector<uint8_t> bytes(16 + n);
  ASSERT_EQ(ch.Ring().Read(bytes.data(), static_cast<int>(bytes.size())), 16 + n);
  // Numbers are little-endian, so the magic 0x0A01 appears as 01 0A. Both lengths, 71 and 63, fit
  // in one byte, which is why the casts lose nothing and the bytes after them are 0.
  const std::vector<uint8_t> heads = {
      0xFF, 0xFF, 0xFF, 0x00, static_cast<uint8_t>(n),           0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
      0x01, 0x0A, 0,    0,    static_cast<uint8_t>(text.size()), 0, 0, 0};
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 24), heads);
  EXPECT_EQ(std::string(bytes.begin() + 24, bytes.end()), text) << "no terminating NUL";
}

}  // namespace
