/*
 * Builds H.264 and PCM test frames, records them through CCustomAVRecorder, and reads the finished
 * file back as plain bytes. h264Frames cuts a generated clip into access units, marks the key
 * frames and gives them steadily rising times. record passes such frames on between one start and
 * one stop. recordOffsets then walks the file's record heads with wordAt alone, so the layout is
 * checked without the recording reader.
 */
#include "tests/core/RecordingFixtures.h"

#include <fstream>
#include <iterator>

#include "core/CAdpcm.h"
#include "core/CCustomAVRecorder.h"

namespace orvella::test {

namespace {

// Looks for 00 00 01 and takes the low five bits of the byte after it as the NAL type, 5 being an
// IDR slice. A four-byte start code matches too, from its second byte. Units under four bytes give
// false.
bool hasIdrSlice(const std::string& unit) {
  for (size_t i = 0; i + 3 < unit.size(); ++i) {
    if (unit[i] == 0 && unit[i + 1] == 0 && unit[i + 2] == 1 && (unit[i + 3] & 0x1F) == 5)
      return true;
  }
  return false;
}

}  // namespace

std::vector<RecFrame> h264Frames(const TempDir& dir, int width, int height, int frames,
                                 std::string& path, const std::string& x264Args) {
  path = makeH264(dir, "clip.h264", width, height, frames, x264Args);
  std::vector<RecFrame> out;
  unsigned time = 1'700'000'000u;
  int camera = 1'600'000'000;
  for (const std::string& unit : splitAccessUnits(fileBytes(path))) {
    out.push_back({hasIdrSlice(unit) ? 0 : 1, unit, time, 28800, camera});
    time += 40;
    camera += 1;
  }
  return out;
}

RecFrame pcmFrame(int adpcmBytes, int seed) {
  std::string adpcm(adpcmBytes, '\0');
  // The bytes depend on i and seed alone, so a test can make the same sound again. With seed 1, i
  // = 5 gives 185 + 101 = 286, stored as 30.
  for (int i = 0; i < adpcmBytes; ++i) adpcm[i] = static_cast<char>((i * 37 + seed * 101) % 256);
  std::string pcm(4 * adpcmBytes, '\0');
  CAdpcm codec;
  codec.ADPCMDecode(reinterpret_cast<const unsigned char*>(adpcm.data()), adpcmBytes,
                    reinterpret_cast<unsigned char*>(pcm.data()));
  return {6, pcm, 0, 0, 0};
}

int record(const std::string& path, int videoFormat, const std::string& did,
           const std::vector<RecFrame>& frames) {
  CCustomAVRecorder recorder;
  // -1 stands for a recording that never started; no frame is sent then.
  if (recorder.StartRecord(path.c_str(), videoFormat, did.c_str()) != 1) return -1;
  for (const RecFrame& f : frames) {
    recorder.SendOneFrame(f.payload.data(), static_cast<unsigned>(f.payload.size()), f.timeMs,
                          f.type, f.timeZone, f.cameraTimestamp);
  }
  return recorder.StopRecord();
}

uint32_t wordAt(const std::string& bytes, size_t offset) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data()) + offset;
  // The bytes are read as unsigned char first: a plain char of 0xFF could be negative and would
  // fill the upper bits. The caller must make sure that offset + 4 stays within the string.
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

void putWord(std::string& bytes, size_t offset, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<char>(value >> (8 * i));
}

std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that can't be opened reads as an empty string.
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool writeBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

std::vector<size_t> recordOffsets(const std::string& file) {
  std::vector<size_t> offsets;
  // The first head is at 64; each head takes 28 bytes and holds its payload length at +12. A
  // payload of 100 puts the next head at 64 + 28 + 100 = 192. The size test comes first, so wordAt
  // stays inside the file.
  for (size_t at = 64; at + 28 <= file.size() && wordAt(file, at) == 0xFFFF0000;
       at += 28 + wordAt(file, at + 12)) {
    offsets.push_back(at);
  }
  return offsets;
}

}  // namespace orvella::test
