// Time to connect on each path, and the memory and threads a connected session costs.
// Run inside scripts/netns-run: sessions broadcast LAN searches.
//   scripts/netns-run build/bench/bench/p2p_session_bench
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "p2p/InitString.h"
#include "p2p/PPPP_API.h"
#include "sim/CamSim.h"

namespace {

// Forks a child that plays the cameras, then measures the client library in the parent against it.
// The device number links the two: the child registers fixed numbers, and a benchmark picks its
// path by the number it connects to. The library is initialized once for the whole run, and the
// child is stopped only after it has been shut down.
constexpr int kSessions = 32;

// Zero padding keeps the id at 16 characters: 7 gives BNCH-000007-PATH, which fits the buffer with
// its end mark.
std::string deviceId(int i) {
  char did[24];
  snprintf(did, sizeof did, "BNCH-%06d-PATH", i);
  return did;
}

// The simulator runs in a child process so that its own memory and threads stay out of the
// figures. Devices 0..31 are on the LAN, 100 punch-only, 200 relay-only.
pid_t startSimulator() {
  pid_t pid = fork();
  if (pid != 0) return pid;
  orvella::SimConfig config;
  for (int i = 0; i < kSessions; ++i) {
    orvella::DeviceConfig d;
    d.did = deviceId(i);
    d.lan = true;
    config.devices.push_back(d);
  }
  orvella::DeviceConfig punch{deviceId(100), false, true, false, false};
  orvella::DeviceConfig relay{deviceId(200), false, false, true, false};
  config.devices.push_back(punch);
  config.devices.push_back(relay);
  orvella::CamSim sim(config);
  for (int i = 0; i < 36000; ++i) usleep(100000);  // bounded: the parent kills it long before
  // Skips the exit handlers and buffered output inherited from the parent, which a plain exit
  // would run a second time here.
  _exit(0);
}

// The name must include its colon, as it is matched at the start of a line. atol skips the blanks
// and stops at the unit, so "VmRSS: 5120 kB" gives 5120. The result is -1 when the file cannot be
// opened or has no such line.
long statusField(const char* name) {
  FILE* f = fopen("/proc/self/status", "r");
  if (!f) return -1;
  char line[256];
  long value = -1;
  while (fgets(line, sizeof line, f)) {
    if (strncmp(line, name, strlen(name)) == 0) value = atol(line + strlen(name));
  }
  fclose(f);
  return value;
}

void BM_ConnectTime(benchmark::State& state) {
  const std::string did = deviceId(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    int handle = PPPP_Connect(did.c_str(), state.range(0) < kSessions ? 1 : 0, 0);
    if (handle < 0) {
      state.SkipWithError("connect failed");
      break;
    }
    // Closing stays out of the figure, but is needed so that the next round connects anew.
    state.PauseTiming();
    PPPP_ForceClose(handle);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ConnectTime)
    ->Name("ConnectTime/LanSearch")
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->UseRealTime();
BENCHMARK(BM_ConnectTime)
    ->Name("ConnectTime/PunchOrder")
    ->Arg(100)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->UseRealTime();
BENCHMARK(BM_ConnectTime)
    ->Name("ConnectTime/Relay")
    ->Arg(200)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

void BM_ThirtyTwoSessions(benchmark::State& state) {
  for (auto _ : state) {
    const long rss0 = statusField("VmRSS:"), threads0 = statusField("Threads:");
    std::vector<int> handles;
    std::vector<std::thread> connecting;
    std::vector<int> results(kSessions, -1);
    // Each thread writes only its own slot, so the results need no lock.
    for (int i = 0; i < kSessions; ++i)
      connecting.emplace_back([&, i] { results[i] = PPPP_Connect(deviceId(i).c_str(), 1, 0); });
    // Joined before the second reading, or these helper threads would count as the sessions' own.
    for (auto& t : connecting) t.join();
    int ok = 0;
    for (int r : results) ok += r >= 0;
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const long rss1 = statusField("VmRSS:"), threads1 = statusField("Threads:");
    state.counters["connected"] = ok;
    // Failed connects are left out of the divisor: 6000 KiB of growth with 30 connected gives 200
    // each.
    state.counters["KiB_per_session"] = ok ? double(rss1 - rss0) / ok : 0;
    state.counters["threads_per_session"] = ok ? double(threads1 - threads0) / ok : 0;
    for (int r : results)
      if (r >= 0) PPPP_ForceClose(r);
  }
}
BENCHMARK(BM_ThirtyTwoSessions)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // Must come before the library starts, as a fork carries over only the calling thread.
  const pid_t sim = startSimulator();
  usleep(300000);
  std::string init = encStr("1;127.0.0.1");
  if (PPPP_Initialize(init.c_str()) != 0) return 1;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  PPPP_DeInitialize();
  kill(sim, SIGTERM);
  waitpid(sim, nullptr, 0);
  return 0;
}
