// Camera to YUVNotify latency of live video on the loopback LAN path (640x480, 25 fps), the
// pictures lost on the way, and the CPU time and memory a streaming session costs, beside the
// ffmpeg command line decoding the same stream in real time single-threaded in the same run.
// Run it inside scripts/netns-run: the session broadcasts LAN searches. The simulated cameras run
// in a child process, and the time the benchmark's receiver spends telling the frames apart (an
// MD5 of each picture) is taken out, so the CPU figures are the application's own.
//
// Like with like: ffmpeg starts with the sessions, and both processes are measured over the same
// steady window, after both have started up, as differences of their CPU readings in /proc. The
// same window gives the datagram bytes on the namespace's loopback per byte of video the cameras
// wrote (frames with their heads).
//
//   camera_latency [--sessions=N ...] [benchmark options]   (default 1 and 4 sessions)
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench/CameraProcess.h"
#include "bench/ProcessCpu.h"
#include "bench/RunBenchmarks.h"
#include "core/MediaTypes.h"
#include "core/PPPPChannelManagement.h"
#include "p2p/InitString.h"
#include "p2p/PPPP_API.h"
#include "platform/foundation/Documents.h"
#include "platform/foundation/Log.h"
#include "tests/core/MediaFixtures.h"

namespace {

using Clock = std::chrono::steady_clock;
using orvella::test::TempDir;

constexpr int kFrames = 125;  // five seconds of video, looped by the camera

double threadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Records when each picture came out, and which frame of the stream it was.
class LatencyView : public PPPPObjectProtocol {
 public:
  explicit LatencyView(const std::map<std::string, int>& indexOf) : m_indexOf(indexOf) {}
  void YUVNotify(const uint8_t* yuv, int length, int, int, unsigned, const char*) override {
    const Clock::time_point at = Clock::now();
    const double cpu0 = threadCpuSeconds();
    auto it = m_indexOf.find(orvella::test::md5Hex(yuv, static_cast<size_t>(length)));
    std::lock_guard<std::mutex> g(m_mutex);
    m_ownCpu += threadCpuSeconds() - cpu0;
    if (it == m_indexOf.end()) return;
    if (it->second < m_last) ++m_loops;  // the camera started its stream over
    m_last = it->second;
    m_shown.emplace_back(m_loops * kFrames + it->second, at);
    m_changed.notify_all();
  }
  bool waitFor(size_t pictures, double seconds) {
    std::unique_lock<std::mutex> g(m_mutex);
    return m_changed.wait_for(g, std::chrono::duration<double>(seconds),
                              [&] { return m_shown.size() >= pictures; });
  }
  std::vector<std::pair<int, Clock::time_point>> shown() {
    std::lock_guard<std::mutex> g(m_mutex);
    return m_shown;
  }
  // CPU seconds this receiver has spent telling pictures apart.
  double ownCpu() {
    std::lock_guard<std::mutex> g(m_mutex);
    return m_ownCpu;
  }

 private:
  const std::map<std::string, int>& m_indexOf;
  std::mutex m_mutex;
  std::condition_variable m_changed;
  int m_last = -1;
  int m_loops = 0;
  double m_ownCpu = 0;
  std::vector<std::pair<int, Clock::time_point>> m_shown;
};

constexpr double kMeasuredSeconds = 10;
// Time both sides get to start up and settle before the window.
constexpr double kSettleSeconds = 2;
// Enough video for ffmpeg to stay busy past the window whatever the sessions' connect time.
constexpr double kReferenceSeconds = 30;

struct Stream {
  TempDir dir;
  std::string path;
  std::string bytes;
  std::map<std::string, int> indexOf;
  std::vector<size_t> unitSizes;  // bytes of each access unit, as the camera sends them
  std::string referencePath;      // the stream played over for the measured time, for ffmpeg
};

const Stream& stream640() {
  // Destroyed at exit, which removes its folder.
  static const std::unique_ptr<Stream> s = [] {
    auto st = std::make_unique<Stream>();
    st->path =
        orvella::test::makeH264(st->dir, "live.h264", 640, 480, kFrames, "-bf 0 -tune zerolatency");
    orvella::readFile(st->path, st->bytes);
    for (const std::string& unit : orvella::test::splitAccessUnits(st->bytes))
      st->unitSizes.push_back(unit.size());
    const auto md5s = orvella::test::ffmpegFrameMd5s(st->path);
    for (size_t i = 0; i < md5s.size(); ++i) st->indexOf.emplace(md5s[i], static_cast<int>(i));
    // ffmpeg cannot loop a raw H.264 file (its -stream_loop stops after one pass), so the
    // reference decodes the stream written out as often as the measured time needs.
    st->referencePath = st->dir.path() + "/reference.h264";
    std::ofstream reference(st->referencePath, std::ios::binary);
    for (int pass = 0; pass * kFrames < kReferenceSeconds * 25; ++pass) reference << st->bytes;
    return st;
  }();
  return *s;
}

std::string didOf(int i) {
  char did[24];
  snprintf(did, sizeof did, "ORVL-%06d-BENCH", 100 + i);
  return did;
}

// ffmpeg decoding the stream in real time, single-threaded; -1 when it cannot start.
pid_t startReference(const std::string& path) {
  const pid_t pid = fork();
  if (pid == 0) {
    execlp("ffmpeg", "ffmpeg", "-nostdin", "-loglevel", "error", "-threads", "1", "-re", "-i",
           path.c_str(), "-f", "null", "-", static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

void stopReference(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
}

// The simulator with `cameras` cameras streaming the 640x480 stream, and the library on it.
std::unique_ptr<CameraProcess> startSim(int cameras) {
  orvella::SimConfig config;
  for (int i = 0; i < cameras; ++i) {
    orvella::DeviceConfig d;
    d.did = didOf(i);
    d.lan = true;
    config.devices.push_back(d);
    orvella::CameraConfig c;
    c.did = d.did;
    c.pwd = "bench";
    c.h264 = stream640().bytes;
    config.cameras.push_back(c);
  }
  auto sim = std::make_unique<CameraProcess>(config);
  PPPP_Initialize(encStr("1;127.0.0.1").c_str());
  return sim;
}

double residentMiB() {
  long pages = 0, resident = 0;
  std::ifstream("/proc/self/statm") >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1 << 20);
}

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

void BM_LiveLatency640x480(benchmark::State& state) {
  orvella::setLogSink([](const std::string&) {});  // the readers log every key frame
  const int sessions = static_cast<int>(state.range(0));
  for (auto _ : state) {
    auto sim = startSim(sessions);
    if (!sim->ok()) {
      state.SkipWithError(sim->error().c_str());
      PPPP_DeInitialize();
      break;
    }
    const double rssBefore = residentMiB();
    CPPPPChannelManagement manager;
    std::vector<std::unique_ptr<LatencyView>> views;
    const pid_t reference = startReference(stream640().referencePath);
    for (int i = 0; i < sessions; ++i) {
      views.push_back(std::make_unique<LatencyView>(stream640().indexOf));
      manager.Start(didOf(i).c_str(), "admin", "bench");
    }
    for (int i = 0; i < sessions; ++i) {
      for (int t = 0;
           t < 500 && manager.StartPPPPLivestream(didOf(i).c_str(), 10, views[i].get()) == 0; ++t) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    }
    // Settle, then measure ten seconds of streaming.
    for (auto& v : views) v->waitFor(25, 10);
    std::this_thread::sleep_for(std::chrono::duration<double>(kSettleSeconds));
    const auto observerCpu = [&] {
      double sum = 0;
      for (auto& v : views) sum += v->ownCpu();
      return sum;
    };
    const double cpu0 = processCpuSeconds(0) - observerCpu();
    const double referenceCpu0 = processCpuSeconds(reference);
    const LoopbackCount wire0 = loopbackCount();
    const Clock::time_point t0 = Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(kMeasuredSeconds));
    const Clock::time_point t1 = Clock::now();
    const double cpu = processCpuSeconds(0) - observerCpu() - cpu0;
    const double referenceCpu = processCpuSeconds(reference) - referenceCpu0;
    const LoopbackCount wire1 = loopbackCount();
    const double wall = std::chrono::duration<double>(t1 - t0).count();
    const double rss = residentMiB() - rssBefore;
    stopReference(reference);

    // Latency of every picture shown; lost: frames the cameras sent in the measured time (and a
    // second before its end, so late pictures are not counted lost) that never came out.
    std::vector<double> latencies;
    double payload = 0;
    size_t shown = 0;
    size_t sentInTime = 0;
    size_t shownOfThem = 0;
    const auto sentByCamera = sim->liveSendTimes();
    for (int i = 0; i < sessions; ++i) {
      const auto& sent = sentByCamera[static_cast<size_t>(i)];
      std::vector<bool> out(sent.size(), false);
      for (const auto& [frame, at] : views[i]->shown()) {
        if (frame >= static_cast<int>(sent.size())) continue;
        latencies.push_back(std::chrono::duration<double, std::milli>(at - sent[frame]).count());
        out[static_cast<size_t>(frame)] = true;
      }
      for (size_t f = 0; f < sent.size(); ++f) {
        if (sent[f] >= t0 && sent[f] < t1)
          payload += static_cast<double>(stream640().unitSizes[f % stream640().unitSizes.size()] +
                                         AV_HEAD::kSize);
        if (sent[f] < t0 || sent[f] > t1 - std::chrono::seconds(1)) continue;
        ++sentInTime;
        if (out[f]) ++shownOfThem;
      }
      shown += views[i]->shown().size();
    }
    state.counters["p50_ms"] = percentile(latencies, 0.50);
    state.counters["p95_ms"] = percentile(latencies, 0.95);
    state.counters["p99_ms"] = percentile(latencies, 0.99);
    state.counters["pictures"] = static_cast<double>(shown);
    state.counters["lost"] = static_cast<double>(sentInTime - shownOfThem);
    state.counters["cpu_pct_per_session"] = 100 * cpu / wall / sessions;
    state.counters["rss_MiB_per_session"] = rss / sessions;
    state.counters["wire_bytes_per_payload_byte"] =
        payload > 0 ? (wire1.udpPayloadBytes - wire0.udpPayloadBytes) / payload : 0;
    state.counters["datagrams_per_s"] = (wire1.datagrams - wire0.datagrams) / wall;
    manager.StopAll();
    PPPP_DeInitialize();
    const double referencePercent =
        referenceCpu >= 0 && reference > 0 ? 100 * referenceCpu / wall : -1;
    state.counters["ffmpeg_cpu_pct"] = referencePercent;
    if (referencePercent > 0)
      state.counters["cpu_ratio"] = state.counters["cpu_pct_per_session"] / referencePercent;
  }
  orvella::setLogSink(nullptr);
}
}  // namespace

int main(int argc, char** argv) {
  // --sessions=N (repeatable) picks the session counts; the rest goes to the benchmark library.
  std::vector<int> counts;
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    const std::string a = argv[i];
    if (a.rfind("--sessions=", 0) == 0) {
      const int n = atoi(a.c_str() + 11);
      if (n < 1 || n > 32) {
        fprintf(stderr, "camera_latency: --sessions wants 1 to 32\n");
        return 2;
      }
      counts.push_back(n);
    } else {
      rest.push_back(argv[i]);
    }
  }
  if (counts.empty()) counts = {1, 4};
  auto* bench = benchmark::RegisterBenchmark("BM_LiveLatency640x480", BM_LiveLatency640x480);
  for (int n : counts) bench->Arg(n);
  bench->Iterations(1)->Unit(benchmark::kSecond);
  return runBenchmarks(rest);
}
