/*
 * Takes one frame at a time off a byte stream and puts it, behind a ring head, into the ring.
 * ReadFrame checks the head, lets it switch the mode, gathers the payload and hands both to Store,
 * which goes by mode and gate. A dropped frame is still read to its end, so the next call starts
 * on a head; after any result but kFrame that no longer holds.
 */
#include "core/LiveStreamReader.h"

#include <algorithm>
#include <vector>

#include "core/MediaTypes.h"
#include "core/ReadPastBytes.h"

namespace {

// Largest step by which a frame's storage grows ahead of the bytes that fill it.
constexpr uint32_t kGrowStep = 256 * 1024;

}  // namespace

bool ReceiveExactly(const LiveStreamReader::Receive& receive, uint8_t* buffer, int n) {
  int got = 0;
  while (got < n) {
    const int r = receive(buffer + got, n - got);
    if (r <= 0) return false;
    got += r;
  }
  return true;
}

LiveStreamReader::Result LiveStreamReader::ReadFrame(const Receive& receive) {
  uint8_t headBytes[AV_HEAD::kSize];
  if (!ReceiveExactly(receive, headBytes, sizeof headBytes)) return kHeadError;
  const AV_HEAD head = AV_HEAD::Load(headBytes);
  if (head.type > kMaxFrameType || head.len > kMaxPayload) return kInvalidHead;
  // Any other stream kind leaves the mode as it was.
  if (head.streamid == AV_STREAM_KIND_JPEG) m_nMode = ENUM_VIDEO_MODE_JPEG;
  if (head.streamid == AV_STREAM_KIND_H264) m_nMode = ENUM_VIDEO_MODE_H264;
  const int ringSize = m_pRing->GetSize();
  // Without the max, a ring smaller than its own head would give a negative room that turns into a
  // huge unsigned one.
  if (head.len > static_cast<uint32_t>(std::max(ringSize - VIDEO_BUF_HEAD::kSize, 0))) {
    if (!ReadPast(receive, head.len)) return kDataError;
    CountVideo(head.type, false);
    return kFrame;
  }

  VIDEO_BUF_HEAD ringHead;
  ringHead.head = VIDEO_BUF_HEAD::kSessionMark;
  ringHead.len = head.len;
  ringHead.frametype = head.type;
  std::vector<uint8_t> frame;
  frame.reserve(VIDEO_BUF_HEAD::kSize + std::min(head.len, kGrowStep));
  frame.resize(VIDEO_BUF_HEAD::kSize);
  ringHead.Store(frame.data());
  for (uint32_t left = head.len; left > 0;) {
    // A 600 KiB payload is read in steps of 256, 256 and 88 KiB.
    const uint32_t step = std::min(left, kGrowStep);
    const size_t at = frame.size();
    frame.resize(at + step);
    if (!ReceiveExactly(receive, frame.data() + at, static_cast<int>(step))) return kDataError;
    left -= step;
  }
  CountVideo(head.type, Store(frame.data(), static_cast<int>(frame.size()), head.type));
  return kFrame;
}

bool LiveStreamReader::ReadPast(const Receive& receive, uint32_t length) {
  // ReadPastBytes takes 0 as success, so the bool is translated.
  const ReadExactlyFn read = [&receive](void* buffer, int n) {
    return ReceiveExactly(receive, static_cast<uint8_t*>(buffer), n) ? 0 : -1;
  };
  if (ReadPastBytes(read, length, kGrowStep) != 0) return false;
  // The frames after it may refer to it.
  m_Gate.Close();
  return true;
}

// Sound and other frames in the stream are no video to count.
void LiveStreamReader::CountVideo(int frameType, bool stored) {
  if (StreamCodecOf(frameType) == STREAM_CODEC_UNKNOWN) return;
  m_Counts->add(FrameCounts::kReceived);
  if (!stored) m_Counts->add(FrameCounts::kGated);
}

bool LiveStreamReader::Store(const uint8_t* frame, int length, int frameType) {
  if (m_nMode == ENUM_VIDEO_MODE_H264) {
    if (!m_Gate.Admits(frameType)) return false;
    // An I-frame needs nothing stored before it, so the backlog goes first and makes room for it.
    if (frameType == AV_FRAME_TYPE_I)
      m_Counts->add(FrameCounts::kBacklogDropped, m_pRing->DropFrames());
    const bool stored = m_pRing->Write(frame, length) > 0;
    m_Gate.Written(frameType, stored);
    return stored;
  }
  // Refused before the ring is emptied, so a sound frame does not cost the waiting picture.
  if (frameType != AV_FRAME_TYPE_JPEG) return false;
  m_Counts->add(FrameCounts::kBacklogDropped, m_pRing->DropFrames());
  return m_pRing->Write(frame, length) > 0;
}
