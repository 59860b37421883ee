#pragma once

#include <cstdint>
#include <vector>

// A local recording on disk, every number a little-endian 32-bit word: a REC_FILE_HEAD at offset 0,
// then frame records one after another, each a REC_DATA_HEAD and its payload, then, once the
// recording was stopped, a REC_INDEX_TRAILER. A sequential reader meets the trailer's "BEGININDEX"
// where it expects a record magic, which is how the end of the records shows.

// Video format named in the file head.
enum REC_VIDEO_FORMAT { REC_VIDEO_FORMAT_H264 = 2, REC_VIDEO_FORMAT_JPEG = 3 };

// Frame type of an audio record: 8000 Hz signed 16-bit mono PCM (the other types are those of
// AV_FRAME_TYPE: 0 key frame, 1 other H.264 frame, 3 JPEG picture).
constexpr uint32_t REC_FRAME_TYPE_PCM = 6;

struct REC_FILE_HEAD {
  static constexpr int kSize = 64;
  static constexpr uint32_t kMagic = 0xFF00FF00;
  static constexpr int kDidSize = 44;  // NUL-terminated: at most 43 characters

  uint32_t head = kMagic;
  uint32_t reserved1 = 0;
  uint32_t videoformat = 0;  // REC_VIDEO_FORMAT
  uint32_t reserved2 = 0;
  uint32_t reserved3 = 0;
  char did[kDidSize] = {};

  void Store(uint8_t out[kSize]) const;
  static REC_FILE_HEAD Load(const uint8_t in[kSize]);
};
static_assert(sizeof(REC_FILE_HEAD) == REC_FILE_HEAD::kSize);

struct REC_DATA_HEAD {
  static constexpr int kSize = 28;
  static constexpr uint32_t kMagic = 0xFFFF0000;

  uint32_t head = kMagic;
  uint32_t reserved = 0;
  uint32_t frametype = 0;     // AV_FRAME_TYPE, or REC_FRAME_TYPE_PCM
  uint32_t len = 0;           // payload bytes that follow
  uint32_t timestamp = 0;     // phone time in ms, low 32 bits of milliseconds since 1970
  int32_t timezone = 0;       // camera time-zone offset in seconds; 0 for audio
  uint32_t camtimestamp = 0;  // camera time in seconds since 1970; 0 for audio

  void Store(uint8_t out[kSize]) const;
  static REC_DATA_HEAD Load(const uint8_t in[kSize]);
};
static_assert(sizeof(REC_DATA_HEAD) == REC_DATA_HEAD::kSize);

// "BEGININDEX", the offset of every key-frame and JPEG record in file order, their count, the
// total seconds, "ENDINDEX". The count sits 16 bytes and the total 12 bytes before the end.
struct REC_INDEX_TRAILER {
  static constexpr char kBegin[] = "BEGININDEX";  // written without its terminator
  static constexpr char kEnd[] = "ENDINDEX";
  static constexpr int kBeginSize = sizeof kBegin - 1;
  static constexpr int kEndSize = sizeof kEnd - 1;
  // The trailer without its offsets.
  static constexpr int kFixedSize = kBeginSize + 4 + 4 + kEndSize;
  // Every video record counts for 160 ms, whatever the real frame rate was.
  static constexpr uint32_t kMsPerVideoFrame = 160;

  std::vector<uint32_t> index;
  uint32_t totaltime = 0;

  // Key frames and JPEG pictures: a recording opens with one and the index lists them.
  static bool IsKeyPicture(uint32_t frametype) { return frametype == 0 || frametype == 3; }
  static uint32_t TotalSeconds(uint32_t videoFrames) {
    return static_cast<uint32_t>(uint64_t{videoFrames} * kMsPerVideoFrame / 1000);
  }
  std::vector<uint8_t> Store() const;
};
