// What a hostile file costs: a progressive JPEG that repeats refinement scans over a large picture
// (as a camera's snapshot) and a large binary "server" property list (as read at launch). Run one
// case at a time under /usr/bin/time -v to read its peak memory.
#include <cstdio>
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "platform/foundation/Documents.h"
#include "platform/foundation/Image.h"
#include "platform/foundation/PropertyList.h"
#include "tests/platform/PlistBytes.h"
#include "tests/platform/ProgressiveJpeg.h"

namespace {

// 8192 x 2560 with 2,090 scans: inside the size limits. Made once and kept in the temporary
// folder, as making it costs the encoder the same scans (about a minute).
const std::string& scanBomb() {
  static const std::string bytes = [] {
    const std::string path =
        (std::filesystem::temp_directory_path() / "orvella-hostile-scan-bomb.jpg").string();
    std::string kept;
    if (orvella::readFile(path, kept) && !kept.empty()) return kept;
    std::string made =
        orvella::test::progressiveJpeg(8192, 2560, 3, orvella::test::longestProgression(3));
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
      std::fwrite(made.data(), 1, made.size(), f);
      std::fclose(f);
    }
    return made;
  }();
  return bytes;
}

void BM_SnapshotScanBomb(benchmark::State& state) {
  const std::string& bytes = scanBomb();
  for (auto _ : state) benchmark::DoNotOptimize(orvella::Image::fromJPEG(bytes));
  state.counters["file_KiB"] = static_cast<double>(bytes.size()) / 1024;
}
BENCHMARK(BM_SnapshotScanBomb)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_BinaryArrayList(benchmark::State& state) {
  const std::string bytes = orvella::test::binaryArrayList(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    orvella::PlistValue value;
    benchmark::DoNotOptimize(orvella::parsePropertyList(bytes, value));
  }
}
BENCHMARK(BM_BinaryArrayList)
    ->Arg(25'000)
    ->Arg(100'000)
    ->Arg(200'000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
