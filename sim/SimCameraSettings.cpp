#include "sim/SimCameraSettings.h"

#include <ctime>
#include <iterator>
#include <vector>

namespace orvella {

namespace {

const char* const kDays[] = {"sun", "mon", "tue", "wed", "thu", "fri", "sat"};

std::vector<std::string> scheduleKeys(const std::string& prefix) {
  std::vector<std::string> keys;
  for (const char* day : kDays) {
    for (int i = 0; i < 3; ++i) keys.push_back(prefix + day + "_" + std::to_string(i));
  }
  return keys;
}

const char* const kCameraKeys[] = {"resolution",  "vbright", "vcontrast",    "vhue",
                                   "vsaturation", "flip",    "enc_framerate"};
const char* const kParamKeys[] = {
    // users
    "user1_name", "user1_pwd", "user2_name", "user2_pwd", "user3_name", "user3_pwd",
    // clock
    "now", "now1", "tz", "ntp_enable", "ntp_svr",
    // Wi-Fi
    "wifi_enable", "wifi_ssid", "wifi_mode", "wifi_authtype", "wifi_encrypt", "wifi_keyformat",
    "wifi_defkey", "wifi_key1", "wifi_key2", "wifi_key3", "wifi_key4", "wifi_key1_bits",
    "wifi_key2_bits", "wifi_key3_bits", "wifi_key4_bits", "wifi_wpa_psk",
    // FTP
    "ftp_svr", "ftp_user", "ftp_pwd", "ftp_dir", "ftp_port", "ftp_mode", "ftp_upload_interval",
    // mail
    "mail_svr", "mail_user", "mail_pwd", "mail_sender", "mail_receiver1", "mail_receiver2",
    "mail_receiver3", "mail_receiver4", "mail_port", "mailssl",
    // alarm (schedule words follow)
    "enable_alarm_audio", "alarm_motion_armed", "alarm_motion_sensitivity", "alarm_input_armed",
    "alarm_ioin_level", "alarm_iolinkage", "alarm_ioout_level", "alarm_presetsit", "alarm_mail",
    "alarm_snapshot", "alarm_record", "alarm_upload_interval", "alarm_schedule_enable"};
const char* const kRecordKeys[] = {"record_cover_enable", "record_timer", "record_size",
                                   "record_time_enable", "enable_record_audio"};

}  // namespace

SimCameraSettings::SimCameraSettings() {
  const std::pair<const char*, int> numbers[] = {{"resolution", 0},
                                                 {"vbright", 128},
                                                 {"vcontrast", 120},
                                                 {"vhue", 0},
                                                 {"vsaturation", 100},
                                                 {"flip", 0},
                                                 {"enc_framerate", 25},
                                                 {"tz", -28800},
                                                 {"ntp_enable", 1},
                                                 {"wifi_enable", 1},
                                                 {"wifi_mode", 0},
                                                 {"wifi_authtype", 3},
                                                 {"wifi_encrypt", 1},
                                                 {"wifi_keyformat", 0},
                                                 {"wifi_defkey", 0},
                                                 {"wifi_key1_bits", 0},
                                                 {"wifi_key2_bits", 0},
                                                 {"wifi_key3_bits", 0},
                                                 {"wifi_key4_bits", 0},
                                                 {"ftp_port", 21},
                                                 {"ftp_mode", 0},
                                                 {"ftp_upload_interval", 0},
                                                 {"mail_port", 25},
                                                 {"mailssl", 0},
                                                 {"alarm_motion_sensitivity", 5},
                                                 {"record_timer", 15},
                                                 {"record_size", 0},
                                                 {"record_sd_status", 1},
                                                 {"sdtotal", 7580},
                                                 {"sdfree", 6120}};
  for (const auto& [key, v] : numbers) put(key, std::to_string(v), false);
  const std::pair<const char*, const char*> texts[] = {
      {"user1_name", "guest"},      {"user2_name", "operator"}, {"user3_name", "admin"},
      {"ntp_svr", "time.nist.gov"}, {"wifi_ssid", "HomeNet"},   {"ftp_dir", "/"}};
  for (const auto& [key, v] : texts) put(key, v, true);
}

void SimCameraSettings::put(const std::string& key, const std::string& value, bool text) {
  m_items[key] = Item{value, text};
}

std::string SimCameraSettings::value(const std::string& key) const {
  std::lock_guard lock(m_mutex);
  const auto it = m_items.find(key);
  return it == m_items.end() ? std::string() : it->second.value;
}

void SimCameraSettings::setPendingEmptyScans(int count) {
  std::lock_guard lock(m_mutex);
  m_pendingEmptyScans = count;
}

int SimCameraSettings::requestCount(const std::string& cgi) const {
  std::lock_guard lock(m_mutex);
  const auto it = m_requests.find(cgi);
  return it == m_requests.end() ? 0 : it->second;
}

void SimCameraSettings::apply(const CgiArgs& args, const Mapping* map, size_t count) {
  for (const Mapping* m = map; m != map + count; ++m) {
    const auto it = args.find(m->arg);
    if (it != args.end()) put(m->key, it->second, m->text);
  }
}

std::string SimCameraSettings::item(const std::string& key) const {
  const auto it = m_items.find(key);
  // Keys never set are empty texts.
  const Item item = it == m_items.end() ? Item{"", true} : it->second;
  return "var " + key + "=" + (item.text ? "\"" + item.value + "\"" : item.value) + ";\r\n";
}

std::string SimCameraSettings::items(const char* const* keys, size_t count) const {
  std::string out;
  for (size_t i = 0; i < count; ++i) out += item(keys[i]);
  return out;
}

std::string SimCameraSettings::scanList() {
  if (m_pendingEmptyScans > 0) {
    --m_pendingEmptyScans;
    return "var ap_number=0;\r\n";
  }
  const char* const ssids[] = {"HomeNet", "Office 5G", "Guest"};
  std::string out = "var ap_number=3;\r\n";
  for (int i = 0; i < 3; ++i) {
    const std::string n = "[" + std::to_string(i) + "]";
    out += "var ap_ssid" + n + " =\"" + ssids[i] + "\";\r\n";
    out += "var ap_mac" + n + "=\"00:11:22:33:44:5" + std::to_string(i) + "\";\r\n";
    out += "var ap_security" + n + "=" + std::to_string(i) + ";\r\n";
    out += "var ap_dbm0" + n + "=\"" + std::to_string(40 + 10 * i) + "\";\r\n";
    out += "var ap_dbm1" + n + "=\"0\";\r\n";
    out += "var ap_mode" + n + "=0;\r\n";
    out += "var ap_channel" + n + "=" + std::to_string(1 + 5 * i) + ";\r\n";
  }
  return out;
}

std::string SimCameraSettings::answer(const std::string& cgi, const CgiArgs& args) {
  static const Mapping kUsers[] = {{"user1", "user1_name", true}, {"pwd1", "user1_pwd", true},
                                   {"user2", "user2_name", true}, {"pwd2", "user2_pwd", true},
                                   {"user3", "user3_name", true}, {"pwd3", "user3_pwd", true}};
  static const Mapping kDatetime[] = {
      {"tz", "tz", false}, {"ntp_enable", "ntp_enable", false}, {"ntp_svr", "ntp_svr", true}};
  static const Mapping kWifi[] = {{"enable", "wifi_enable", false},
                                  {"ssid", "wifi_ssid", true},
                                  {"encrypt", "wifi_encrypt", false},
                                  {"defkey", "wifi_defkey", false},
                                  {"key1", "wifi_key1", true},
                                  {"key2", "wifi_key2", true},
                                  {"key3", "wifi_key3", true},
                                  {"key4", "wifi_key4", true},
                                  {"authtype", "wifi_authtype", false},
                                  {"keyformat", "wifi_keyformat", false},
                                  {"key1_bits", "wifi_key1_bits", false},
                                  {"key2_bits", "wifi_key2_bits", false},
                                  {"key3_bits", "wifi_key3_bits", false},
                                  {"key4_bits", "wifi_key4_bits", false},
                                  {"channel", "wifi_channel", false},
                                  {"mode", "wifi_mode", false},
                                  {"wpa_psk", "wifi_wpa_psk", true}};
  static const Mapping kFtp[] = {{"svr", "ftp_svr", true},
                                 {"port", "ftp_port", false},
                                 {"user", "ftp_user", true},
                                 {"pwd", "ftp_pwd", true},
                                 {"mode", "ftp_mode", false},
                                 {"dir", "ftp_dir", true},
                                 {"interval", "ftp_upload_interval", false}};
  static const Mapping kMail[] = {{"svr", "mail_svr", true},
                                  {"user", "mail_user", true},
                                  {"pwd", "mail_pwd", true},
                                  {"sender", "mail_sender", true},
                                  {"receiver1", "mail_receiver1", true},
                                  {"receiver2", "mail_receiver2", true},
                                  {"receiver3", "mail_receiver3", true},
                                  {"receiver4", "mail_receiver4", true},
                                  {"port", "mail_port", false},
                                  {"ssl", "mailssl", false}};
  static const Mapping kAlarm[] = {{"motion_armed", "alarm_motion_armed", false},
                                   {"motion_sensitivity", "alarm_motion_sensitivity", false},
                                   {"input_armed", "alarm_input_armed", false},
                                   {"ioin_level", "alarm_ioin_level", false},
                                   {"preset", "alarm_presetsit", false},
                                   {"iolinkage", "alarm_iolinkage", false},
                                   {"ioout_level", "alarm_ioout_level", false},
                                   {"mail", "alarm_mail", false},
                                   {"record", "alarm_record", false},
                                   {"upload_interval", "alarm_upload_interval", false},
                                   {"schedule_enable", "alarm_schedule_enable", false}};

  std::lock_guard lock(m_mutex);
  ++m_requests[cgi];
  const std::string ok = "var result=0;\r\n";
  if (cgi == "get_camera_params.cgi") return items(kCameraKeys, std::size(kCameraKeys));
  if (cgi == "get_params.cgi") {
    const std::string now = std::to_string(time(nullptr));
    put("now", now, false);
    put("now1", now, false);
    std::string out = items(kParamKeys, std::size(kParamKeys));
    for (const std::string& key : scheduleKeys("alarm_schedule_")) out += item(key);
    return out;
  }
  if (cgi == "get_record.cgi") {
    std::string out = items(kRecordKeys, std::size(kRecordKeys));
    for (const std::string& key : scheduleKeys("record_schedule_")) out += item(key);
    const char* const sd[] = {"record_sd_status", "sdtotal", "sdfree"};
    return out + items(sd, std::size(sd));
  }
  if (cgi == "get_wifi_scan_result.cgi") return scanList();
  if (cgi == "set_users.cgi")
    apply(args, kUsers, std::size(kUsers));
  else if (cgi == "set_datetime.cgi")
    apply(args, kDatetime, std::size(kDatetime));
  else if (cgi == "set_wifi.cgi")
    apply(args, kWifi, std::size(kWifi));
  else if (cgi == "set_ftp.cgi")
    apply(args, kFtp, std::size(kFtp));
  else if (cgi == "set_mail.cgi")
    apply(args, kMail, std::size(kMail));
  else if (cgi == "set_alarm.cgi") {
    apply(args, kAlarm, std::size(kAlarm));
    for (const std::string& key : scheduleKeys("schedule_")) {
      const auto it = args.find(key);
      if (it != args.end()) put("alarm_" + key, it->second, false);
    }
  } else if (cgi != "reboot.cgi" && cgi != "decoder_control.cgi" && cgi != "camera_control.cgi") {
    return "";
  }
  return ok;
}

}  // namespace orvella
