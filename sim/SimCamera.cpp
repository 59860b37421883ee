#include "sim/SimCamera.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <set>
#include <utility>

#include "core/CAdpcm.h"
#include "core/CommandTypes.h"
#include "core/MediaTypes.h"
#include "platform/foundation/Image.h"
#include "sim/AnnexB.h"

namespace orvella {

namespace {

using Query = SimCamera::Query;

constexpr int kAudioSamples = 512;  // 64 ms a block
constexpr auto kAudioPeriod = std::chrono::milliseconds(64);
constexpr auto kRebootPause = std::chrono::milliseconds(300);
constexpr uint32_t kSdCardEpoch = 1700000000;
constexpr size_t kMaxTalkFrame = 4096;
constexpr size_t kMaxReplyBody = 0xFFFF;

const char* const kDays[] = {"sun", "mon", "tue", "wed", "thu", "fri", "sat"};

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string percentDecode(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 &&
        hexValue(text[i + 2]) >= 0) {
      out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
      i += 2;
    } else {
      out += text[i] == '+' ? ' ' : text[i];
    }
  }
  return out;
}

Query parseQuery(const std::string& query) {
  Query items;
  size_t at = 0;
  while (at < query.size()) {
    size_t end = query.find('&', at);
    if (end == std::string::npos) end = query.size();
    const std::string item = query.substr(at, end - at);
    const size_t eq = item.find('=');
    if (eq != std::string::npos) {
      items.emplace_back(item.substr(0, eq), percentDecode(item.substr(eq + 1)));
    }
    at = end + 1;
  }
  return items;
}

const std::string* firstOf(const Query& q, const std::string& key) {
  for (const auto& [k, v] : q)
    if (k == key) return &v;
  return nullptr;
}

const std::string* lastOf(const Query& q, const std::string& key) {
  for (auto it = q.rbegin(); it != q.rend(); ++it)
    if (it->first == key) return &it->second;
  return nullptr;
}

int intOf(const Query& q, const std::string& key, int fallback) {
  const std::string* v = firstOf(q, key);
  return v == nullptr ? fallback : atoi(v->c_str());
}

bool isSecretKey(const std::string& key) {
  return key.find("pwd") != std::string::npos || key.find("pas") != std::string::npos ||
         key.find("psk") != std::string::npos || key.rfind("key", 0) == 0;
}

// The request as logged: every secret value replaced.
std::string masked(const std::string& name, const Query& q) {
  std::string text = name + "?";
  for (const auto& [k, v] : q) text += k + "=" + (isSecretKey(k) ? "***" : v) + "&";
  return text;
}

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

std::string item(const std::string& key, const std::string& value) {
  return "var " + key + "=" + (isTextKey(key) ? "\"" + value + "\"" : value) + ";\r\n";
}

// Reply key of a set request's key, "" for keys that are not settings.
std::string settingKey(const std::string& cgi, const std::string& key) {
  if (key == "loginuse" || key == "loginpas") return "";
  if (cgi == "set_users.cgi") {
    if (key.size() == 5 && key.rfind("user", 0) == 0) return key + "_name";
    if (key.size() == 4 && key.rfind("pwd", 0) == 0) return "user" + key.substr(3) + "_pwd";
    return "";
  }
  if (cgi == "set_wifi.cgi") return "wifi_" + key;
  if (cgi == "set_datetime.cgi") return key;
  if (cgi == "set_ftp.cgi") return key == "interval" ? "ftp_upload_interval" : "ftp_" + key;
  if (cgi == "set_mail.cgi") return key == "ssl" ? "mailssl" : "mail_" + key;
  if (cgi == "set_alarm.cgi") {
    if (key == "enable_alarm_audio") return key;
    return key == "preset" ? "alarm_presetsit" : "alarm_" + key;
  }
  if (cgi == "set_recordsch.cgi") {
    if (key == "record_cover") return "record_cover_enable";
    if (key == "time_schedule_enable") return "record_time_enable";
    if (key.rfind("schedule_", 0) == 0) return "record_" + key;
    return key;
  }
  return "";
}

std::map<std::string, std::string> defaultSettings(const CameraConfig& c) {
  std::map<std::string, std::string> s = {{"wifi_enable", "1"},
                                          {"wifi_ssid", "orvella-lab"},
                                          {"wifi_channel", "6"},
                                          {"wifi_mode", "0"},
                                          {"wifi_authtype", "3"},
                                          {"wifi_encrypt", "0"},
                                          {"wifi_keyformat", "0"},
                                          {"wifi_defkey", "0"},
                                          {"wifi_wpa_psk", ""},
                                          {"user1_name", ""},
                                          {"user1_pwd", ""},
                                          {"user2_name", ""},
                                          {"user2_pwd", ""},
                                          {"user3_name", c.user},
                                          {"user3_pwd", c.pwd},
                                          {"now", "0"},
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
                                          {"deviceid", c.did},
                                          {"sys_ver", "21.37.2.47"}};
  for (int k = 1; k <= 4; ++k) {
    s["wifi_key" + std::to_string(k)] = "";
    s["wifi_key" + std::to_string(k) + "_bits"] = "0";
    s["mail_receiver" + std::to_string(k)] = "";
  }
  for (const char* key : {"motion_armed", "motion_sensitivity", "input_armed", "ioin_level",
                          "iolinkage", "ioout_level", "presetsit", "mail", "snapshot", "record",
                          "upload_interval", "schedule_enable"}) {
    s[std::string("alarm_") + key] = "0";
  }
  for (const char* day : kDays) {
    for (int part = 0; part < 3; ++part) {
      const std::string slot = std::string(day) + "_" + std::to_string(part);
      s["alarm_schedule_" + slot] = "0";
      s["record_schedule_" + slot] = "0";
    }
  }
  return s;
}

std::string madeUpPicture(int index) {
  const int w = 160, h = 120;
  std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
      p[0] = static_cast<uint8_t>(x * 255 / w);
      p[1] = static_cast<uint8_t>(y * 255 / h);
      p[2] = static_cast<uint8_t>(index * 50);
      p[3] = 255;
    }
  }
  return Image(w, h, std::move(rgba)).toJPEG(0.8);
}

}  // namespace

SimCamera::SimCamera(SimDevice& device, CameraConfig config)
    : m_device(device), m_config(std::move(config)) {
  if (m_config.jpeg) {
    m_live = m_config.jpegs;
    for (int k = 0; m_config.jpegs.empty() && k < 5; ++k) m_live.push_back(madeUpPicture(k));
    m_liveKey.assign(m_live.size(), false);
  } else {
    m_live = splitAccessUnits(m_config.h264);
    for (const auto& unit : m_live) m_liveKey.push_back(isKeyFrame(unit));
  }
  m_snapshot = m_config.snapshot.empty() ? madeUpPicture(0) : m_config.snapshot;
  m_settings = defaultSettings(m_config);
  m_device.setHandler(
      [this](int channel, const uint8_t* data, size_t len) { onChannel(channel, data, len); });
  m_device.setSessionHandler([this] { onSession(); });
  m_thread = std::thread(&SimCamera::run, this);
}

SimCamera::~SimCamera() {
  m_device.setHandler(nullptr);
  m_device.setSessionHandler(nullptr);
  {
    std::lock_guard<std::mutex> g(m_mutex);
    m_quit = true;
  }
  m_wake.notify_all();
  m_thread.join();
}

void SimCamera::stop() {
  {
    std::lock_guard<std::mutex> g(m_mutex);
    m_off = true;
    m_liveOn = m_audioOn = false;
  }
  m_device.closeSession();
  m_device.goSilent();
}

void SimCamera::restart() {
  {
    std::lock_guard<std::mutex> g(m_mutex);
    m_off = false;
  }
  m_device.resume();
}

std::vector<std::string> SimCamera::requests() {
  std::lock_guard<std::mutex> g(m_mutex);
  return m_requests;
}

std::string SimCamera::setting(const std::string& key) {
  std::lock_guard<std::mutex> g(m_mutex);
  auto it = m_settings.find(key);
  return it == m_settings.end() ? std::string() : it->second;
}

std::vector<int16_t> SimCamera::talkPcm() {
  std::lock_guard<std::mutex> g(m_mutex);
  return m_talkPcm;
}

std::vector<std::string> SimCamera::sentAudio() {
  std::lock_guard<std::mutex> g(m_mutex);
  return m_sentAudio;
}

std::vector<SimCamera::Clock::time_point> SimCamera::liveSendTimes() {
  std::lock_guard<std::mutex> g(m_mutex);
  return m_liveSendTimes;
}

void SimCamera::onSession() {
  std::lock_guard<std::mutex> g(m_mutex);
  m_cmdIn.clear();
  m_talkIn.clear();
  m_liveOn = m_audioOn = false;
}

void SimCamera::onChannel(int channel, const uint8_t* data, size_t len) {
  std::lock_guard<std::mutex> g(m_mutex);
  if (m_off) return;
  if (channel == SESSION_CHANNEL_TALK) {
    m_talkIn.append(reinterpret_cast<const char*>(data), len);
    onTalk();
    return;
  }
  if (channel != SESSION_CHANNEL_COMMAND) return;
  m_cmdIn.append(reinterpret_cast<const char*>(data), len);
  while (m_cmdIn.size() >= CMD_HEAD::kSize) {
    const CMD_HEAD head = CMD_HEAD::Load(reinterpret_cast<const uint8_t*>(m_cmdIn.data()));
    if (head.magic != CMD_HEAD::kMagic) {
      m_cmdIn.clear();
      return;
    }
    if (m_cmdIn.size() < static_cast<size_t>(CMD_HEAD::kSize) + head.len) return;
    const std::string text = m_cmdIn.substr(CMD_HEAD::kSize, head.len);
    m_cmdIn.erase(0, CMD_HEAD::kSize + head.len);
    onRequest(text);
  }
}

void SimCamera::onTalk() {
  while (m_talkIn.size() >= AV_HEAD::kSize) {
    const AV_HEAD head = AV_HEAD::Load(reinterpret_cast<const uint8_t*>(m_talkIn.data()));
    if (head.len > kMaxTalkFrame) {
      m_talkIn.clear();
      return;
    }
    if (m_talkIn.size() < AV_HEAD::kSize + head.len) return;
    if (head.type == AV_FRAME_TYPE_TALK) {
      std::vector<unsigned char> pcm(4 * static_cast<size_t>(head.len));
      CAdpcm().ADPCMDecode(reinterpret_cast<const unsigned char*>(m_talkIn.data()) + AV_HEAD::kSize,
                           static_cast<int>(head.len), pcm.data());
      for (size_t i = 0; i + 1 < pcm.size(); i += 2) {
        m_talkPcm.push_back(static_cast<int16_t>(pcm[i] | pcm[i + 1] << 8));
      }
    }
    m_talkIn.erase(0, AV_HEAD::kSize + head.len);
  }
}

bool SimCamera::authorised(const Query& query) const {
  const std::string* user = firstOf(query, "loginuse");
  const std::string* pwd = firstOf(query, "loginpas");
  if (user == nullptr || pwd == nullptr) {
    user = lastOf(query, "user");
    pwd = lastOf(query, "pwd");
  }
  if (user == nullptr || pwd == nullptr || user->empty()) return false;
  for (int k = 1; k <= 3; ++k) {
    const std::string n = std::to_string(k);
    if (m_settings.at("user" + n + "_name") == *user && m_settings.at("user" + n + "_pwd") == *pwd)
      return true;
  }
  return false;
}

void SimCamera::reply(int type, const std::string& body) {
  const size_t n = std::min(body.size(), kMaxReplyBody);
  uint8_t head[CMD_HEAD::kSize];
  CMD_HEAD{CMD_HEAD::kMagic, static_cast<uint16_t>(type), static_cast<uint16_t>(n), 0}.Store(head);
  m_device.write(SESSION_CHANNEL_COMMAND, head, sizeof head);
  m_device.write(SESSION_CHANNEL_COMMAND, reinterpret_cast<const uint8_t*>(body.data()), n);
}

std::string SimCamera::textOf(const std::string& key) const {
  auto it = m_settings.find(key);
  return item(key, it == m_settings.end() ? std::string() : it->second);
}

std::string SimCamera::allParams() const {
  std::string text;
  for (const char* prefix : {"wifi_", "user", "ftp_", "mail", "alarm_", "enable_alarm_audio"}) {
    for (const auto& [k, v] : m_settings) {
      if (k.rfind(prefix, 0) == 0) text += item(k, v);
    }
  }
  for (const char* key : {"now", "tz", "ntp_enable", "ntp_svr"}) text += textOf(key);
  return text;
}

std::string SimCamera::recordFilePage(int pageIndex, int pageSize) const {
  const int total = static_cast<int>(m_config.sdFiles.size());
  pageSize = std::max(1, pageSize);
  const int pageCount = (total + pageSize - 1) / pageSize;
  const int first = std::max(0, pageIndex) * pageSize;
  const int count = std::clamp(total - first, 0, pageSize);
  std::string text = "var record_num0=" + std::to_string(count) +
                     ";\r\nvar PageCount=" + std::to_string(pageCount) + ";\r\n";
  for (int i = 0; i < count; ++i) {
    const SdCardFile& f = m_config.sdFiles[first + i];
    size_t size = 0;
    for (const auto& frame : f.frames) size += frame.size();
    const std::string index = "[" + std::to_string(i) + "]";
    text += "var record_name0" + index + "=\"" + f.name + "\";\r\n";
    text += "var record_size0" + index + "=" + std::to_string(size) + ";\r\n";
  }
  return text;
}

void SimCamera::applySet(const std::string& cgi, const Query& query) {
  std::set<std::string> seen;
  for (const auto& [k, v] : query) {
    const std::string key = settingKey(cgi, k);
    // The first of repeated keys is the setting; the session's own user and pwd come last.
    if (key.empty() || !seen.insert(key).second) continue;
    m_settings[key] = v;
  }
}

void SimCamera::onRequest(const std::string& text) {
  if (text.rfind("GET /", 0) != 0) return;
  const size_t mark = text.find('?');
  const std::string name = text.substr(5, mark == std::string::npos ? std::string::npos : mark - 5);
  const Query query = parseQuery(mark == std::string::npos ? "" : text.substr(mark + 1));
  m_requests.push_back(masked(name, query));
  if (!authorised(query)) {
    if (name == "check_user.cgi") reply(CGI_CHECK_USER, "result=-1;\r\n");
    return;
  }
  const auto ok = [this] { reply(CGI_IESET_RESULT, "result=0;\r\n"); };
  if (name == "check_user.cgi") {
    reply(CGI_CHECK_USER, "result=0;\r\n");
  } else if (name == "snapshot.cgi") {
    reply(CGI_IESET_SNAPSHOT, m_snapshot);
  } else if (name == "get_camera_params.cgi") {
    std::string body;
    for (const char* key : {"resolution", "vbright", "vcontrast", "vhue", "vsaturation",
                            "OSDEnable", "mode", "flip", "enc_framerate"}) {
      body += textOf(key);
    }
    reply(CGI_IEGET_CAM_PARAMS_REPLY, body);
  } else if (name == "get_params.cgi") {
    reply(CGI_IEGET_PARAM, allParams());
  } else if (name == "get_status.cgi") {
    reply(CGI_IEGET_STATUS, textOf("alias") + textOf("deviceid") + textOf("sys_ver"));
  } else if (name == "get_misc.cgi") {
    reply(CGI_IEGET_PTZ, "var ptz_patrol_rate=10;\r\nvar ptz_center_onstart=0;\r\n");
  } else if (name == "get_alarmlog.cgi") {
    reply(CGI_IEGET_LOG, "var alarm_log_count=0;\r\n");
  } else if (name == "get_record.cgi") {
    std::string body;
    for (const auto& [k, v] : m_settings) {
      if (k.rfind("record_", 0) == 0 || k == "enable_record_audio" || k.rfind("sd", 0) == 0)
        body += item(k, v);
    }
    reply(CGI_IEGET_RECORD, body);
  } else if (name == "get_record_file.cgi") {
    reply(CGI_IEGET_RECORD_FILE,
          recordFilePage(intOf(query, "PageIndex", 0), intOf(query, "PageSize", 10)));
  } else if (name == "wifi_scan.cgi") {
    std::string body = "var ap_number=3;\r\n";
    for (int i = 0; i < 3; ++i) {
      const std::string n = "[" + std::to_string(i) + "]";
      body += "var ap_ssid" + n + " =\"lab-" + std::to_string(i) + "\";\r\nvar ap_mac" + n +
              "=\"00:11:22:33:44:5" + std::to_string(i) + "\";\r\nvar ap_security" + n + "=" +
              std::to_string(i) + ";\r\nvar ap_dbm0" + n + "=\"-" + std::to_string(40 + 10 * i) +
              "\";\r\nvar ap_dbm1" + n + "=\"0\";\r\nvar ap_mode" + n + "=0;\r\nvar ap_channel" +
              n + "=" + std::to_string(1 + 5 * i) + ";\r\n";
    }
    reply(CGI_IEGET_WIFI_SCAN, body);
  } else if (name == "livestream.cgi") {
    const int id = intOf(query, "streamid", -1);
    if (id == LIVESTREAM_START) {
      m_liveOn = true;
      m_liveNext = 0;
      m_liveDue = Clock::now();
      m_wake.notify_all();
    } else if (id == LIVESTREAM_STOP) {
      m_liveOn = false;
    } else if (id == PLAYBACK_START) {
      const std::string* file = firstOf(query, "filename");
      if (file != nullptr) startPlayback(*file);
    }
  } else if (name == "audiostream.cgi") {
    m_audioOn = intOf(query, "streamid", -1) == AUDIOSTREAM_START;
    m_audioDue = Clock::now();
    m_wake.notify_all();
  } else if (name == "camera_control.cgi") {
    static const std::map<int, std::string> kParams = {{0, "resolution"}, {1, "vbright"},
                                                       {2, "vcontrast"},  {3, "mode"},
                                                       {5, "flip"},       {6, "enc_framerate"}};
    const int param = intOf(query, "param", -1);
    auto it = kParams.find(param);
    m_settings[it != kParams.end() ? it->second : "camera_control_" + std::to_string(param)] =
        std::to_string(intOf(query, "value", 0));
    ok();
  } else if (name == "decoder_control.cgi") {
    m_settings["last_ptz_command"] = std::to_string(intOf(query, "command", -1));
    ok();
  } else if (name == "reboot.cgi") {
    ok();
    m_rebooting = true;
    m_rebootAt = Clock::now() + kRebootPause;
    m_off = true;
    m_liveOn = m_audioOn = false;
    m_device.closeSession();
    m_device.goSilent();
    m_wake.notify_all();
  } else if (name == "restore_factory.cgi") {
    m_settings = defaultSettings(m_config);
    ok();
  } else if (name == "set_formatsd.cgi") {
    m_settings["sdfree"] = m_settings["sdtotal"];
    ok();
  } else if (name.rfind("set_", 0) == 0) {
    applySet(name, query);
    ok();
  }
}

void SimCamera::startPlayback(const std::string& name) {
  auto it = std::find_if(m_config.sdFiles.begin(), m_config.sdFiles.end(),
                         [&](const SdCardFile& f) { return f.name == name; });
  if (it == m_config.sdFiles.end()) return;
  // Sent at once: the phone paces playback by the frames' timestamps.
  const uint32_t all = static_cast<uint32_t>(it->frames.size());
  uint64_t ms = 0;
  for (uint32_t i = 0; i < all; ++i) {
    const std::string& frame = it->frames[i];
    const uint32_t sec = kSdCardEpoch + static_cast<uint32_t>(ms / 1000);
    const uint16_t milli = static_cast<uint16_t>(ms % 1000);
    sendFrame(SESSION_CHANNEL_PLAYBACK, isKeyFrame(frame) ? AV_FRAME_TYPE_I : AV_FRAME_TYPE_P,
              frame, sec, milli, i, i, all);
    if (i % 5 == 0) {
      unsigned char adpcm[kAudioSamples / 2] = {};
      sendFrame(SESSION_CHANNEL_PLAYBACK, AV_FRAME_TYPE_AUDIO,
                std::string(reinterpret_cast<char*>(adpcm), sizeof adpcm), sec, milli, i, i, all);
    }
    const auto& gaps = it->intervalsMs;
    ms += gaps.empty() ? 40 : gaps[i % gaps.size()];
  }
}

void SimCamera::sendFrame(int channel, uint8_t type, const std::string& payload, uint32_t sec,
                          uint16_t ms, uint32_t frameno, uint32_t nowframe, uint32_t allframe) {
  AV_HEAD head;
  head.type = type;
  head.militime = ms;
  head.sectime = sec;
  head.frameno = frameno;
  head.len = static_cast<uint32_t>(payload.size());
  head.nowframe = nowframe;
  head.allframe = allframe;
  uint8_t bytes[AV_HEAD::kSize];
  head.Store(bytes);
  m_device.write(channel, bytes, sizeof bytes);
  m_device.write(channel, reinterpret_cast<const uint8_t*>(payload.data()), payload.size());
}

void SimCamera::sendLiveFrame() {
  if (m_live.empty()) return;
  const size_t i = m_liveNext;
  m_liveNext = (m_liveNext + 1) % m_live.size();
  const uint8_t type =
      m_config.jpeg ? AV_FRAME_TYPE_JPEG : (m_liveKey[i] ? AV_FRAME_TYPE_I : AV_FRAME_TYPE_P);
  sendFrame(SESSION_CHANNEL_LIVESTREAM, type, m_live[i], static_cast<uint32_t>(time(nullptr)), 0,
            m_liveFrameNo++, 0, 0);
  m_liveSendTimes.push_back(Clock::now());
}

void SimCamera::sendAudioBlock() {
  // A 400 Hz tone, continuous across blocks; each block is coded on its own.
  std::vector<unsigned char> pcm(kAudioSamples * 2);
  for (int s = 0; s < kAudioSamples; ++s) {
    const double t = (static_cast<double>(m_audioFrameNo) * kAudioSamples + s) / 8000.0;
    const auto v = static_cast<int16_t>(6000 * std::sin(2 * M_PI * 400 * t));
    pcm[2 * s] = static_cast<unsigned char>(v & 0xFF);
    pcm[2 * s + 1] = static_cast<unsigned char>((v >> 8) & 0xFF);
  }
  std::string adpcm(kAudioSamples / 2, '\0');
  CAdpcm().ADPCMEncode(pcm.data(), static_cast<int>(pcm.size()),
                       reinterpret_cast<unsigned char*>(adpcm.data()));
  sendFrame(SESSION_CHANNEL_AUDIO, AV_FRAME_TYPE_AUDIO, adpcm, static_cast<uint32_t>(time(nullptr)),
            0, m_audioFrameNo++, 0, 0);
  m_sentAudio.push_back(adpcm);
}

void SimCamera::run() {
  std::unique_lock<std::mutex> g(m_mutex);
  while (!m_quit) {
    const auto now = Clock::now();
    if (m_rebooting && now >= m_rebootAt) {
      m_rebooting = false;
      m_off = false;
      m_device.resume();
    }
    const auto framePeriod = std::chrono::microseconds(1000000 / std::max(1, m_config.fps));
    if (m_liveOn && now >= m_liveDue) {
      sendLiveFrame();
      m_liveDue += framePeriod;
      if (m_liveDue < now) m_liveDue = now + framePeriod;  // fell behind: no bursts
    }
    if (m_audioOn && now >= m_audioDue) {
      sendAudioBlock();
      m_audioDue += kAudioPeriod;
      if (m_audioDue < now) m_audioDue = now + kAudioPeriod;
    }
    auto next = now + std::chrono::milliseconds(50);
    if (m_liveOn) next = std::min(next, m_liveDue);
    if (m_audioOn) next = std::min(next, m_audioDue);
    if (m_rebooting) next = std::min(next, m_rebootAt);
    m_wake.wait_until(g, next);
  }
}

}  // namespace orvella
