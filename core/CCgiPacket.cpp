/*
 * Reads settings out of a camera's reply text by searching for a key and taking what follows it: a
 * number, or a string in double quotes. The Unpacket methods mostly pair keys with struct fields
 * in small tables, which readInts and readTexts work through using SscanfInt and SscanfString.
 * Every search starts at the beginning of the text, so the order of keys in the reply does not
 * matter and the first match wins. A field whose key is absent keeps what the caller had in it,
 * and a failed call may leave the struct partly filled.
 */
#include "core/CCgiPacket.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

#include "platform/foundation/Log.h"

namespace {

// Limit on the value in the text, whatever the field's size: 128 bytes are accepted, 129 count as
// not found.
constexpr size_t kMaxQuotedValue = 128;

// Fills the named fields from their keys in the given order; with `required`, stops with 0 at
// the first key that is missing.
struct IntKey {
  // Includes the '=', because the digits are read from right behind the match.
  const char* key;
  int32_t* field;
};

// A required key that is missing does not undo the fields already written before it.
int readInts(const char* text, const IntKey* keys, size_t count, bool required) {
  for (size_t i = 0; i < count; ++i) {
    // Starts from the field's present value, which survives when the key is there but has no
    // digits after it.
    int value = *keys[i].field;
    if (CCgiPacket::SscanfInt(text, keys[i].key, value) == 0) {
      if (required) return 0;
      continue;
    }
    *keys[i].field = value;
  }
  return 1;
}

struct TextKey {
  // Ends in '=' without the opening quote, which SscanfString adds.
  const char* key;
  char* field;
  size_t size;
};

// Takes the size from the array itself, so it cannot disagree with the field. The key is kept as a
// pointer and must outlive the table.
template <size_t N>
TextKey textKey(const char* key, char (&field)[N]) {
  return {key, field, N};
}

// An empty quoted string counts as found. An unclosed or overlong one counts as missing, and with
// `required` it fails the whole reply.
int readTexts(const char* text, const TextKey* keys, size_t count, bool required) {
  for (size_t i = 0; i < count; ++i) {
    if (CCgiPacket::SscanfString(text, keys[i].key, keys[i].field, keys[i].size) == 0 && required) {
      return 0;
    }
  }
  return 1;
}

// The format must take exactly one int: "ap_mode[%d]=" with 3 gives "ap_mode[3]=". Keys are cut at
// 63 characters.
std::string indexedKey(const char* format, int index) {
  char key[64];
  snprintf(key, sizeof key, format, index);
  return key;
}

}  // namespace

// Three words a day from Sunday: word 7 is day 7 / 3 = 2, part 7 % 3 = 1, so "tue_1". This order
// decides which element of a schedule array a key fills. Out of range gives an empty suffix.
const char* CCgiPacket::ScheduleSuffix(int word) {
  static const char* const kSuffixes[kScheduleWords] = {
      "sun_0", "sun_1", "sun_2", "mon_0", "mon_1", "mon_2", "tue_0",
      "tue_1", "tue_2", "wed_0", "wed_1", "wed_2", "thu_0", "thu_1",
      "thu_2", "fri_0", "fri_1", "fri_2", "sat_0", "sat_1", "sat_2"};
  return word >= 0 && word < kScheduleWords ? kSuffixes[word] : "";
}

int CCgiPacket::SscanfString(const char* text, const char* key, char* out, size_t outSize) {
  // With the quote in the search, places where the key is followed by an unquoted value are passed
  // over.
  const std::string quotedKey = std::string(key) + '"';
  const char* found = strstr(text, quotedKey.c_str());
  if (found == nullptr) return 0;
  const char* value = found + quotedKey.size();
  // The next quote ends the value; there is no escape for a quote inside it.
  const char* close = strchr(value, '"');
  if (close == nullptr) return 0;
  const size_t length = static_cast<size_t>(close - value);
  // A zero outSize has no room for the terminator, and outSize - 1 below would wrap round.
  if (length > kMaxQuotedValue || outSize == 0) return 0;
  // The bytes as the camera sent them, whatever their encoding: screens send unedited values
  // back, so a value changed here would change the camera's setting.
  // A value wider than its field is cut to fit, never inside a UTF-8 character, never past it.
  size_t kept = length < outSize ? length : outSize - 1;
  // With outSize 4 and the bytes 61 62 C3 A9, kept starts at 3, where A9 is a continuation byte;
  // it drops to 2 and the result is "ab".
  while (kept > 0 && kept < length && (static_cast<unsigned char>(value[kept]) & 0xC0) == 0x80)
    --kept;
  memcpy(out, value, kept);
  out[kept] = '\0';
  return 1;
}

// Returns 1 once the key is found, even with no number behind it; out is then unchanged. The key
// also matches as the tail of a longer name, so a bare "mode=" would stop at "ftp_mode=". New keys
// need enough of their prefix to be unique.
int CCgiPacket::SscanfInt(const char* text, const char* key, int& out) {
  const char* found = strstr(text, key);
  if (found == nullptr) return 0;
  const char* digits = found + strlen(key);
  char* end = nullptr;
  const long value = strtol(digits, &end, 10);
  if (end != digits) {
    // Out-of-range numbers go to the nearest limit instead of wrapping: 3000000000 becomes
    // 2147483647.
    if (value > INT_MAX) {
      out = INT_MAX;
    } else if (value < INT_MIN) {
      out = INT_MIN;
    } else {
      out = static_cast<int>(value);
    }
  }
  return 1;
}

// Needs all of its keys. Without "vhue=", the three fields before it are updated, the rest are
// not, and the result is 0.
int CCgiPacket::UnpacketCameraParam(const char* text, tag_STRU_CAMERA_PARAMS& r) {
  const IntKey keys[] = {{"resolution=", &r.resolution},
                         {"vbright=", &r.vbright},
                         {"vcontrast=", &r.vcontrast},
                         {"vhue=", &r.vhue},
                         {"vsaturation=", &r.vsaturation},
                         {"enc_framerate=", &r.enc_framerate},
                         {"flip=", &r.flip}};
  return readInts(text, keys, std::size(keys), true);
}

// No key is required, so the result is 1 even for a text with none of them.
int CCgiPacket::UnpacketWifiParams(const char* text, tag_STRU_WIFI_PARAMS& r) {
  const TextKey texts[] = {textKey("wifi_ssid=", r.ssid), textKey("wifi_key1=", r.key1),
                           textKey("wifi_key2=", r.key2), textKey("wifi_key3=", r.key3),
                           textKey("wifi_key4=", r.key4), textKey("wifi_wpa_psk=", r.wpa_psk)};
  readTexts(text, texts, std::size(texts), false);
  const IntKey keys[] = {{"wifi_enable=", &r.enable},       {"wifi_mode=", &r.mode},
                         {"wifi_authtype=", &r.authtype},   {"wifi_encrypt=", &r.encrypt},
                         {"wifi_keyformat=", &r.keyformat}, {"wifi_defkey=", &r.defkey},
                         {"wifi_key1_bits=", &r.key1_bits}, {"wifi_key2_bits=", &r.key2_bits},
                         {"wifi_key3_bits=", &r.key3_bits}, {"wifi_key4_bits=", &r.key4_bits}};
  return readInts(text, keys, std::size(keys), false);
}

int CCgiPacket::UnpacketWifiSearchResult(const char* text, tag_STRU_WIFI_SEARCH_RESULT_LIST& r) {
  int number = 0;
  // On a missing or non-positive number r is left untouched, its old count included.
  if (SscanfInt(text, "ap_number=", number) == 0 || number <= 0) return 0;
  r.count = number < tag_STRU_WIFI_SEARCH_RESULT_LIST::kMax
                ? number
                : tag_STRU_WIFI_SEARCH_RESULT_LIST::kMax;
  // The announced number is trusted only up to kMax. Entries announced but absent from the text
  // keep their old contents, so the caller should pass a cleared list.
  for (int i = 0; i < r.count; ++i) {
    tag_STRU_WIFI_SEARCH_RESULT& ap = r.wifi[i];
    // The space before '=' is part of this key. The search compares byte for byte, so dropping it
    // would lose the names.
    const std::string ssid = indexedKey("ap_ssid[%d] =", i);
    const std::string mac = indexedKey("ap_mac[%d]=", i);
    const std::string dbm0 = indexedKey("ap_dbm0[%d]=", i);
    const std::string dbm1 = indexedKey("ap_dbm1[%d]=", i);
    // The keys above are named strings because these tables hold only their c_str() pointers.
    const TextKey texts[] = {textKey(ssid.c_str(), ap.ssid), textKey(mac.c_str(), ap.mac),
                             textKey(dbm0.c_str(), ap.dbm0), textKey(dbm1.c_str(), ap.dbm1)};
    readTexts(text, texts, std::size(texts), false);
    const std::string security = indexedKey("ap_security[%d]=", i);
    const std::string mode = indexedKey("ap_mode[%d]=", i);
    const std::string channel = indexedKey("ap_channel[%d]=", i);
    const IntKey keys[] = {
        {security.c_str(), &ap.security}, {mode.c_str(), &ap.mode}, {channel.c_str(), &ap.channel}};
    readInts(text, keys, std::size(keys), false);
  }
  return 1;
}

// Fails at the first missing name or password; unused accounts must still be present as empty
// strings.
int CCgiPacket::UnpacketUserinfo(const char* text, tag_STRU_USER_INFO& r) {
  const TextKey texts[] = {textKey("user1_name=", r.user1), textKey("user1_pwd=", r.pwd1),
                           textKey("user2_name=", r.user2), textKey("user2_pwd=", r.pwd2),
                           textKey("user3_name=", r.user3), textKey("user3_pwd=", r.pwd3)};
  return readTexts(text, texts, std::size(texts), true);
}

namespace {

// The two callers differ only in nowKey. Nothing is required, so the result is 1 in every case.
int readDatetime(const char* text, const char* nowKey, tag_STRU_DATETIME_PARAMS& r) {
  const IntKey keys[] = {{nowKey, &r.now}, {"tz=", &r.tz}, {"ntp_enable=", &r.ntp_enable}};
  readInts(text, keys, std::size(keys), false);
  CCgiPacket::SscanfString(text, "ntp_svr=", r.ntp_svr);
  return 1;
}

}  // namespace

int CCgiPacket::UnpacketDatetimeParam(const char* text, tag_STRU_DATETIME_PARAMS& r) {
  return readDatetime(text, "now=", r);
}

// "now=" does not occur inside "now1=", so neither method can pick up the other's key.
int CCgiPacket::UnpacketDDNSDatetimeParam(const char* text, tag_STRU_DATETIME_PARAMS& r) {
  return readDatetime(text, "now1=", r);
}

int CCgiPacket::UppacketAlarmParams(const char* text, tag_STRU_ALARM_PARAMS& r) {
  orvella::log("CgiPacket...UppacketAlarmParams()");
  const IntKey keys[] = {{"alarm_motion_armed=", &r.motion_armed},
                         {"enable_alarm_audio=", &r.enable_alarm_audio},
                         {"alarm_motion_sensitivity=", &r.motion_sensitivity},
                         {"alarm_input_armed=", &r.input_armed},
                         {"alarm_ioin_level=", &r.ioin_level},
                         {"alarm_mail=", &r.mail},
                         {"alarm_iolinkage=", &r.iolinkage},
                         {"alarm_ioout_level=", &r.ioout_level},
                         {"alarm_upload_interval=", &r.upload_interval},
                         {"alarm_presetsit=", &r.presetsit},
                         {"alarm_snapshot=", &r.snapshot},
                         {"alarm_record=", &r.record},
                         {"alarm_schedule_enable=", &r.schedule_enable}};
  readInts(text, keys, std::size(keys), false);
  for (int i = 0; i < kScheduleWords; ++i) {
    // For i = 0 this builds "alarm_schedule_sun_0=".
    const std::string key = std::string("alarm_schedule_") + ScheduleSuffix(i) + "=";
    const IntKey word[] = {{key.c_str(), &r.schedule[i]}};
    // Read one word at a time, so a missing word leaves its own element alone and the others are
    // still filled.
    readInts(text, word, 1, false);
  }
  return 1;
}

int CCgiPacket::UnpacketFtpParam(const char* text, tag_STRU_FTP_PARAMS& r) {
  const TextKey texts[] = {textKey("ftp_svr=", r.svr), textKey("ftp_user=", r.user),
                           textKey("ftp_pwd=", r.pwd), textKey("ftp_dir=", r.dir)};
  // A missing text ends the call before the numbers are read, so port, mode and interval keep
  // their old values.
  if (readTexts(text, texts, std::size(texts), true) == 0) return 0;
  const IntKey keys[] = {
      {"ftp_port=", &r.port}, {"ftp_mode=", &r.mode}, {"ftp_upload_interval=", &r.upload_interval}};
  return readInts(text, keys, std::size(keys), true);
}

// All eight texts and both numbers are required, so a camera with fewer receivers must still send
// the spare ones, empty.
int CCgiPacket::UnpacketMailParam(const char* text, tag_STRU_MAIL_PARAMS& r) {
  const TextKey texts[] = {
      textKey("mail_sender=", r.sender),       textKey("mail_receiver1=", r.receiver1),
      textKey("mail_receiver2=", r.receiver2), textKey("mail_receiver3=", r.receiver3),
      textKey("mail_receiver4=", r.receiver4), textKey("mail_svr=", r.svr),
      textKey("mail_user=", r.user),           textKey("mail_pwd=", r.pwd)};
  if (readTexts(text, texts, std::size(texts), true) == 0) return 0;
  // "mailssl=" has no underscore, unlike its neighbours; it is matched as written.
  const IntKey keys[] = {{"mail_port=", &r.port}, {"mailssl=", &r.ssl}};
  return readInts(text, keys, std::size(keys), true);
}

// Takes whatever is present and returns 1, so the caller cannot tell from the result whether a key
// was missing.
int CCgiPacket::UnpacketSdCardRecordParam(const char* text, tag_STRU_SD_RECORD_PARAM& r) {
  const IntKey keys[] = {{"record_cover_enable=", &r.record_cover_enable},
                         {"record_timer=", &r.record_timer},
                         {"record_size=", &r.record_size},
                         {"record_time_enable=", &r.record_time_enable},
                         {"enable_record_audio=", &r.enable_record_audio}};
  readInts(text, keys, std::size(keys), false);
  for (int i = 0; i < kScheduleWords; ++i) {
    const std::string key = std::string("record_schedule_") + ScheduleSuffix(i) + "=";
    const IntKey word[] = {{key.c_str(), &r.record_schedule[i]}};
    readInts(text, word, 1, false);
  }
  const IntKey status[] = {
      {"record_sd_status=", &r.record_sd_status}, {"sdtotal=", &r.sdtotal}, {"sdfree=", &r.sdfree}};
  return readInts(text, status, std::size(status), false);
}

int CCgiPacket::UnpacketSdCardRecordFileList(const char* text, tag_STRU_RECORD_FILE_LIST& r) {
  int number = 0;
  if (SscanfInt(text, "record_num0=", number) == 0 || number <= 0) return 0;
  // Bounds the loop to the array when more files are announced than it holds.
  r.count = number < tag_STRU_RECORD_FILE_LIST::kMax ? number : tag_STRU_RECORD_FILE_LIST::kMax;
  // Optional: without it PageCount keeps its old value and the files are still read.
  const IntKey pages[] = {{"PageCount=", &r.PageCount}};
  readInts(text, pages, 1, false);
  for (int i = 0; i < r.count; ++i) {
    // The temporary key lives until the end of this call. The size key needs a name, as its table
    // is used in a later statement.
    SscanfString(text, indexedKey("record_name0[%d]=", i).c_str(), r.recordfile[i].name);
    const std::string sizeKey = indexedKey("record_size0[%d]=", i);
    const IntKey size[] = {{sizeKey.c_str(), &r.recordfile[i].size}};
    readInts(text, size, 1, false);
  }
  return 1;
}

int CCgiPacket::UnpacketSetResult(const char* text) {
  // Stays -1 when the key is missing or has no number, so a caller cannot tell that from a camera
  // answering -1.
  int result = -1;
  SscanfInt(text, "result=", result);
  return result;
}
