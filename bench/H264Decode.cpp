// CH264Decoder against the ffmpeg command line decoding the same file single-threaded to null.
// Streams are made with the ffmpeg CLI at start: camera-like main profile without B-frames, and
// two heavier ones (high profile with four slices a picture, main profile with B-frames).
// Our side works as every consumer does: each access unit is copied into the decoder's room (the
// ring read) and each picture taken in the hand-over layout, the held ones at the end included;
// the command line's side includes its process start and file reading.
//
//   h264_decode [--file=STREAM.h264 ...] [benchmark options]   (each file is decoded as well)
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bench/RunBenchmarks.h"
#include "core/CH264Decoder.h"
#include "platform/foundation/Documents.h"
#include "tests/core/MediaFixtures.h"

namespace {

struct Stream {
  std::string path;
  std::vector<std::string> units;
};

orvella::test::TempDir& folder() {
  static orvella::test::TempDir dir;
  return dir;
}

struct StreamRecipe {
  int width;
  int height;
  int frames;
  const char* x264Args;
};

const Stream& stream(const std::string& name, const StreamRecipe& r) {
  static std::map<std::string, Stream> made;
  Stream& s = made[name];
  if (s.path.empty()) {
    s.path =
        orvella::test::makeH264(folder(), name + ".h264", r.width, r.height, r.frames, r.x264Args);
    std::string bytes;
    orvella::readFile(s.path, bytes);
    s.units = orvella::test::splitAccessUnits(bytes);
  }
  return s;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

Stream fromFile(const std::string& path) {
  Stream s;
  s.path = path;
  std::string bytes;
  if (orvella::readFile(path, bytes)) s.units = orvella::test::splitAccessUnits(bytes);
  return s;
}

void decodeAgainstFfmpegCli(benchmark::State& state, const Stream& s) {
  if (s.units.empty()) {
    state.SkipWithError("ffmpeg could not make the stream");
    return;
  }
  double ours = 0;
  double theirs = 0;
  int64_t pictures = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    CH264Decoder decoder;
    int width = 0;
    int height = 0;
    const auto takePicture = [&] {
      int length = 0;
      benchmark::DoNotOptimize(decoder.GetYUVFrame(length));
      ++pictures;
    };
    for (const std::string& unit : s.units) {
      unsigned char* room = decoder.AccessUnitBuffer(static_cast<int>(unit.size()));
      std::memcpy(room, unit.data(), unit.size());
      if (decoder.DecoderFrame(room, static_cast<int>(unit.size()), width, height) != 0) {
        takePicture();
      }
    }
    while (decoder.DecoderFlush(width, height) != 0) takePicture();
    ours += secondsSince(start);

    start = std::chrono::steady_clock::now();
    if (!orvella::test::run("ffmpeg -nostdin -loglevel error -threads 1 -i '" + s.path +
                            "' -f null -")) {
      state.SkipWithError("ffmpeg failed");
      return;
    }
    theirs += secondsSince(start);
  }
  const double frames = static_cast<double>(s.units.size()) * state.iterations();
  state.counters["decoder_fps"] = static_cast<double>(pictures) / ours;
  state.counters["ffmpeg_fps"] = frames / theirs;
  state.counters["ratio"] = (static_cast<double>(pictures) / ours) / (frames / theirs);
}

const std::string kMain = "-profile:v main -bf 0 -preset veryfast";

void BM_DecodeAgainstFfmpegCli(benchmark::State& state, const std::string& name,
                               StreamRecipe recipe) {
  decodeAgainstFfmpegCli(state, stream(name, recipe));
}

BENCHMARK_CAPTURE(BM_DecodeAgainstFfmpegCli, 480p_main, "480p-main",
                  StreamRecipe{640, 480, 300, kMain.c_str()})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);
BENCHMARK_CAPTURE(BM_DecodeAgainstFfmpegCli, 1080p_main, "1080p-main",
                  StreamRecipe{1920, 1080, 120, kMain.c_str()})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);
BENCHMARK_CAPTURE(BM_DecodeAgainstFfmpegCli, 1080p_high_4_slices, "1080p-high-4-slices",
                  StreamRecipe{1920, 1080, 120,
                               "-profile:v high -preset veryfast -x264-params slices=4"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);
BENCHMARK_CAPTURE(BM_DecodeAgainstFfmpegCli, 1440p_main_B, "1440p-main-B",
                  StreamRecipe{2560, 1440, 120, "-profile:v main -bf 3 -preset veryfast"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  std::vector<Stream> files;
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    const std::string a = argv[i];
    if (a.rfind("--file=", 0) != 0) {
      rest.push_back(argv[i]);
      continue;
    }
    files.push_back(fromFile(a.substr(7)));
    if (files.back().units.empty()) {
      fprintf(stderr, "h264_decode: no H.264 access units in %s\n", a.c_str() + 7);
      return 2;
    }
  }
  for (const Stream& f : files) {
    benchmark::RegisterBenchmark(
        ("BM_DecodeAgainstFfmpegCli/" + f.path).c_str(),
        [&f](benchmark::State& state) { decodeAgainstFfmpegCli(state, f); })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(5);
  }
  return runBenchmarks(rest);
}
