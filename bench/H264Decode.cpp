// CH264Decoder against a bare libavcodec loop over the same access units, in one process, the two
// taking turns in every round (which goes first alternates), each turn timed by the CPU time it
// took. Streams are made with the ffmpeg CLI at start: camera-like main profile without B-frames
// at 480p, 720p and 1080p, and two heavier ones (high profile with four slices a picture, main
// profile with B-frames).
// Our side works as every consumer does: each access unit is copied into the decoder's room (the
// ring read) and each picture taken in the hand-over layout, the held ones at the end included.
// The bare loop sends each access unit from memory (libavcodec copies it) with the same
// single-threaded decoder and takes each picture as libavcodec gives it.
//
//   h264_decode [--file=STREAM.h264 ...] [benchmark options]   (each file is decoded as well)
#include <benchmark/benchmark.h>

#include <time.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
}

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

// CPU time of the calling thread: on a shared machine the turns are timed by what they cost, not
// by how long others kept them waiting.
double threadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

Stream fromFile(const std::string& path) {
  Stream s;
  s.path = path;
  std::string bytes;
  if (orvella::readFile(path, bytes)) s.units = orvella::test::splitAccessUnits(bytes);
  return s;
}

// Pictures our decoder gives for the stream, taken as a consumer takes them.
int64_t decodeWithOurs(const Stream& s) {
  CH264Decoder decoder;
  int width = 0;
  int height = 0;
  int64_t pictures = 0;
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
  return pictures;
}

// Pictures a bare single-threaded libavcodec loop gives for the stream; -1 when it cannot open.
int64_t decodeBare(const Stream& s) {
  const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
  AVCodecContext* context = codec ? avcodec_alloc_context3(codec) : nullptr;
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  int64_t pictures = -1;
  if (context && packet && frame) {
    context->thread_count = 1;
    if (avcodec_open2(context, codec, nullptr) == 0) {
      pictures = 0;
      const auto drain = [&] {
        while (avcodec_receive_frame(context, frame) == 0) {
          benchmark::DoNotOptimize(frame->data[0]);
          ++pictures;
          av_frame_unref(frame);
        }
      };
      for (const std::string& unit : s.units) {
        packet->data = reinterpret_cast<uint8_t*>(const_cast<char*>(unit.data()));
        packet->size = static_cast<int>(unit.size());
        avcodec_send_packet(context, packet);
        drain();
      }
      avcodec_send_packet(context, nullptr);
      drain();
    }
  }
  av_frame_free(&frame);
  av_packet_free(&packet);
  avcodec_free_context(&context);
  return pictures;
}

void decodeAgainstBareLoop(benchmark::State& state, const Stream& s) {
  if (s.units.empty()) {
    state.SkipWithError("ffmpeg could not make the stream");
    return;
  }
  double ours = 0;
  double theirs = 0;
  int64_t ourPictures = 0;
  int64_t theirPictures = 0;
  bool oursFirst = true;
  for (auto _ : state) {
    for (int turn = 0; turn < 2; ++turn) {
      const double start = threadSeconds();
      if ((turn == 0) == oursFirst) {
        ourPictures += decodeWithOurs(s);
        ours += threadSeconds() - start;
      } else {
        const int64_t pictures = decodeBare(s);
        if (pictures < 0) {
          state.SkipWithError("libavcodec could not open its H.264 decoder");
          return;
        }
        theirPictures += pictures;
        theirs += threadSeconds() - start;
      }
    }
    oursFirst = !oursFirst;
  }
  state.counters["decoder_fps"] = static_cast<double>(ourPictures) / ours;
  state.counters["libavcodec_fps"] = static_cast<double>(theirPictures) / theirs;
  state.counters["ratio"] = state.counters["decoder_fps"] / state.counters["libavcodec_fps"];
}

const std::string kMain = "-profile:v main -bf 0 -preset veryfast";

void BM_DecodeAgainstBareLoop(benchmark::State& state, const std::string& name,
                              StreamRecipe recipe) {
  decodeAgainstBareLoop(state, stream(name, recipe));
}

BENCHMARK_CAPTURE(BM_DecodeAgainstBareLoop, 480p_main, "480p-main",
                  StreamRecipe{640, 480, 300, kMain.c_str()})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);
BENCHMARK_CAPTURE(BM_DecodeAgainstBareLoop, 720p_main, "720p-main",
                  StreamRecipe{1280, 720, 200, kMain.c_str()})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);
BENCHMARK_CAPTURE(BM_DecodeAgainstBareLoop, 1080p_main, "1080p-main",
                  StreamRecipe{1920, 1080, 120, kMain.c_str()})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);
BENCHMARK_CAPTURE(BM_DecodeAgainstBareLoop, 1080p_high_4_slices, "1080p-high-4-slices",
                  StreamRecipe{1920, 1080, 120,
                               "-profile:v high -preset veryfast -x264-params slices=4"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);
BENCHMARK_CAPTURE(BM_DecodeAgainstBareLoop, 1440p_main_B, "1440p-main-B",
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
    benchmark::RegisterBenchmark(("BM_DecodeAgainstBareLoop/" + f.path).c_str(),
                                 [&f](benchmark::State& state) { decodeAgainstBareLoop(state, f); })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(5);
  }
  return runBenchmarks(rest);
}
