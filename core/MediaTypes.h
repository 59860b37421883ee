#pragma once

#include <cstdint>

// Kind of a media frame, in the frame head, the ring head and the recording file.
enum AV_FRAME_TYPE {
  AV_FRAME_TYPE_I = 0,      // H.264 key frame
  AV_FRAME_TYPE_P = 1,      // other H.264 frame
  AV_FRAME_TYPE_JPEG = 3,   // JPEG picture
  AV_FRAME_TYPE_AUDIO = 6,  // IMA ADPCM block
  AV_FRAME_TYPE_TALK = 8,   // talk-back audio, phone to camera only
};

// Stream kind of a frame head: the HTTP live stream tells its video's codec by it, talk-back marks
// its heads; the P2P channel readers ignore it.
enum AV_STREAM_KIND {
  AV_STREAM_KIND_H264 = 0,
  AV_STREAM_KIND_TALK = 1,
  AV_STREAM_KIND_JPEG = 3,
};

// Codec of a camera's video stream, as ParamNotify(STREAM_CODEC_TYPE) reports it; unknown until
// the stream's first video frame.
enum STREAM_CODEC { STREAM_CODEC_JPEG = 0, STREAM_CODEC_H264 = 1, STREAM_CODEC_UNKNOWN = 2 };

// The codec a stream whose first video frame has this type is in; unknown for other frames.
STREAM_CODEC StreamCodecOf(int frameType);

// Head of every frame on the media channels: 32 bytes, little-endian, then the payload.
struct AV_HEAD {
  static constexpr int kSize = 32;

  uint8_t type = 0;       // AV_FRAME_TYPE
  uint8_t streamid = 0;   // AV_STREAM_KIND
  uint16_t militime = 0;  // milliseconds within the second (SD-card playback)
  uint32_t sectime = 0;   // timestamp in seconds
  uint32_t frameno = 0;
  uint32_t len = 0;       // payload length in bytes
  uint32_t nowframe = 0;  // current frame of an SD-card playback
  uint32_t allframe = 0;  // frame count of an SD-card playback

  void Store(uint8_t out[kSize]) const;
  static AV_HEAD Load(const uint8_t in[kSize]);
};

// Media limits of a camera session.
constexpr uint32_t kMaxVideoPayload = 0xC800000;
constexpr uint32_t kMaxAudioPayload = 2048;
constexpr int kTalkPayload = 256;
