/*
 * Keeps the camera's settings as text and turns a request name with its query into a reply body.
 * answer is the way in: it counts the request, refuses it if told to, then builds the reply from
 * key lists, a scan list or a page of recordings, or changes m_values and reports the result.
 * defaults fills m_values, and the keys there decide which arguments of a set request are kept.
 * The camera's clock is an offset to the host's. hasAccount, value, answer and the scan and count
 * methods lock m_mutex; the helpers that answer calls rely on it being held.
 */
#include "sim/SimCameraSettings.h"

#include <algorithm>
#include <cstdlib>
#include <set>
#include <utility>

namespace orvella {

namespace {

const char* const kDays[] = {"sun", "mon", "tue", "wed", "thu", "fri", "sat"};
const std::string kOk = "var result=0;\r\n";

// Appends 21 keys, three for each day: "alarm_schedule_" gives alarm_schedule_sun_0 up to
// alarm_schedule_sat_2. With an empty list the result is the schedule words alone.
std::vector<std::string> withSchedule(std::vector<std::string> keys, const std::string& prefix) {
  for (const char* day : kDays) {
    for (int i = 0; i < 3; ++i) keys.push_back(prefix + day + "_" + std::to_string(i));
  }
  return keys;
}

// These lists fix what a reply holds and in which order. A key that m_values lacks still gets its
// line, with an empty value.
const std::vector<std::string> kCameraKeys = {"resolution", "vbright",     "vcontrast",
                                              "vhue",       "vsaturation", "OSDEnable",
                                              "mode",       "flip",        "enc_framerate"};
const std::vector<std::string> kParamKeys = withSchedule(
    {// users
     "user1_name", "user1_pwd", "user2_name", "user2_pwd", "user3_name", "user3_pwd",
     // clock
     "now", "now1", "tz", "ntp_enable", "ntp_svr",
     // Wi-Fi
     "wifi_enable", "wifi_ssid", "wifi_channel", "wifi_mode", "wifi_authtype", "wifi_encrypt",
     "wifi_keyformat", "wifi_defkey", "wifi_key1", "wifi_key2", "wifi_key3", "wifi_key4",
     "wifi_key1_bits", "wifi_key2_bits", "wifi_key3_bits", "wifi_key4_bits", "wifi_wpa_psk",
     // FTP
     "ftp_svr", "ftp_user", "ftp_pwd", "ftp_dir", "ftp_port", "ftp_mode", "ftp_upload_interval",
     // mail
     "mail_svr", "mail_user", "mail_pwd", "mail_sender", "mail_receiver1", "mail_receiver2",
     "mail_receiver3", "mail_receiver4", "mail_port", "mailssl",
     // alarm (schedule words follow)
     "enable_alarm_audio", "alarm_motion_armed", "alarm_motion_sensitivity", "alarm_input_armed",
     "alarm_ioin_level", "alarm_iolinkage", "alarm_ioout_level", "alarm_presetsit", "alarm_mail",
     "alarm_snapshot", "alarm_record", "alarm_upload_interval", "alarm_schedule_enable"},
    "alarm_schedule_");
const std::vector<std::string> kRecordKeys = [] {
  std::vector<std::string> keys =
      withSchedule({"record_cover_enable", "record_timer", "record_size", "record_time_enable",
                    "enable_record_audio"},
                   "record_schedule_");
  for (const char* key : {"record_sd_status", "sdtotal", "sdfree"}) keys.push_back(key);
  return keys;
}();
const std::vector<std::string> kStatusKeys = {"alias", "deviceid", "sys_ver"};

// Decides whether item puts quotes round a value: wifi_ssid="orvella-lab" but wifi_channel=6. A
// new setting that holds text has to be listed here, or it goes out bare.
bool isTextKey(const std::string& key) {
  static const std::set<std::string> kTexts = {
      "wifi_ssid",    "wifi_key1",      "wifi_key2",      "wifi_key3",      "wifi_key4",
      "wifi_wpa_psk", "user1_name",     "user1_pwd",      "user2_name",     "user2_pwd",
      "user3_name",   "user3_pwd",      "ntp_svr",        "ftp_svr",        "ftp_user",
      "ftp_pwd",      "ftp_dir",        "mail_svr",       "mail_user",      "mail_pwd",
      "mail_sender",  "mail_receiver1", "mail_receiver2", "mail_receiver3", "mail_receiver4",
      "alias",        "deviceid",       "sys_ver"};
  return kTexts.count(key) != 0;
}

// The start values, built again by restore_factory.cgi. applySet ignores keys that are not in the
// map, so a setting needs an entry even when it starts empty.
std::map<std::string, std::string> defaults(const SimCameraSettings::Factory& factory) {
  std::map<std::string, std::string> s = {{"wifi_enable", "1"},
                                          {"wifi_ssid", "orvella-lab"},
                                          {"wifi_channel", "6"},
                                          {"wifi_mode", "0"},
                                          {"wifi_authtype", "3"},
                                          {"wifi_encrypt", "0"},
                                          {"wifi_keyformat", "0"},
                                          {"wifi_defkey", "0"},
                                          {"wifi_wpa_psk", ""},
                                          {"tz", "0"},
                                          {"ntp_enable", "1"},
                                          {"ntp_svr", "pool.ntp.org"},
                                          {"ftp_svr", ""},
                                          {"ftp_user", ""},
                                          {"ftp_pwd", ""},
                                          {"ftp_dir", "/"},
                                          {"ftp_port", "21"},
                                          {"ftp_mode", "0"},
                                          {"ftp_upload_interval", "0"},
                                          {"mail_svr", ""},
                                          {"mail_user", ""},
                                          {"mail_pwd", ""},
                                          {"mail_sender", ""},
                                          {"mail_port", "25"},
                                          {"mailssl", "0"},
                                          {"enable_alarm_audio", "0"},
                                          {"resolution", "0"},
                                          {"vbright", "128"},
                                          {"vcontrast", "128"},
                                          {"vhue", "0"},
                                          {"vsaturation", "0"},
                                          {"OSDEnable", "0"},
                                          {"mode", "0"},
                                          {"flip", "0"},
                                          {"enc_framerate", "25"},
                                          {"record_cover_enable", "1"},
                                          {"record_timer", "15"},
                                          {"record_size", "0"},
                                          {"record_time_enable", "0"},
                                          {"enable_record_audio", "0"},
                                          {"record_sd_status", "1"},
                                          {"sdtotal", "7580"},
                                          {"sdfree", "3120"},
                                          {"alias", "Orvella camera"},
                                          {"deviceid", ""},
                                          {"sys_ver", "21.37.2.47"}};
  for (int k = 1; k <= 4; ++k) {
    s["wifi_key" + std::to_string(k)] = "";
    s["wifi_key" + std::to_string(k) + "_bits"] = "0";
    s["mail_receiver" + std::to_string(k)] = "";
  }
  // hasAccount reads these six keys with at(), which throws when one is missing.
  for (int k = 1; k <= 3; ++k) {
    s["user" + std::to_string(k) + "_name"] = "";
    s["user" + std::to_string(k) + "_pwd"] = "";
  }
  for (const char* key : {"motion_armed", "motion_sensitivity", "input_armed", "ioin_level",
                          "iolinkage", "ioout_level", "presetsit", "mail", "snapshot", "record",
                          "upload_interval", "schedule_enable"}) {
    s[std::string("alarm_") + key] = "0";
  }
  for (const std::string& key : withSchedule({}, "alarm_schedule_")) s[key] = "0";
  for (const std::string& key : withSchedule({}, "record_schedule_")) s[key] = "0";
  // Comes last so that the factory's values replace those above; they may also add keys.
  for (const auto& [key, value] : factory.values) s[key] = value;
  return s;
}

// Reply key of a set request's argument, "" for arguments that are no setting. The caller keeps
// only keys the camera has, so the request's own account never lands in a setting.
std::string settingKey(const std::string& cgi, const std::string& key) {
  if (key == "loginuse" || key == "loginpas") return "";
  if (cgi == "set_users.cgi") {
    // "user1" becomes user1_name and "pwd1" becomes user1_pwd. The lengths leave out plain user
    // and pwd, which hold the request's own account.
    if (key.size() == 5 && key.rfind("user", 0) == 0) return key + "_name";
    if (key.size() == 4 && key.rfind("pwd", 0) == 0) return "user" + key.substr(3) + "_pwd";
    return "";
  }
  // "ssid" becomes wifi_ssid; "user" becomes wifi_user, which defaults does not have, so applySet
  // drops it.
  if (cgi == "set_wifi.cgi") return "wifi_" + key;
  if (cgi == "set_datetime.cgi") return key;
  if (cgi == "set_ftp.cgi") return key == "interval" ? "ftp_upload_interval" : "ftp_" + key;
  if (cgi == "set_mail.cgi") return key == "ssl" ? "mailssl" : "mail_" + key;
  if (cgi == "set_alarm.cgi") {
    if (key == "enable_alarm_audio") return key;
    // "motion_armed" becomes alarm_motion_armed and "schedule_sun_0" becomes alarm_schedule_sun_0;
    // preset needs its own case because the stored name differs.
    return key == "preset" ? "alarm_presetsit" : "alarm_" + key;
  }
  if (cgi == "set_recordsch.cgi") {
    if (key == "record_cover") return "record_cover_enable";
    if (key == "time_schedule_enable") return "record_time_enable";
    if (key.rfind("schedule_", 0) == 0) return "record_" + key;
    return key;
  }
  // An unknown set request stores nothing, though answer still reports success.
  return "";
}

}  // namespace

// defaults reads the member, since the parameter has been moved from; m_factory therefore has to
// be declared before m_values. It is kept for later restores and for the networks of a scan.
SimCameraSettings::SimCameraSettings(Factory factory, std::vector<RecordFile> recordFiles,
                                     int pageCount)
    : m_factory(std::move(factory)),
      m_recordFiles(std::move(recordFiles)),
      m_pageCount(pageCount),
      m_values(defaults(m_factory)) {}

bool SimCameraSettings::hasAccount(const std::string& user, const std::string& pwd) const {
  std::lock_guard lock(m_mutex);
  // Unused slots have an empty name and password, so an empty user would match one of them.
  if (user.empty()) return false;
  for (int k = 1; k <= 3; ++k) {
    const std::string n = std::to_string(k);
    if (m_values.at("user" + n + "_name") == user && m_values.at("user" + n + "_pwd") == pwd)
      return true;
  }
  return false;
}

std::string SimCameraSettings::value(const std::string& key) const {
  std::lock_guard lock(m_mutex);
  // Computed on each call, so the clock keeps running after it was set.
  if (key == "now") return std::to_string(time(nullptr) + m_clockOffset);
  const auto it = m_values.find(key);
  return it == m_values.end() ? std::string() : it->second;
}

// Each scan uses up one: with 2, two scans find no network and the third gives the list.
void SimCameraSettings::setPendingEmptyScans(int count) {
  std::lock_guard lock(m_mutex);
  m_pendingEmptyScans = count;
}

// Counts what reached answer, refused requests included. Snapshots, streams and requests with a
// wrong account are dealt with in SimCamera and do not count here.
int SimCameraSettings::requestCount(const std::string& cgi) const {
  std::lock_guard lock(m_mutex);
  const auto it = m_requests.find(cgi);
  return it == m_requests.end() ? 0 : it->second;
}

void SimCameraSettings::applySet(const std::string& cgi, const CgiQueryReader& query) {
  // set_ftp.cgi and set_mail.cgi have a user and pwd of their own: in "user=ftp1&user=admin" the
  // first is stored as ftp_user and the second, the request's account, is passed over.
  std::set<std::string> seen;
  for (const auto& [k, v] : query.items()) {
    if (cgi == "set_datetime.cgi" && k == "now") {
      // Kept as a difference so that time goes on: now=1000 sent at host time 1600 gives -600, and
      // ten seconds later the camera says 1010. Text that is no number counts as 0.
      m_clockOffset = static_cast<time_t>(atoll(v.c_str())) - time(nullptr);
      continue;
    }
    const std::string key = settingKey(cgi, k);
    // The first of repeated keys is the setting; the request's own user and pwd come last.
    if (key.empty() || m_values.count(key) == 0 || !seen.insert(key).second) continue;
    m_values[key] = v;
  }
}

// Builds one line of a reply. now and now1 both give the running clock, whatever m_values holds
// for them.
std::string SimCameraSettings::item(const std::string& key) const {
  if (key == "now" || key == "now1") {
    return "var " + key + "=" + std::to_string(time(nullptr) + m_clockOffset) + ";\r\n";
  }
  const auto it = m_values.find(key);
  const std::string value = it == m_values.end() ? std::string() : it->second;
  return "var " + key + "=" + (isTextKey(key) ? "\"" + value + "\"" : value) + ";\r\n";
}

std::string SimCameraSettings::items(const std::vector<std::string>& keys) const {
  std::string out;
  for (const std::string& key : keys) out += item(key);
  return out;
}

std::string SimCameraSettings::scanList() {
  if (m_pendingEmptyScans > 0) {
    --m_pendingEmptyScans;
    return "var ap_number=0;\r\n";
  }
  const auto& ssids = m_factory.accessPoints;
  // A value set for "ap_number" is claimed whatever the networks, as by a faulty camera.
  const auto claimed = m_factory.values.find("ap_number");
  std::string out =
      "var ap_number=" +
      (claimed != m_factory.values.end() ? claimed->second : std::to_string(ssids.size())) +
      ";\r\n";
  // The values follow from the index: network 2 gets security 2, dbm0 "-60" and channel 11. The
  // lines cover the networks there are, even when ap_number claims another count.
  for (size_t i = 0; i < ssids.size(); ++i) {
    const std::string n = "[" + std::to_string(i) + "]";
    out += "var ap_ssid" + n + " =\"" + ssids[i] + "\";\r\n";
    out += "var ap_mac" + n + "=\"00:11:22:33:44:5" + std::to_string(i) + "\";\r\n";
    out += "var ap_security" + n + "=" + std::to_string(i) + ";\r\n";
    out += "var ap_dbm0" + n + "=\"-" + std::to_string(40 + 10 * i) + "\";\r\n";
    out += "var ap_dbm1" + n + "=\"0\";\r\n";
    out += "var ap_mode" + n + "=0;\r\n";
    out += "var ap_channel" + n + "=" + std::to_string(1 + 5 * i) + ";\r\n";
  }
  return out;
}

std::string SimCameraSettings::recordFilePage(int pageIndex, int pageSize) const {
  const int total = static_cast<int>(m_recordFiles.size());
  pageSize = std::max(1, pageSize);
  // Rounded up: 25 files at 10 a page give 34 / 10 = 3 pages, and an empty card gives 0. A
  // non-zero m_pageCount changes the claim, not the files listed.
  const int pageCount = m_pageCount != 0 ? m_pageCount : (total + pageSize - 1) / pageSize;
  const int first = std::max(0, pageIndex) * pageSize;
  // Page 2 of those 25 files starts at 20 and holds 5. Page 3 would start at 30, where total -
  // first is -5, so the clamp gives 0 and no file is read.
  const int count = std::clamp(total - first, 0, pageSize);
  std::string text = "var record_num0=" + std::to_string(count) +
                     ";\r\nvar PageCount=" + std::to_string(pageCount) + ";\r\n";
  for (int i = 0; i < count; ++i) {
    const RecordFile& f = m_recordFiles[first + i];
    const std::string index = "[" + std::to_string(i) + "]";
    text += "var record_name0" + index + "=\"" + f.name + "\";\r\n";
    text += "var record_size0" + index + "=" + std::to_string(f.size) + ";\r\n";
  }
  return text;
}

// Returns "" for a name it does not know, which SimCamera takes as no reply. The request is
// counted before anything else is decided.
std::string SimCameraSettings::answer(const std::string& cgi, const CgiQueryReader& query) {
  std::lock_guard lock(m_mutex);
  ++m_requests[cgi];
  // Stands before any change, so a refused request leaves the settings as they were. A get request
  // named in refusedSets is refused too.
  if (m_factory.refusedSets.count(cgi)) return "var result=-1;\r\n";
  if (cgi == "get_camera_params.cgi") return items(kCameraKeys);
  if (cgi == "get_params.cgi") return items(kParamKeys);
  if (cgi == "get_record.cgi") return items(kRecordKeys);
  if (cgi == "get_status.cgi") return items(kStatusKeys);
  if (cgi == "get_misc.cgi") return "var ptz_patrol_rate=10;\r\nvar ptz_center_onstart=0;\r\n";
  if (cgi == "get_alarmlog.cgi") return "var alarm_log_count=0;\r\n";
  if (cgi == "get_record_file.cgi") {
    return recordFilePage(query.intOf("PageIndex", 0), query.intOf("PageSize", 10));
  }
  if (cgi == "wifi_scan.cgi" || cgi == "get_wifi_scan_result.cgi") return scanList();
  if (cgi == "camera_control.cgi") {
    static const std::map<int, std::string> kParams = {{0, "resolution"}, {1, "vbright"},
                                                       {2, "vcontrast"},  {3, "mode"},
                                                       {5, "flip"},       {6, "enc_framerate"}};
    const int param = query.intOf("param", -1);
    const auto it = kParams.find(param);
    // param 1 with value 200 stores vbright as "200". A param outside the table, say 9, is kept as
    // camera_control_9, where value can read it.
    m_values[it != kParams.end() ? it->second : "camera_control_" + std::to_string(param)] =
        std::to_string(query.intOf("value", 0));
  } else if (cgi == "decoder_control.cgi") {
    m_values["last_ptz_command"] = std::to_string(query.intOf("command", -1));
  } else if (cgi == "restore_factory.cgi") {
    // Accounts go back to the factory's as well, so the next request has to use those. Request
    // counts and pending empty scans stay.
    m_values = defaults(m_factory);
    m_clockOffset = 0;
  } else if (cgi == "set_formatsd.cgi") {
    // Has to stand before the set_ branch, which would find no setting for this name and leave
    // sdfree alone.
    m_values["sdfree"] = m_values["sdtotal"];
  } else if (cgi.rfind("set_", 0) == 0) {
    applySet(cgi, query);
  } else if (cgi != "check_user.cgi" && cgi != "reboot.cgi") {
    return "";
  }
  return kOk;
}

}  // namespace orvella
