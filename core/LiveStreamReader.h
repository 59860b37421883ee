#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "core/CCircleBuf.h"
#include "core/FrameCounts.h"
#include "core/FrameGate.h"

// Video mode of a live-stream source: how its frames are kept and shown.
enum tag_ENUM_VIDEO_MODE { ENUM_VIDEO_MODE_JPEG = 0, ENUM_VIDEO_MODE_H264 = 1 };

// Reads the HTTP live stream's frames, each behind a 32-byte AV_HEAD, and keeps them in a ring:
// in H.264 mode a key frame empties the ring, and after a frame that did not fit only the next key
// frame is taken; in JPEG mode the ring holds the newest picture only. The stream kind of each head
// switches the mode. Payload storage grows only as bytes arrive, so a head announcing more than
// the peer sends never allocates beyond what was received; a frame longer than the ring could
// ever hold is read past in bounded pieces and dropped, and H.264 then waits for a key frame.
class LiveStreamReader {
 public:
  // Receives up to n bytes into buffer: the count, or 0 / negative on close or error.
  using Receive = std::function<int(uint8_t* buffer, int n)>;

  enum Result { kFrame, kHeadError, kInvalidHead, kDataError };

  static constexpr uint32_t kMaxFrameType = 8;
  static constexpr uint32_t kMaxPayload = 0xC800000;

  LiveStreamReader(CCircleBuf* ring, tag_ENUM_VIDEO_MODE mode) : m_pRing(ring), m_nMode(mode) {}

  // Reads one frame (head and payload) and stores or drops it.
  Result ReadFrame(const Receive& receive);

  tag_ENUM_VIDEO_MODE mode() const { return m_nMode.load(); }
  // What became of the frames read, for the play thread and the screen to count on.
  const std::shared_ptr<FrameCounts>& counts() const { return m_Counts; }
  bool waitingForKeyFrame() const { return !m_Gate.IsOpen(); }

 private:
  // False when the frame did not enter the ring.
  bool Store(const uint8_t* frame, int length, int frameType);
  void CountVideo(int frameType, bool stored);
  bool ReadPast(const Receive& receive, uint32_t length);

  CCircleBuf* m_pRing;
  // Written by the receiving thread, read by the playing one.
  std::atomic<tag_ENUM_VIDEO_MODE> m_nMode;
  FrameGate m_Gate{true};
  const std::shared_ptr<FrameCounts> m_Counts = std::make_shared<FrameCounts>();
};

// Fills buffer with exactly n bytes over partial receives; false on close or error.
bool ReceiveExactly(const LiveStreamReader::Receive& receive, uint8_t* buffer, int n);
