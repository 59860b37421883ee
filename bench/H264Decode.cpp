// CH264Decoder against the ffmpeg command line decoding the same file single-threaded to null.
// Streams are made with the ffmpeg CLI at start: camera-like main profile without B-frames.
// Our side includes the YUV hand-over copy of every picture, as every consumer does it; the
// command line's side includes its process start and file reading.
//
//   h264_decode [--file=STREAM.h264 ...] [benchmark options]   (each file is decoded as well)
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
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

const Stream& stream(int width, int height, int frames) {
  static std::map<int, Stream> made;
  Stream& s = made[height];
  if (s.path.empty()) {
    s.path = orvella::test::makeH264(folder(), std::to_string(height) + ".h264", width, height,
                                     frames, "-profile:v main -bf 0 -preset veryfast");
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
    std::vector<unsigned char> yuv;
    for (const std::string& unit : s.units) {
      int width = 0;
      int height = 0;
      if (decoder.DecoderFrame(reinterpret_cast<unsigned char*>(const_cast<char*>(unit.data())),
                               static_cast<int>(unit.size()), width, height) != 0) {
        yuv.resize(static_cast<size_t>(width) * height * 3 / 2);
        decoder.GetYUVBuffer(yuv.data(), static_cast<int>(yuv.size()));
        ++pictures;
      }
    }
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

void BM_DecodeAgainstFfmpegCli(benchmark::State& state) {
  decodeAgainstFfmpegCli(state,
                         stream(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                                static_cast<int>(state.range(2))));
}

BENCHMARK(BM_DecodeAgainstFfmpegCli)
    ->Args({640, 480, 300})
    ->Args({1920, 1080, 120})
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
