// Frame ring throughput: one frame (28-byte head + payload) written and read back whole, against
// plain memcpy of the same bytes into a buffer and out again. Compare bytes_per_second of the two
// at each payload size for the ring's overhead ratio.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "core/CCircleBuf.h"

namespace {

constexpr int kRingSize = 1 << 20;  // the live-video ring of a camera

void BM_RingWriteReadFrame(benchmark::State& state) {
  const int payloadLen = static_cast<int>(state.range(0));
  std::vector<uint8_t> payload(payloadLen, 0x5A);
  CCircleBuf ring;
  ring.Create(kRingSize);
  VIDEO_BUF_HEAD head{
      VIDEO_BUF_HEAD::kSessionMark, 0, 0, static_cast<uint32_t>(payloadLen), 0, 0, 0};
  for (auto _ : state) {
    ++head.timestamp;
    if (ring.WriteFrame(head, payload.data(), payloadLen) == 0) state.SkipWithError("ring full");
    int length = 0;
    VIDEO_BUF_HEAD out;
    auto frame = ring.ReadOneFrame1(length, out);
    benchmark::DoNotOptimize(frame.get());
  }
  state.SetBytesProcessed(state.iterations() * (VIDEO_BUF_HEAD::kSize + payloadLen));
}

void BM_MemcpyInAndOut(benchmark::State& state) {
  const int n = VIDEO_BUF_HEAD::kSize + static_cast<int>(state.range(0));
  std::vector<uint8_t> source(n, 0x5A), middle(kRingSize), destination(n);
  int offset = 0;
  for (auto _ : state) {
    // Walk the middle buffer like the ring does, so both touch the same amount of memory.
    if (offset + n > kRingSize) offset = 0;
    memcpy(middle.data() + offset, source.data(), n);
    memcpy(destination.data(), middle.data() + offset, n);
    offset += n;
    benchmark::DoNotOptimize(destination.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * n);
}

BENCHMARK(BM_RingWriteReadFrame)->RangeMultiplier(2)->Range(4 << 10, 64 << 10);
BENCHMARK(BM_MemcpyInAndOut)->RangeMultiplier(2)->Range(4 << 10, 64 << 10);

}  // namespace

BENCHMARK_MAIN();
