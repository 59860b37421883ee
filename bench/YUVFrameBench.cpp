// A YUV frame to pixels the window can show: the GL path (copy in, upload, draw, read back), and
// the CPU path of the screens without the GL view against swscale's YUV420P to RGBA.
//
// Like with like: the screens keep every picture they are given, so the CPU path makes a fresh
// image per call (the whole of YUV420ToImage: its pixel vector and the image around it). swscale
// gets the same duty: a freshly allocated RGBA destination per call, not zeroed, freed at the end
// of the call as a dropped image is; its context is made once, as a caller would keep it. Both
// read the same frame; at equal sizes swscale takes its unscaled YUV to RGB converter, so its
// filter flag (bilinear) does not matter.
#include <benchmark/benchmark.h>

extern "C" {
#include <libavutil/mem.h>
#include <libswscale/swscale.h>
}

#include <time.h>

#include <memory>
#include <vector>

#include "core/APICommon.h"
#include "platform/foundation/Resources.h"
#include "platform/gl/YUVFrameRenderer.h"

namespace {

std::vector<unsigned char> testFrame(int width, int height) {
  std::vector<unsigned char> frame(width * height * 3 / 2);
  for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<unsigned char>(i * 7 + i / 977);
  return frame;
}

void GLUploadDrawReadBack(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  orvella::YUVFrameRenderer renderer;
  renderer.setUp(orvella::resourcesPath() + "/Shader.vsh",
                 orvella::resourcesPath() + "/Shader.fsh");
  renderer.view().setDrawableSize(width, height);
  const std::vector<unsigned char> frame = testFrame(width, height);
  for (auto _ : state) {
    renderer.writeFrame(frame.data(), static_cast<int>(frame.size()), width, height);
    benchmark::DoNotOptimize(renderer.view().display());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(GLUploadDrawReadBack)->Args({640, 480})->Args({1280, 720})->Unit(benchmark::kMillisecond);

struct SwsContextFree {
  void operator()(SwsContext* context) const { sws_freeContext(context); }
};
struct AvFree {
  void operator()(uint8_t* bytes) const { av_free(bytes); }
};

double threadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// The CPU path and swscale taking turns on the same frame, which goes first alternating, each
// turn timed by the CPU time it took, so a shared machine's changing load falls on both alike.
void CPUConversionAgainstSwscale(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  const std::vector<unsigned char> frame = testFrame(width, height);
  const std::unique_ptr<SwsContext, SwsContextFree> context(
      sws_getContext(width, height, AV_PIX_FMT_YUV420P, width, height, AV_PIX_FMT_RGBA,
                     SWS_BILINEAR, nullptr, nullptr, nullptr));
  const uint8_t* planes[3] = {frame.data(), frame.data() + width * height,
                              frame.data() + width * height * 5 / 4};
  const int strides[3] = {width, width / 2, width / 2};
  const auto ours = [&] {
    benchmark::DoNotOptimize(APICommon::YUV420ToImage(frame.data(), width, height));
  };
  const auto theirs = [&] {
    const std::unique_ptr<uint8_t, AvFree> rgba(
        static_cast<uint8_t*>(av_malloc(static_cast<size_t>(width) * height * 4)));
    uint8_t* const out[1] = {rgba.get()};
    const int outStride[1] = {width * 4};
    benchmark::DoNotOptimize(sws_scale(context.get(), planes, strides, 0, height, out, outStride));
    benchmark::ClobberMemory();
  };
  double oursSeconds = 0, theirsSeconds = 0;
  bool oursFirst = true;
  for (auto _ : state) {
    for (int turn = 0; turn < 2; ++turn) {
      const double start = threadSeconds();
      if ((turn == 0) == oursFirst) {
        ours();
        oursSeconds += threadSeconds() - start;
      } else {
        theirs();
        theirsSeconds += threadSeconds() - start;
      }
    }
    oursFirst = !oursFirst;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["cpu_path_ms"] = 1000 * oursSeconds / n;
  state.counters["swscale_ms"] = 1000 * theirsSeconds / n;
  state.counters["ratio"] = oursSeconds / theirsSeconds;
}
BENCHMARK(CPUConversionAgainstSwscale)
    ->Args({640, 480})
    ->Args({1280, 720})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
