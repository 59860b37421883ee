// The four-pane view playing four simulated 320x240 25 fps H.264 cameras for 20 s: the CPU each
// pane costs (this process: sessions, decoding, the picture conversion and the main thread) and
// the frames each pane shows per second, beside the CPU that the ffmpeg command line (one thread)
// spends decoding and converting the same four streams to RGBA in real time (-re) in the same run.
// The cameras run in a child process of their own, so that their cost is not counted. Run it
// inside scripts/netns-run: the sessions broadcast LAN searches.
//
// Like with like: the four ffmpeg processes start before the settling second, and both sides are
// measured over the same steady window as differences of their CPU readings in /proc. In that
// window the main loop runs as the application's does, sleeping until work comes; a pane's
// pictures are counted as the view takes them on the main thread (its log line per picture).
//
// Arg 0: the four-pane view. Arg 1: the same four sessions decoding into a receiver that only
// counts the pictures, which shows what the sessions and decoding cost without the view's picture
// conversion and main-thread work.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/MoreViewController.h"
#include "bench/CameraProcess.h"
#include "bench/ProcessCpu.h"
#include "core/PPPPChannelManagement.h"
#include "p2p/InitString.h"
#include "p2p/PPPP_API.h"
#include "platform/foundation/Documents.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainLoop.h"
#include "platform/ui/Application.h"
#include "sim/SimH264Stream.h"
#include "store/CameraListMgt.h"
#include "tests/core/MediaFixtures.h"

namespace {

using Clock = std::chrono::steady_clock;
using orvella::test::TempDir;

constexpr int kPanes = MoreViewController::kPanes;
constexpr int kSeconds = 20;
// Long enough for ffmpeg to stay busy through settling and the window.
constexpr int kStreamSeconds = kSeconds + 10;
constexpr int kFps = 25;
constexpr const char* kColours[kPanes] = {"red", "lime", "blue", "yellow"};

std::string didOf(int i) { return "ORVL-00020" + std::to_string(i) + "-PANES"; }

std::unique_ptr<CameraProcess> startCameras(const std::vector<std::string>& streams) {
  orvella::SimConfig config;
  for (int i = 0; i < kPanes; ++i) {
    config.devices.push_back({.did = didOf(i), .lan = true});
    orvella::CameraConfig camera;
    camera.did = didOf(i);
    camera.pwd = "bench";
    camera.h264 = streams[i];
    camera.fps = kFps;
    config.cameras.push_back(camera);
  }
  return std::make_unique<CameraProcess>(config);
}

// The frames per second each camera sent over the last kSeconds; zeros when it does not answer.
std::array<double, kPanes> cameraRates(CameraProcess& cameras) {
  std::array<double, kPanes> fps{};
  const auto since = CameraProcess::Clock::now() - std::chrono::seconds(kSeconds);
  const auto sent = cameras.liveSendTimes();
  for (int c = 0; c < kPanes; ++c) {
    const auto& times = sent[static_cast<size_t>(c)];
    fps[c] = static_cast<double>(
                 std::count_if(times.begin(), times.end(), [&](auto t) { return t >= since; })) /
             kSeconds;
  }
  return fps;
}

// ffmpeg decoding one stream single-threaded and converting it to RGBA at the stream's own pace.
pid_t startFfmpeg(const std::string& path) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  execlp("ffmpeg", "ffmpeg", "-nostdin", "-loglevel", "error", "-re", "-threads", "1", "-i",
         path.c_str(), "-filter_threads", "1", "-vf", "format=rgba", "-threads", "1", "-f", "null",
         "-", static_cast<char*>(nullptr));
  _exit(127);
}

void stopFfmpeg(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
}

double cpuSecondsOf(const std::vector<pid_t>& pids) {
  double sum = 0;
  for (pid_t pid : pids) sum += processCpuSeconds(pid);
  return sum;
}

// Pictures the view took on the main thread, per camera, from its log line for each.
class PictureLog {
 public:
  void take(const std::string& line) {
    static const std::string kMark = "updateImg...did=";
    if (line.rfind(kMark, 0) != 0) return;
    std::lock_guard<std::mutex> g(m_mutex);
    ++m_count[line.substr(kMark.size())];
  }
  void clear() {
    std::lock_guard<std::mutex> g(m_mutex);
    m_count.clear();
  }
  int64_t of(const std::string& did) {
    std::lock_guard<std::mutex> g(m_mutex);
    return m_count[did];
  }

 private:
  std::mutex m_mutex;
  std::map<std::string, int64_t> m_count;
};

// Counts the pictures of one session, nothing else.
class CountingReceiver : public PPPPObjectProtocol {
 public:
  void YUVNotify(const uint8_t*, int, int, int, unsigned, const char*) override { ++pictures; }
  std::atomic<int64_t> pictures{0};
};

// Runs the main loop until done() holds or limit seconds have passed, counting after each turn the
// panes whose picture changed.
template <class Done>
void runMainLoop(MoreViewController& more, std::array<int64_t, kPanes>& shown, double limit,
                 Done done) {
  std::array<orvella::ImageView*, kPanes> panes = {more.firstImgView.get(),
                                                   more.secondImgView.get(),
                                                   more.thirdImgView.get(), more.fourImgView.get()};
  std::array<const orvella::Image*, kPanes> last{};
  const Clock::time_point t0 = Clock::now();
  while (!done() && std::chrono::duration<double>(Clock::now() - t0).count() < limit) {
    if (orvella::MainLoop::main().pump() == 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    for (int i = 0; i < kPanes; ++i) {
      const orvella::Image* now = panes[i]->image().get();
      if (now && now != last[i]) ++shown[i];
      last[i] = now;
    }
  }
}

void BM_FourPanes320x240(benchmark::State& state) {
  PictureLog pictureLog;
  orvella::setLogSink([&](const std::string& line) { pictureLog.take(line); });
  TempDir dir;
  setenv("ORVELLA_HOME", dir.path().c_str(), 1);
  std::vector<std::string> paths, streams;
  for (int i = 0; i < kPanes; ++i) {
    paths.push_back(dir.file("pane" + std::to_string(i) + ".h264"));
    streams.emplace_back();
    if (!orvella::makeTestPatternH264(
            paths[i], 320, 240, kStreamSeconds * kFps,
            std::string("-bf 0 -vf drawbox=x=iw/4:y=ih/4:w=iw/2:h=ih/2:t=fill:color=") +
                kColours[i]) ||
        !orvella::readFile(paths[i], streams[i])) {
      state.SkipWithError("ffmpeg could not make the streams");
      return;
    }
  }
  for (auto _ : state) {
    const std::unique_ptr<CameraProcess> cameras = startCameras(streams);
    if (!cameras->ok()) {
      state.SkipWithError(cameras->error().c_str());
      break;
    }
    orvella::MainLoop::main().adoptCurrentThread();
    PPPP_Initialize(encStr("1;127.0.0.1").c_str());
    {
      CameraListMgt store;
      store.selectP2PAll(true);
      for (int i = 0; i < kPanes; ++i)
        store.AddCamera("Pane " + std::to_string(i), didOf(i), "admin", "bench", nullptr);
      CPPPPChannelManagement manager;
      auto more = std::make_shared<MoreViewController>("MoreViewController");
      more->setCameraListMgt(&store);
      more->setPPPPPChannelMgt(&manager);
      more->view();  // loads: the view becomes the receiver of the sessions started next
      for (int i = 0; i < kPanes; ++i) manager.Start(didOf(i).c_str(), "admin", "bench");
      std::array<int64_t, kPanes> shown{};
      runMainLoop(*more, shown, 30, [&] {
        for (int i = 0; i < kPanes; ++i)
          if (store.GetCameraAtIndex(i)->ppppstatus != PPPP_STATUS_ON_LINE) return false;
        return true;
      });
      const bool panes = state.range(0) == 0;
      std::array<CountingReceiver, kPanes> counters;
      for (int i = 0; i < kPanes; ++i) {
        if (panes)
          more->didSelectRow(*more->cameraList, {0, i});
        else
          manager.StartPPPPLivestream(didOf(i).c_str(), 10, &counters[i]);
      }
      // A second to settle, ffmpeg's four decodes starting beside it, then the measured run.
      std::vector<pid_t> decodes;
      for (const std::string& path : paths) decodes.push_back(startFfmpeg(path));
      runMainLoop(*more, shown, 1, [] { return false; });
      pictureLog.clear();
      for (auto& c : counters) c.pictures = 0;
      const double ffmpegCpu0 = cpuSecondsOf(decodes);
      const double cpu0 = processCpuSeconds(0);
      const Clock::time_point t0 = Clock::now();
      orvella::MainLoop::main().run(kSeconds);
      const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
      const double cpu = processCpuSeconds(0) - cpu0;
      const double ffmpegCpu = cpuSecondsOf(decodes) - ffmpegCpu0;
      bool decoded = true;
      for (pid_t pid : decodes) {
        int status = 0;
        decoded = waitpid(pid, &status, WNOHANG) == 0 && decoded;  // still decoding at the end
        stopFfmpeg(pid);
      }
      for (int i = 0; i < kPanes; ++i)
        shown[i] = panes ? pictureLog.of(didOf(i)) : counters[i].pictures.load();
      const std::array<double, kPanes> sent = cameraRates(*cameras);
      more->btnEdit();
      for (int i = 0; i < kPanes; ++i) manager.StopPPPPLivestream(didOf(i).c_str());
      more.reset();
      manager.StopAll();
      if (!decoded) state.SkipWithError("ffmpeg did not decode through the window");

      const int64_t fewest = *std::min_element(shown.begin(), shown.end());
      int64_t all = 0;
      for (int64_t n : shown) all += n;
      state.counters["fps_per_pane_min"] = static_cast<double>(fewest) / wall;
      state.counters["fps_per_pane_mean"] = static_cast<double>(all) / kPanes / wall;
      state.counters["camera_fps_min"] = *std::min_element(sent.begin(), sent.end());
      state.counters["cpu_pct_per_pane"] = 100 * cpu / wall / kPanes;
      state.counters["ffmpeg_cpu_pct_per_stream"] = 100 * ffmpegCpu / wall / kPanes;
      state.counters["panes_over_ffmpeg"] = ffmpegCpu > 0 ? cpu / ffmpegCpu : 0;
    }
    PPPP_DeInitialize();
  }
  orvella::setLogSink(nullptr);
}
BENCHMARK(BM_FourPanes320x240)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
