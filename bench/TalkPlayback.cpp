// Wake-ups (voluntary context switches) and CPU of one camera on the phone's side: a P2P session
// idle on line, talking back with a silent microphone, and playing an SD-card recording; and the
// live video of a camera reached by address. The simulated cameras run in a child process
// (CameraProcess), so only the phone's threads are counted: the session's own, the P2P library's
// and SDL's audio capture (disk driver, real-time pace). Run inside scripts/netns-run: the session
// broadcasts LAN searches.
//   scripts/netns-run build/bench/bench/talk_playback --benchmark_repetitions=5
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/CameraProcess.h"
#include "bench/RunBenchmarks.h"
#include "core/CCameraMediaSource.h"
#include "core/PPPPChannelManagement.h"
#include "p2p/InitString.h"
#include "p2p/PPPP_API.h"
#include "platform/foundation/Documents.h"
#include "platform/foundation/Log.h"
#include "tests/core/MediaFixtures.h"

namespace {

using Clock = std::chrono::steady_clock;
using orvella::test::TempDir;

constexpr const char* kDid = "ORVL-000777-TALKP";
constexpr const char* kPwd = "bench";
constexpr const char* kRecording = "20240301080000_600.h264";
constexpr uint16_t kHttpPort = 8091;
constexpr double kSettleSeconds = 2;
constexpr double kMeasuredSeconds = 10;

// The P2P camera. Its recording is ten seconds of 640x480 video played four times over, which
// it sends at once, as cameras do: the phone paces it.
orvella::SimConfig p2pCamera(const std::string& h264) {
  const std::vector<std::string> units = orvella::splitAccessUnits(h264);
  std::vector<std::string> frames;
  for (int i = 0; i < 4; ++i) frames.insert(frames.end(), units.begin(), units.end());
  orvella::SimConfig config;
  orvella::DeviceConfig device;
  device.did = kDid;
  device.lan = true;
  config.devices.push_back(device);
  orvella::CameraConfig camera;
  camera.did = kDid;
  camera.pwd = kPwd;
  camera.h264 = h264;
  camera.sdFiles = {{kRecording, std::make_shared<const std::vector<std::string>>(frames), {}}};
  config.cameras.push_back(camera);
  return config;
}

// The camera reached by address streams the same video at 25 fps.
orvella::HttpCameraConfig httpCamera(const std::string& h264Path) {
  orvella::HttpCameraConfig http;
  http.port = kHttpPort;
  http.pwd = kPwd;
  http.h264Path = h264Path;
  return http;
}

struct Usage {
  double cpuSeconds;
  long voluntarySwitches;
  Clock::time_point at;
};

Usage usageNow() {
  rusage r{};
  getrusage(RUSAGE_SELF, &r);
  return {static_cast<double>(r.ru_utime.tv_sec + r.ru_stime.tv_sec) +
              static_cast<double>(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6,
          r.ru_nvcsw, Clock::now()};
}

void sleepSeconds(double s) { std::this_thread::sleep_for(std::chrono::duration<double>(s)); }

// Measures the process for the measured time and sets the counters.
void measure(benchmark::State& state) {
  const Usage before = usageNow();
  sleepSeconds(kMeasuredSeconds);
  const Usage after = usageNow();
  const double wall = std::chrono::duration<double>(after.at - before.at).count();
  state.counters["wakeups_per_s"] =
      static_cast<double>(after.voluntarySwitches - before.voluntarySwitches) / wall;
  state.counters["cpu_pct"] = 100 * (after.cpuSeconds - before.cpuSeconds) / wall;
}

// Counts the pictures shown.
class PictureCounter : public PPPPObjectProtocol {
 public:
  void YUVNotify(const uint8_t*, int, int, int, unsigned, const char*) override { ++pictures; }
  std::atomic<long> pictures{0};
};

// Status 2 of the session it is told.
class OnLine : public PPPPObjectProtocol {
 public:
  void PPPPStatus(const char*, int statusType, int status) override {
    if (statusType == 0 && status == 2) online = true;
  }
  std::atomic<bool> online{false};
};

// False, with the run marked failed, when the session did not come on line.
bool startOnline(benchmark::State& state, CPPPPChannelManagement& manager, OnLine& status) {
  manager.pCameraViewController = &status;
  manager.Start(kDid, "admin", kPwd);
  for (int i = 0; i < 1000 && !status.online; ++i) sleepSeconds(0.02);
  if (!status.online) state.SkipWithError("the camera did not come on line");
  return status.online;
}

// Waits for the first picture, lets the stream settle and measures, pictures per second too;
// false, with the run marked failed, when no picture came.
bool measureShowing(benchmark::State& state, PictureCounter& counter) {
  for (int i = 0; i < 500 && counter.pictures == 0; ++i) sleepSeconds(0.02);
  if (counter.pictures == 0) {
    state.SkipWithError("no picture came");
    return false;
  }
  sleepSeconds(kSettleSeconds);
  const long shown = counter.pictures;
  measure(state);
  state.counters["pictures_per_s"] =
      static_cast<double>(counter.pictures - shown) / kMeasuredSeconds;
  return true;
}

void BM_IdleSession(benchmark::State& state) {
  for (auto _ : state) {
    OnLine status;
    CPPPPChannelManagement manager;
    if (!startOnline(state, manager, status)) break;
    sleepSeconds(kSettleSeconds);
    measure(state);
  }
}

void BM_IdleTalk(benchmark::State& state) {
  for (auto _ : state) {
    OnLine status;
    CPPPPChannelManagement manager;
    if (!startOnline(state, manager, status)) break;
    manager.StartPPPPTalk(kDid);
    sleepSeconds(kSettleSeconds);
    measure(state);
    manager.StopPPPPTalk(kDid);
  }
}

void BM_SdPlayback(benchmark::State& state) {
  for (auto _ : state) {
    OnLine status;
    CPPPPChannelManagement manager;
    if (!startOnline(state, manager, status)) break;
    PictureCounter counter;
    manager.SetPlaybackDelegate(kDid, &counter);
    manager.PPPPStartPlayback(kDid, kRecording, 0);
    const bool shown = measureShowing(state, counter);
    manager.PPPPStopPlayback(kDid);
    manager.SetPlaybackDelegate(kDid, nullptr);
    if (!shown) break;
  }
}

void BM_HttpLive(benchmark::State& state) {
  for (auto _ : state) {
    CCircleBuf ring;
    ring.Create(1024 * 1024);
    PictureCounter counter;
    CCameraMediaSource source("127.0.0.1", kHttpPort, ENUM_VIDEO_MODE_H264, "admin", kPwd, &ring);
    source.SetFrameReceiver(&counter);
    source.Start();
    const bool shown = measureShowing(state, counter);
    source.Stop();
    if (!shown) break;
  }
}

BENCHMARK(BM_IdleSession)->Name("IdleSession")->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_IdleTalk)->Name("IdleTalk")->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_SdPlayback)->Name("SdPlayback640x480")->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_HttpLive)->Name("HttpLive640x480")->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  TempDir dir;
  setenv("ORVELLA_HOME", dir.path().c_str(), 1);
  // A silent microphone at its real pace: SDL's disk driver reads silence past the file's end.
  std::ofstream(dir.file("mic.raw")).flush();
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILEIN", dir.file("mic.raw").c_str(), 1);
  setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
  orvella::setLogSink([](const std::string&) {});  // SD-card playback logs every frame

  const std::string path = orvella::test::makeH264(dir, "sd.h264", 640, 480, 250, "-bf 0");
  std::string h264;
  if (path.empty() || !orvella::readFile(path, h264)) {
    fprintf(stderr, "ffmpeg could not make the recording\n");
    return 1;
  }
  const CameraProcess cameras(p2pCamera(h264), {httpCamera(path)});
  if (!cameras.ok()) {
    fprintf(stderr, "%s\n", cameras.error().c_str());
    return 1;
  }
  PPPP_Initialize(encStr("1;127.0.0.1").c_str());

  std::vector<char*> rest(argv, argv + argc);
  const int result = runBenchmarks(rest);
  PPPP_DeInitialize();
  return result;
}
