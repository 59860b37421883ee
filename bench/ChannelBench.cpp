// One reliable channel carrying a one-way stream over the simulated link (LAN path: 1024-byte
// packets, 50 ms timer ticks, 1 ms steps), at several loss rates with 5 % duplication and
// reordering within 8 packets. bytes_per_second is the code's own speed (wall clock);
// virtual_MBps is what the protocol achieves on the link's clock; wire_per_byte counts every
// datagram sent (data and acknowledgements, lost ones included) per payload byte delivered.
// ORVELLA_BENCH_MIB sets the stream size (default 64).
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "tests/p2p/ChannelLink.h"

namespace {

uint64_t streamBytes() {
  const char* mib = std::getenv("ORVELLA_BENCH_MIB");
  const long value = mib != nullptr ? std::strtol(mib, nullptr, 10) : 0;
  return static_cast<uint64_t>(value > 0 ? value : 64) << 20;
}

void ChannelOverLossyLink(benchmark::State& state) {
  const double loss = static_cast<double>(state.range(0)) / 100.0;
  const uint64_t size = streamBytes();
  uint64_t wire = 0;
  uint64_t steps = 0;
  uint64_t seed = 1;
  for (auto _ : state) {
    ChannelLink link({loss, loss > 0 ? 0.05 : 0.0, loss > 0 ? 8 : 1, seed++});
    ChannelStreams stream(link, {1}, size, true);
    if (!stream.run(size / 1024 * 50 + 100000) || stream.corrupt()) {
      state.SkipWithError("the stream did not arrive intact");
      return;
    }
    wire += link.wireBytes();
    steps += link.steps();
  }
  const double delivered = static_cast<double>(size) * static_cast<double>(state.iterations());
  state.SetBytesProcessed(static_cast<int64_t>(delivered));
  state.counters["wire_per_byte"] = static_cast<double>(wire) / delivered;
  state.counters["virtual_MBps"] = delivered / 1e6 / (static_cast<double>(steps) / 1000.0);
}

BENCHMARK(ChannelOverLossyLink)->Arg(0)->Arg(1)->Arg(5)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
