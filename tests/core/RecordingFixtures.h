#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/core/MediaFixtures.h"

namespace orvella::test {

// One frame as the live view hands it to the recorder.
struct RecFrame {
  int type;  // 0 key frame, 1 other H.264 frame, 3 JPEG picture, 6 PCM
  std::string payload;
  unsigned timeMs;
  int timeZone;
  int cameraTimestamp;
};

// H.264 (baseline unless x264Args say otherwise; key frame every 12) as recorder frames 40 ms
// apart. path receives the Annex-B file, for ffmpeg's own decode.
std::vector<RecFrame> h264Frames(const TempDir& dir, int width, int height, int frames,
                                 std::string& path,
                                 const std::string& x264Args = "-profile:v baseline");

// Camera sound the way it reaches the recorder: n ADPCM bytes decoded to 4 * n bytes of PCM.
RecFrame pcmFrame(int adpcmBytes, int seed);

// Records frames through CCustomAVRecorder, started and stopped around them. StopRecord's result.
int record(const std::string& path, int videoFormat, const std::string& did,
           const std::vector<RecFrame>& frames);

// Little-endian word of a byte string.
uint32_t wordAt(const std::string& bytes, size_t offset);
void putWord(std::string& bytes, size_t offset, uint32_t value);

std::string fileBytes(const std::string& path);
bool writeBytes(const std::string& path, const std::string& bytes);

// Offsets of every record head in a recording file, walked independently of the reader.
std::vector<size_t> recordOffsets(const std::string& file);

}  // namespace orvella::test
