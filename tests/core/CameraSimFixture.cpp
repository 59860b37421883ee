/*
 * Turns what a camera session reports into records that a test thread can wait on, and brings up
 * the simulator, manager and session that such tests need. Callbacks append under the recorder's
 * mutex and wake its waiters, so waitFor can test a condition over the stored vectors. startSim
 * creates the manager, so it has to run before startOnline, which dereferences it. Log lines are
 * collected from SetUp until the end of TearDown, where they are searched for the password.
 */
#include "tests/core/CameraSimFixture.h"

#include <cstdio>
#include <thread>

#include "p2p/PPPP_API.h"
#include "platform/foundation/Documents.h"
#include "platform/foundation/Log.h"

namespace orvella::test {

// The callbacks call this with the mutex still held; a woken waiter goes on only once the
// callback's guard has released it, and so sees the whole new entry.
void Recorder::notify() { changed.notify_all(); }

void Recorder::PPPPStatus(const char* /*did*/, int statusType, int status) {
  std::lock_guard<std::mutex> g(mutex);
  statuses.push_back({statusType, status, Clock::now()});
  notify();
}

void Recorder::SnapshotNotify(const char* /*did*/, const uint8_t* jpeg, int length) {
  std::lock_guard<std::mutex> g(mutex);
  snapshots.emplace_back(reinterpret_cast<const char*>(jpeg), length);
  notify();
}

void Recorder::ImageNotify(ImagePtr image, unsigned /*timestamp*/, const char* /*did*/) {
  std::lock_guard<std::mutex> g(mutex);
  images.push_back(std::move(image));
  notify();
}

void Recorder::ImageData(const uint8_t* jpeg, int length, unsigned /*timestamp*/) {
  std::lock_guard<std::mutex> g(mutex);
  jpegs.emplace_back(reinterpret_cast<const char*>(jpeg), length);
  notify();
}

void Recorder::YUVNotify(const uint8_t* yuv, int length, int width, int height,
                         unsigned /*timestamp*/, const char* /*did*/) {
  // The digest is computed before the lock is taken, so hashing a large frame does not hold up
  // waiters. Only the digest is kept, not the pixels.
  Picture p{md5Hex(yuv, static_cast<size_t>(length)), width, height, Clock::now()};
  std::lock_guard<std::mutex> g(mutex);
  pictures.push_back(std::move(p));
  notify();
}

void Recorder::H264Data(const uint8_t* frame, int length, int type, unsigned /*timestamp*/,
                        const char* /*did*/) {
  std::lock_guard<std::mutex> g(mutex);
  // Frame and type are pushed under one lock, so h264[i] and h264Types[i] belong together for a
  // reader that holds the lock.
  h264.emplace_back(reinterpret_cast<const char*>(frame), length);
  h264Types.push_back(type);
  notify();
}

void Recorder::AudioDataBack(const uint8_t* pcm, int length) {
  std::lock_guard<std::mutex> g(mutex);
  audio.append(reinterpret_cast<const char*>(pcm), length);
  notify();
}

void Recorder::ParamNotify(int type, const void* params) {
  std::lock_guard<std::mutex> g(mutex);
  // params is read as one int for this type only. Other types store nothing but still wake the
  // waiters.
  if (type == STREAM_CODEC_TYPE) codecs.push_back(*static_cast<const int*>(params));
  notify();
}

void Recorder::setResult(int result) {
  std::lock_guard<std::mutex> g(mutex);
  results.push_back(result);
  notify();
}

void Recorder::WifiProtocolResult(tag_STRU_WIFI_PARAMS params) {
  std::lock_guard<std::mutex> g(mutex);
  wifi.push_back(params);
  notify();
}

void Recorder::WifiScanProtocolResult(tag_STRU_WIFI_SEARCH_RESULT ap) {
  std::lock_guard<std::mutex> g(mutex);
  aps.push_back(ap);
  notify();
}

void Recorder::AlarmProtocolResult(tag_STRU_ALARM_PARAMS alarm) {
  std::lock_guard<std::mutex> g(mutex);
  alarms.push_back(alarm);
  notify();
}

void Recorder::SDCardRecordFileSearchResult(const char* name, int fileSize, bool bEnd,
                                            int PageCount) {
  std::lock_guard<std::mutex> g(mutex);
  files.push_back({name, fileSize, bEnd, PageCount});
  notify();
}

bool Recorder::waitFor(const std::function<bool()>& done, double seconds) {
  std::unique_lock<std::mutex> g(mutex);
  // done runs with the mutex held, so it reads the vectors directly; calling read() from it would
  // lock the same non-recursive mutex twice. On timeout the result is what done() returns at that
  // moment.
  return changed.wait_for(g, std::chrono::duration<double>(seconds), done);
}

void CameraSimTest::SetUp() {
  setLogSink([this](const std::string& line) {
    std::lock_guard<std::mutex> g(m_logMutex);
    m_logs.push_back(line);
  });
}

void CameraSimTest::TearDown() {
  // The manager goes first, while the simulator is still there. The sink is removed only after
  // both are down, so their closing lines are collected too, and the loops below then read m_logs
  // without its lock.
  m_manager.reset();
  SimTest::TearDown();
  setLogSink(nullptr);
  if (HasFailure()) {
    for (const std::string& line : m_logs) fprintf(stderr, "log: %s\n", line.c_str());
  }
  // No password reaches a log line, plain or encoded.
  for (const std::string& line : m_logs) {
    // The search text is kPwd without its last character '!', so a line with that mark
    // percent-encoded, as in Zq7-secret%21, matches as well.
    EXPECT_EQ(line.find("Zq7-secret"), std::string::npos) << line;
  }
}

void CameraSimTest::startSim(SimConfig config) {
  start(config);
  // A fatal assertion in start() leaves only start() itself, so it has to be checked here;
  // m_manager then stays null.
  if (HasFatalFailure()) return;
  m_manager = std::make_unique<CPPPPChannelManagement>();
  m_manager->pCameraViewController = &m_status;
}

SimConfig CameraSimTest::oneH264Camera() {
  m_h264Path = makeH264(m_dir, "live.h264", 320, 240, 50, "-bf 0");
  // EXPECT is used because ASSERT macros need a function returning void, and this one returns a
  // config.
  EXPECT_FALSE(m_h264Path.empty());
  std::string stream;
  readFile(m_h264Path, stream);
  SimConfig config = oneCamera();
  config.cameras[0].h264 = stream;
  return config;
}

SimConfig CameraSimTest::oneCamera() {
  SimConfig config;
  config.devices = {lanDevice(kDid)};
  CameraConfig camera;
  camera.did = kDid;
  camera.user = kUser;
  camera.pwd = kPwd;
  config.cameras = {camera};
  return config;
}

void CameraSimTest::startOnline(const std::string& did, const std::string& pwd) {
  ASSERT_EQ(m_manager->Start(did.c_str(), kUser, pwd.c_str()), 1);
  ASSERT_TRUE(m_status.waitFor(
      [&] {
        // The whole history is searched and nothing clears it, so an online entry from an earlier
        // session on the same recorder would also end this wait at once.
        for (const auto& s : m_status.statuses)
          if (s.type == 0 && s.value == PPPP_STATUS_ON_LINE) return true;
        return false;
      },
      15));
  // The session reports status 2 just before it starts taking requests, so one made at once may be
  // refused; its own first snapshot shows that it takes them.
  ASSERT_TRUE(m_status.waitFor([&] { return !m_status.snapshots.empty(); }, 10));
}

std::vector<int> CameraSimTest::statusValues() {
  return m_status.read([&] {
    std::vector<int> values;
    // Values of a non-zero type are moved up by 100 to tell them apart in one list: type 0 with
    // value 2 gives 2, type 1 with value 2 gives 102.
    for (const auto& s : m_status.statuses) values.push_back(s.type == 0 ? s.value : 100 + s.value);
    return values;
  });
}

}  // namespace orvella::test
