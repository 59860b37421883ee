// A YUV frame to pixels the window can show: the GL path (copy in, upload, draw, read back) against
// the CPU path of the screens without the GL view (RGB565 tables, RGB888, image).
#include <benchmark/benchmark.h>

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

void CPUConversion(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  const std::vector<unsigned char> frame = testFrame(width, height);
  for (auto _ : state)
    benchmark::DoNotOptimize(APICommon::YUV420ToImage(frame.data(), width, height));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(CPUConversion)->Args({640, 480})->Args({1280, 720})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
