// Camera sessions run by a channel manager against in-process simulated cameras (one simulator per
// test process, `sim`; each test runs in a network namespace of its own).
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/PPPPChannelManagement.h"
#include "core/PPPPObjectProtocol.h"
#include "core/SDCardRecordFileSearchProtocol.h"
#include "sim/CamSim.h"
#include "tests/core/MediaFixtures.h"
#include "tests/sim/SimFixture.h"

namespace orvella::test {

using Clock = std::chrono::steady_clock;

// Everything a session reports, with arrival times.
class Recorder : public PPPPObjectProtocol, public SDCardRecordFileSearchProtocol {
 public:
  struct Status {
    int type;
    int value;
    Clock::time_point at;
  };
  struct Picture {
    std::string md5;
    int width;
    int height;
    Clock::time_point at;
  };
  struct RecordFile {
    std::string name;
    int size;
    bool end;
    int pageCount;
  };

  void PPPPStatus(const char* did, int statusType, int status) override;
  void SnapshotNotify(const char* did, const uint8_t* jpeg, int length) override;
  void ImageNotify(ImagePtr image, unsigned timestamp, const char* did) override;
  void ImageData(const uint8_t* jpeg, int length, unsigned timestamp) override;
  void YUVNotify(const uint8_t* yuv, int length, int width, int height, unsigned timestamp,
                 const char* did) override;
  void H264Data(const uint8_t* frame, int length, int type, unsigned timestamp,
                const char* did) override;
  void AudioDataBack(const uint8_t* pcm, int length) override;
  void ParamNotify(int type, const void* params) override;
  void setResult(int result) override;
  void WifiProtocolResult(tag_STRU_WIFI_PARAMS params) override;
  void WifiScanProtocolResult(tag_STRU_WIFI_SEARCH_RESULT ap) override;
  void AlarmProtocolResult(tag_STRU_ALARM_PARAMS alarm) override;
  void SDCardRecordFileSearchResult(const char* name, int fileSize, bool bEnd,
                                    int PageCount) override;

  // Waits (at most `seconds`) until done() holds under the recorder's lock.
  bool waitFor(const std::function<bool()>& done, double seconds);
  template <class F>
  auto read(F&& f) {
    std::lock_guard<std::mutex> g(mutex);
    return f();
  }

  std::mutex mutex;
  std::condition_variable changed;
  std::vector<Status> statuses;
  std::vector<std::string> snapshots;
  std::vector<Picture> pictures;
  std::vector<std::string> h264;
  std::vector<int> h264Types;
  std::vector<std::string> jpegs;
  std::vector<ImagePtr> images;
  std::string audio;
  std::vector<int> codecs;  // 0x6040 values
  std::vector<int> results;
  std::vector<tag_STRU_WIFI_PARAMS> wifi;
  std::vector<tag_STRU_WIFI_SEARCH_RESULT> aps;
  std::vector<tag_STRU_ALARM_PARAMS> alarms;
  std::vector<RecordFile> files;

 private:
  void notify();
};

inline const char* const kDid = "ORVL-000001-CAMSM";
inline const char* const kUser = "admin";
inline const char* const kPwd = "Zq7-secret!";

class CameraSimTest : public SimTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Starts the simulator (and the library against its servers).
  void startSim(SimConfig config);
  // One camera with the test account and nothing to stream yet.
  SimConfig oneCamera();
  // One camera with a live H.264 stream of 320x240 test pattern, 50 frames, no B-frames.
  SimConfig oneH264Camera();
  // Starts the manager's session for did and waits for status 2 and the first snapshot.
  void startOnline(const std::string& did = kDid, const std::string& pwd = kPwd);

  std::vector<int> statusValues();

  TempDir m_dir;
  std::string m_h264Path;
  std::unique_ptr<CPPPPChannelManagement> m_manager;
  Recorder m_status;
  Recorder m_view;
  std::mutex m_logMutex;
  std::vector<std::string> m_logs;
};

}  // namespace orvella::test
