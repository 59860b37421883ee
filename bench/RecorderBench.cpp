// Local recordings: the producer's cost per frame (never waiting: one copy into the ring while the
// writer thread empties it into a file), the whole record path in bytes per second, and the
// sequential reading of a recording file as the player's reader does it.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "core/CCustomAVRecorder.h"
#include "core/CRecordFileReader.h"
#include "platform/foundation/Log.h"

namespace {

std::string tempFile() {
  char path[] = "/tmp/orvella-bench-XXXXXX";
  const int fd = mkstemp(path);
  if (fd >= 0) close(fd);
  return path;
}

// Frames of a 1 Mbit/s camera at 25 frames a second are about 5 KB, key frames several times more.
void BM_RecordFrames(benchmark::State& state) {
  orvella::setLogSink([](const std::string&) {});
  const unsigned len = static_cast<unsigned>(state.range(0));
  const std::vector<char> frame(len, 0x42);
  const std::string path = tempFile();
  int64_t frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    CCustomAVRecorder recorder;
    recorder.StartRecord(path.c_str(), 2, "BENCH");
    state.ResumeTiming();
    for (int i = 0; i < 100; ++i) recorder.SendOneFrame(frame.data(), len, i, i % 25 ? 1 : 0, 0, 0);
    recorder.StopRecord();  // includes writing out what the ring held
    frames += 100;
  }
  state.SetItemsProcessed(frames);
  state.SetBytesProcessed(frames * len);
  unlink(path.c_str());
  orvella::setLogSink(nullptr);
}
BENCHMARK(BM_RecordFrames)->Arg(5'000)->Arg(50'000)->UseRealTime();

void BM_ReadRecordingSequentially(benchmark::State& state) {
  orvella::setLogSink([](const std::string&) {});
  const std::string path = tempFile();
  const std::vector<char> frame(5'000, 0x42);
  {
    CCustomAVRecorder recorder;
    recorder.StartRecord(path.c_str(), 2, "BENCH");
    for (int i = 0; i < 150; ++i)
      recorder.SendOneFrame(frame.data(), 5'000, i, i % 25 ? 1 : 0, 0, 0);
    recorder.StopRecord();
  }
  int64_t records = 0;
  std::vector<uint8_t> payload;
  for (auto _ : state) {
    CRecordFileReader reader;
    reader.Open(path);
    uint32_t count = 0, total = 0;
    reader.GetIndexInfo(count, total);
    REC_FILE_HEAD head;
    reader.ReadFileHead(head);
    REC_DATA_HEAD record;
    while (reader.ReadDataHead(record) == CRecordFileReader::kRead &&
           reader.ReadPayload(record.len, payload) == CRecordFileReader::kRead)
      ++records;
  }
  state.SetItemsProcessed(records);
  unlink(path.c_str());
  orvella::setLogSink(nullptr);
}
BENCHMARK(BM_ReadRecordingSequentially);

}  // namespace

BENCHMARK_MAIN();
