// A simulated camera behind a simulated P2P device: checks the account of every request on the
// command channel, answers it with reply texts and keeps what set requests wrote, streams live
// H.264 or JPEG pictures, ADPCM sound and SD-card files, and keeps the talk-back it hears.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "sim/CgiQueryReader.h"
#include "sim/SimCameraSettings.h"
#include "sim/SimDevice.h"

namespace orvella {

struct SdCardFile {
  // "yyyyMMddHHmmss_..." as cameras name them; the frames are stamped from that time (UTC).
  std::string name;
  // H.264 access units, the first a key frame; files of one card may share them.
  std::shared_ptr<const std::vector<std::string>> frames;
  // Milliseconds between one frame and the next, used in turn; 40 when empty.
  std::vector<int> intervalsMs;
};

struct CameraConfig {
  std::string did;  // the device it stands behind
  std::string user = "admin";
  std::string pwd;
  bool jpeg = false;  // streams JPEG pictures instead of H.264
  // H.264 Annex-B stream whose access units are sent in turn (looping); JPEG pictures likewise.
  std::string h264;
  std::vector<std::string> jpegs;
  int fps = 25;
  std::string snapshot;  // JPEG; a small made-up picture when empty
  std::vector<SdCardFile> sdFiles;
  // A faulty camera's page count in its SD-card list replies; the true count when 0.
  int sdPageCount = 0;
  // A faulty camera's live audio blocks are this long (tone, then zeros); their true length when 0.
  size_t audioBlockBytes = 0;
  // A slow link: each frame head and payload is sent in two halves this many ms apart.
  int halfGapMs = 0;
  // A link that holds frames back and lets them go together: live frames are sent in groups of
  // this many, one group every as many frame periods.
  int framesPerSend = 1;
  // A faulty camera: once this many live frames are sent, it sends one P-frame longer than any
  // video ring can hold (1 MiB), then goes on with its stream; never when 0.
  uint32_t tooLongFrameAfter = 0;
  // Reply values that differ from a new camera's ("resolution", "flip", "wifi_ssid", ...).
  std::map<std::string, std::string> settings;
  // False: get_camera_params.cgi is never answered, as by a camera too busy to.
  bool answersCameraParams = true;
  // The networks a Wi-Fi scan finds.
  std::vector<std::string> accessPoints = {"lab-0", "lab-1", "lab-2"};
  // Set requests (CGI names) it refuses with a non-zero result.
  std::set<std::string> refusedSets;
};

class SimCamera {
 public:
  using Clock = std::chrono::steady_clock;

  SimCamera(SimDevice& device, CameraConfig config);
  ~SimCamera();
  SimCamera(const SimCamera&) = delete;
  SimCamera& operator=(const SimCamera&) = delete;

  // Switched off: the session is closed and nothing is answered until restart().
  void stop();
  void restart();
  // A camera slow to answer: requests are taken and acted on, their replies kept back until
  // releaseReplies(), which sends them in order.
  void holdReplies();
  void releaseReplies();

  // Every request received, in order, with the values of credential keys masked.
  std::vector<std::string> requests();
  // Every request's text as it arrived ("GET /name.cgi?..."), credentials included: for tests
  // that compare what was sent byte for byte, never for a log.
  std::vector<std::string> rawRequests();
  // The stored reply value of a setting ("wifi_ssid", "alarm_motion_armed", ...), "" if none.
  std::string setting(const std::string& key);
  // Talk-back heard so far, decoded to 16-bit samples.
  std::vector<int16_t> talkPcm();
  // The ADPCM blocks sent on the audio channel so far, each coded on its own.
  std::vector<std::string> sentAudio();
  // When each live frame was handed to the P2P device, in sending order.
  std::vector<Clock::time_point> liveSendTimes();

 private:
  void onSession();
  void onChannel(int channel, const uint8_t* data, size_t len);
  void onRequest(const std::string& text);
  bool authorised(const CgiQueryReader& query) const;
  void reply(int type, const std::string& body);
  void startPlayback(const std::string& name);
  void onTalk();
  void run();
  void sendLiveFrame();
  void sendAudioBlock();
  void sendInHalves(int channel, const uint8_t* bytes, size_t n);
  void sendFrame(int channel, uint8_t type, const std::string& payload, uint32_t sec, uint16_t ms,
                 uint32_t frameno, uint32_t nowframe, uint32_t allframe);

  SimDevice& m_device;
  const CameraConfig m_config;
  std::vector<std::string> m_live;  // access units or JPEG pictures
  std::vector<bool> m_liveKey;
  std::string m_snapshot;
  SimCameraSettings m_settings;

  mutable std::mutex m_mutex;  // everything below
  std::condition_variable m_wake;
  bool m_quit = false;
  bool m_off = false;
  std::string m_cmdIn;
  std::string m_talkIn;
  std::vector<std::string> m_requests;
  std::vector<std::string> m_rawRequests;
  std::vector<int16_t> m_talkPcm;
  std::vector<std::string> m_sentAudio;
  std::vector<Clock::time_point> m_liveSendTimes;
  bool m_liveOn = false;
  bool m_audioOn = false;
  bool m_holdReplies = false;
  std::vector<std::pair<int, std::string>> m_heldReplies;
  size_t m_liveNext = 0;
  uint32_t m_liveFrameNo = 0;
  uint32_t m_audioFrameNo = 0;
  Clock::time_point m_liveDue;
  Clock::time_point m_audioDue;
  Clock::time_point m_rebootAt;
  bool m_rebooting = false;
  std::thread m_thread;
};

}  // namespace orvella
