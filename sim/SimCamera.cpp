/*
 * Plays a camera to the client behind the SimDevice. Bytes enter at onChannel, which cuts them
 * into requests and talk-back frames; onRequest checks the account, then answers from m_settings,
 * switches a stream or sends a recording. A thread in run sends live pictures and sound when they
 * fall due and ends the pause of a reboot. m_mutex guards the state both sides share and stays
 * held while replies and frames are written, so no other sender gets between a head and its
 * payload. onSession, onChannel and run lock it themselves; the other private methods expect it
 * locked.
 */
#include "sim/SimCamera.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <map>
#include <thread>
#include <utility>

#include "core/CAdpcm.h"
#include "core/CommandTypes.h"
#include "core/MediaTypes.h"
#include "platform/foundation/Image.h"
#include "sim/AnnexB.h"

namespace orvella {

namespace {

constexpr int kAudioSamples = 512;  // 64 ms a block
constexpr auto kAudioPeriod = std::chrono::milliseconds(64);
constexpr auto kRebootPause = std::chrono::milliseconds(300);
constexpr uint32_t kSdCardEpoch = 1700000000;
constexpr size_t kMaxTalkFrame = 4096;
constexpr size_t kMaxReplyBody = 0xFFFF;
constexpr size_t kTooLongFrameBytes = 1024 * 1024;  // the video ring's size: no frame fits

// Red grows with x and green with y; index sets the blue, 0 to 200 in steps of 50 for the five
// pictures of a JPEG stream.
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

SimCameraSettings::Factory factoryOf(const CameraConfig& c) {
  SimCameraSettings::Factory factory;
  factory.values = c.settings;
  // insert leaves existing keys alone, so a user3_name, user3_pwd or deviceid given in settings
  // wins over user, pwd and did.
  factory.values.insert({{"user3_name", c.user}, {"user3_pwd", c.pwd}, {"deviceid", c.did}});
  factory.accessPoints = c.accessPoints;
  factory.refusedSets = c.refusedSets;
  return factory;
}

std::vector<SimCameraSettings::RecordFile> recordFilesOf(const CameraConfig& c) {
  std::vector<SimCameraSettings::RecordFile> files;
  for (const SdCardFile& f : c.sdFiles) {
    size_t size = 0;
    for (const auto& frame : *f.frames) size += frame.size();
    files.push_back({f.name, size});
  }
  return files;
}

// The command-channel reply type of each answer; set requests and the rest are results.
int replyType(const std::string& cgi) {
  static const std::map<std::string, int> kTypes = {
      {"check_user.cgi", CGI_CHECK_USER},    {"get_camera_params.cgi", CGI_IEGET_CAM_PARAMS_REPLY},
      {"get_params.cgi", CGI_IEGET_PARAM},   {"get_status.cgi", CGI_IEGET_STATUS},
      {"get_misc.cgi", CGI_IEGET_PTZ},       {"get_alarmlog.cgi", CGI_IEGET_LOG},
      {"get_record.cgi", CGI_IEGET_RECORD},  {"get_record_file.cgi", CGI_IEGET_RECORD_FILE},
      {"wifi_scan.cgi", CGI_IEGET_WIFI_SCAN}};
  const auto it = kTypes.find(cgi);
  return it == kTypes.end() ? CGI_IESET_RESULT : it->second;
}

// Block n of a 400 Hz tone, continuous across blocks; each block is coded on its own.
std::string toneBlock(uint32_t n) {
  std::vector<unsigned char> pcm(kAudioSamples * 2);
  for (int s = 0; s < kAudioSamples; ++s) {
    // Time counts from block 0 at 8000 samples a second: block 1 starts at sample 512, or 0.064 s,
    // where block 0 left off.
    const double t = (static_cast<double>(n) * kAudioSamples + s) / 8000.0;
    const auto v = static_cast<int16_t>(6000 * std::sin(2 * M_PI * 400 * t));
    pcm[2 * s] = static_cast<unsigned char>(v & 0xFF);
    pcm[2 * s + 1] = static_cast<unsigned char>((v >> 8) & 0xFF);
  }
  // ADPCM takes 4 bits a sample, so 512 samples, 1024 bytes of PCM, become 256 bytes.
  std::string adpcm(kAudioSamples / 2, '\0');
  CAdpcm().ADPCMEncode(pcm.data(), static_cast<int>(pcm.size()),
                       reinterpret_cast<unsigned char*>(adpcm.data()));
  return adpcm;
}

// The UTC time a recording's name begins with ("yyyyMMddHHmmss"), or a fixed one.
uint32_t recordingTime(const std::string& name) {
  std::tm tm{};
  if (name.size() < 14 || !std::all_of(name.begin(), name.begin() + 14, ::isdigit))
    return kSdCardEpoch;
  auto number = [&](size_t at, size_t n) { return std::stoi(name.substr(at, n)); };
  // tm counts years from 1900 and months from 0: "20240102030405_a" gives 124, 0, 2, 3, 4, 5,
  // which timegm reads as UTC.
  tm.tm_year = number(0, 4) - 1900;
  tm.tm_mon = number(4, 2) - 1;
  tm.tm_mday = number(6, 2);
  tm.tm_hour = number(8, 2);
  tm.tm_min = number(10, 2);
  tm.tm_sec = number(12, 2);
  const time_t t = timegm(&tm);
  return t > 0 ? static_cast<uint32_t>(t) : kSdCardEpoch;
}

}  // namespace

SimCamera::SimCamera(SimDevice& device, CameraConfig config)
    : m_device(device),
      m_config(std::move(config)),
      m_settings(factoryOf(m_config), recordFilesOf(m_config), m_config.sdPageCount) {
  // Pictures and key flags are complete before the handlers are set and the thread starts, as both
  // may use the members at once.
  if (m_config.jpeg) {
    m_live = m_config.jpegs;
    for (int k = 0; m_config.jpegs.empty() && k < 5; ++k) m_live.push_back(madeUpPicture(k));
    m_liveKey.assign(m_live.size(), false);
  } else {
    m_live = splitAccessUnits(m_config.h264);
    for (const auto& unit : m_live) m_liveKey.push_back(isKeyFrame(unit));
  }
  m_snapshot = m_config.snapshot.empty() ? madeUpPicture(0) : m_config.snapshot;
  m_device.setHandler(
      [this](int channel, const uint8_t* data, size_t len) { onChannel(channel, data, len); });
  m_device.setSessionHandler([this] { onSession(); });
  m_thread = std::thread(&SimCamera::run, this);
}

SimCamera::~SimCamera() {
  // The handlers capture this, so they go first. m_quit then ends the loop in run, and join has to
  // return before the members are destroyed.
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
    // m_off makes onChannel drop what still arrives. The streams go off too, so after restart the
    // client has to ask for them again.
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
    // Cleared before resume, or a request arriving at once would be dropped.
    m_off = false;
  }
  m_device.resume();
}

std::vector<std::string> SimCamera::requests() {
  std::lock_guard<std::mutex> g(m_mutex);
  return m_requests;
}

std::vector<std::string> SimCamera::rawRequests() {
  std::lock_guard<std::mutex> g(m_mutex);
  return m_rawRequests;
}

// Takes no m_mutex, as m_settings has its own. onRequest locks that one while holding m_mutex, so
// the order is always m_mutex first.
std::string SimCamera::setting(const std::string& key) { return m_settings.value(key); }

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
  // Half a request left by the last client would be read as the start of the next one's. The
  // recorded requests and sound stay, as does a hold set by holdReplies.
  m_cmdIn.clear();
  m_talkIn.clear();
  m_heldReplies.clear();  // the last client's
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
  // A request may come in pieces and several may come together: each pass takes one whole request,
  // and an incomplete one stays in m_cmdIn for the next call.
  while (m_cmdIn.size() >= CMD_HEAD::kSize) {
    const CMD_HEAD head = CMD_HEAD::Load(reinterpret_cast<const uint8_t*>(m_cmdIn.data()));
    // Without the magic there is no telling where the next head starts, so the whole buffer goes.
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
    // A length beyond 4096 is taken as lost framing: waiting for that many bytes would stall the
    // talk-back.
    if (head.len > kMaxTalkFrame) {
      m_talkIn.clear();
      return;
    }
    if (m_talkIn.size() < AV_HEAD::kSize + head.len) return;
    if (head.type == AV_FRAME_TYPE_TALK) {
      // One ADPCM byte holds two samples of two bytes: 256 bytes decode to 1024, which is 512
      // samples.
      std::vector<unsigned char> pcm(4 * static_cast<size_t>(head.len));
      CAdpcm().ADPCMDecode(reinterpret_cast<const unsigned char*>(m_talkIn.data()) + AV_HEAD::kSize,
                           static_cast<int>(head.len), pcm.data());
      for (size_t i = 0; i + 1 < pcm.size(); i += 2) {
        m_talkPcm.push_back(static_cast<int16_t>(pcm[i] | pcm[i + 1] << 8));
      }
    }
    // Frames of other types are not decoded, yet have to be removed to reach the next head.
    m_talkIn.erase(0, AV_HEAD::kSize + head.len);
  }
}

bool SimCamera::authorised(const CgiQueryReader& query) const {
  std::string user, pwd;
  return query.account(user, pwd) && m_settings.hasAccount(user, pwd);
}

void SimCamera::holdReplies() {
  std::lock_guard<std::mutex> g(m_mutex);
  m_holdReplies = true;
}

void SimCamera::releaseReplies() {
  std::lock_guard<std::mutex> g(m_mutex);
  // Cleared first: otherwise reply would put the bodies back into m_heldReplies while the loop
  // walks it.
  m_holdReplies = false;
  for (const auto& [type, body] : m_heldReplies) reply(type, body);
  m_heldReplies.clear();
}

void SimCamera::reply(int type, const std::string& body) {
  if (m_holdReplies) {
    m_heldReplies.emplace_back(type, body);
    return;
  }
  // The head's length has 16 bits, so 70000 bytes would be announced as 4464; the body is cut to
  // 65535 and the head gives the cut length.
  const size_t n = std::min(body.size(), kMaxReplyBody);
  uint8_t head[CMD_HEAD::kSize];
  CMD_HEAD{CMD_HEAD::kMagic, static_cast<uint16_t>(type), static_cast<uint16_t>(n), 0}.Store(head);
  m_device.write(SESSION_CHANNEL_COMMAND, head, sizeof head);
  m_device.write(SESSION_CHANNEL_COMMAND, reinterpret_cast<const uint8_t*>(body.data()), n);
}

void SimCamera::onRequest(const std::string& text) {
  if (text.rfind("GET /", 0) != 0) return;
  // For "GET /snapshot.cgi?user=a" mark is 17, so name takes 12 characters from position 5.
  // Without a '?' the rest of the text is the name and the query is empty.
  const size_t mark = text.find('?');
  const std::string name = text.substr(5, mark == std::string::npos ? std::string::npos : mark - 5);
  const CgiQueryReader query(mark == std::string::npos ? "" : text.substr(mark + 1),
                             CgiQueryReader::separatorDecode);
  // Recorded before the account check, so refused requests are listed as well.
  m_requests.push_back(query.masked(name));
  m_rawRequests.push_back(text);
  if (!authorised(query)) {
    if (name == "check_user.cgi") reply(CGI_CHECK_USER, "var result=-1;\r\n");
    return;
  }
  if (name == "snapshot.cgi") {
    reply(CGI_IESET_SNAPSHOT, m_snapshot);
  } else if (name == "livestream.cgi") {
    const int id = query.intOf("streamid", -1);
    if (id == LIVESTREAM_START) {
      // Each start begins again at the first unit and is due at once, while m_liveFrameNo runs on
      // across starts.
      m_liveOn = true;
      m_liveNext = 0;
      m_liveDue = Clock::now();
      m_wake.notify_all();
    } else if (id == LIVESTREAM_STOP) {
      m_liveOn = false;
    } else if (id == PLAYBACK_START) {
      const std::string* file = query.first("filename");
      if (file != nullptr) startPlayback(*file);
    }
  } else if (name == "audiostream.cgi") {
    m_audioOn = query.intOf("streamid", -1) == AUDIOSTREAM_START;
    m_audioDue = Clock::now();
    m_wake.notify_all();
  } else if (name != "get_camera_params.cgi" || m_config.answersCameraParams) {
    const std::string body = m_settings.answer(name, query);
    if (!body.empty()) reply(replyType(name), body);
    // The reply comes before the session closes. run ends the pause after 300 ms; the settings
    // keep their values, but the streams have to be asked for again.
    if (name == "reboot.cgi") {
      m_rebooting = true;
      m_rebootAt = Clock::now() + kRebootPause;
      m_off = true;
      m_liveOn = m_audioOn = false;
      m_device.closeSession();
      m_device.goSilent();
      m_wake.notify_all();
    }
  }
}

// Sends the whole file with m_mutex held, so live frames and later requests wait until it is done;
// an unknown name sends nothing.
void SimCamera::startPlayback(const std::string& name) {
  auto it = std::find_if(m_config.sdFiles.begin(), m_config.sdFiles.end(),
                         [&](const SdCardFile& f) { return f.name == name; });
  if (it == m_config.sdFiles.end()) return;
  const std::vector<std::string>& frames = *it->frames;
  const uint32_t start = recordingTime(name);
  // Sent at once: the phone paces playback by the frames' timestamps.
  const uint32_t all = static_cast<uint32_t>(frames.size());
  uint64_t ms = 0;
  // Next sound block to send: with 40 ms between frames, blocks 0, 1 and 2 follow the frames at 0,
  // 80 and 160 ms. After a long gap several go out under one stamp.
  uint32_t sound = 0;
  for (uint32_t i = 0; i < all; ++i) {
    const std::string& frame = frames[i];
    const uint32_t sec = start + static_cast<uint32_t>(ms / 1000);
    const uint16_t milli = static_cast<uint16_t>(ms % 1000);
    sendFrame(SESSION_CHANNEL_PLAYBACK, isKeyFrame(frame) ? AV_FRAME_TYPE_I : AV_FRAME_TYPE_P,
              frame, sec, milli, i, i, all);
    // The sound of a recording: a tone block every 64 ms of it.
    for (; sound * static_cast<uint64_t>(kAudioPeriod.count()) <= ms; ++sound)
      sendFrame(SESSION_CHANNEL_PLAYBACK, AV_FRAME_TYPE_AUDIO, toneBlock(sound), sec, milli, i, i,
                all);
    // The gaps repeat: {30, 50} puts frames at 0, 30, 80 and 110 ms.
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
  sendInHalves(channel, bytes, sizeof bytes);
  sendInHalves(channel, reinterpret_cast<const uint8_t*>(payload.data()), payload.size());
}

void SimCamera::sendInHalves(int channel, const uint8_t* bytes, size_t n) {
  if (m_config.halfGapMs == 0) {
    m_device.write(channel, bytes, n);
    return;
  }
  // An odd length puts the extra byte in the second half: 5 bytes go as 2 and 3. m_mutex stays
  // held during the sleep.
  m_device.write(channel, bytes, n / 2);
  std::this_thread::sleep_for(std::chrono::milliseconds(m_config.halfGapMs));
  m_device.write(channel, bytes + n / 2, n - n / 2);
}

void SimCamera::sendLiveFrame() {
  if (m_live.empty()) return;
  // With tooLongFrameAfter 10, frames 0 to 9 go out as usual and number 10 is the long one. The
  // number then moves on, so it comes once, and the stream's next unit follows as number 11.
  if (m_config.tooLongFrameAfter != 0 && m_liveFrameNo == m_config.tooLongFrameAfter) {
    sendFrame(SESSION_CHANNEL_LIVESTREAM, AV_FRAME_TYPE_P, std::string(kTooLongFrameBytes, '\0'),
              static_cast<uint32_t>(time(nullptr)), 0, m_liveFrameNo++, 0, 0);
  }
  const size_t i = m_liveNext;
  m_liveNext = (m_liveNext + 1) % m_live.size();
  const uint8_t type =
      m_config.jpeg ? AV_FRAME_TYPE_JPEG : (m_liveKey[i] ? AV_FRAME_TYPE_I : AV_FRAME_TYPE_P);
  sendFrame(SESSION_CHANNEL_LIVESTREAM, type, m_live[i], static_cast<uint32_t>(time(nullptr)), 0,
            m_liveFrameNo++, 0, 0);
  m_liveSendTimes.push_back(Clock::now());
}

void SimCamera::sendAudioBlock() {
  std::string adpcm = toneBlock(m_audioFrameNo);
  // The block has 256 bytes: a length of 300 adds 44 zeros, one of 100 cuts the tone short.
  if (m_config.audioBlockBytes != 0) adpcm.resize(m_config.audioBlockBytes);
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
    // Groups keep the average rate: 5 frames a send at 25 fps gives one send every 200 ms. The
    // bound of 1 keeps fps 0 from dividing by zero.
    const int group = std::max(1, m_config.framesPerSend);
    const auto sendPeriod = std::chrono::microseconds(1000000 * group / std::max(1, m_config.fps));
    // A stream belongs to a session: between sessions nothing is sent, or the next client would
    // get the end of the last one's.
    const bool inSession = m_device.connected();
    if (m_liveOn && now >= m_liveDue) {
      for (int i = 0; inSession && i < group; ++i) sendLiveFrame();
      // Counted from the due time, not from now, so small delays do not add up. It advances
      // between sessions too, which leaves no backlog.
      m_liveDue += sendPeriod;
      if (m_liveDue < now) m_liveDue = now + sendPeriod;  // fell behind: no bursts
    }
    if (m_audioOn && now >= m_audioDue) {
      if (inSession) sendAudioBlock();
      m_audioDue += kAudioPeriod;
      if (m_audioDue < now) m_audioDue = now + kAudioPeriod;
    }
    // Sleeps until the earliest due time, 50 ms at most. A notify or a spurious wake-up only
    // brings an early look at the clock.
    auto next = now + std::chrono::milliseconds(50);
    if (m_liveOn) next = std::min(next, m_liveDue);
    if (m_audioOn) next = std::min(next, m_audioDue);
    if (m_rebooting) next = std::min(next, m_rebootAt);
    m_wake.wait_until(g, next);
  }
}

}  // namespace orvella
