#include "core/LiveStreamReader.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// One frame as a camera sends it: the 32-byte head, then `length` payload bytes (of which only
// `sent` follow, to cut a stream short).
std::string frame(int type, int kind, uint32_t length, uint32_t sent = UINT32_MAX) {
  std::string head(32, '\0');
  head[4] = static_cast<char>(type);
  head[5] = static_cast<char>(kind);
  for (int b = 0; b < 4; ++b) head[16 + b] = static_cast<char>(length >> (8 * b));
  return head + std::string(std::min(length, sent), static_cast<char>('a' + type));
}

// Serves a byte string in pieces of at most 7 bytes, as a slow socket would.
struct Wire {
  std::string bytes;
  size_t at = 0;
  LiveStreamReader::Receive receive() {
    return [this](uint8_t* buffer, int n) {
      const int k =
          static_cast<int>(std::min<size_t>({static_cast<size_t>(n), 7, bytes.size() - at}));
      std::copy_n(bytes.data() + at, k, buffer);
      at += k;
      return k;
    };
  }
};

// (frame type, payload length) of every frame held, oldest first; empties the ring.
std::vector<std::pair<int, int>> drain(CCircleBuf& ring) {
  std::vector<std::pair<int, int>> frames;
  VIDEO_BUF_HEAD head;
  int length = 0;
  while (ring.GetStock() > 0 && frames.size() < 100) {
    if (ring.ReadOneFrame1(length, head)) frames.emplace_back(head.frametype, length);
  }
  return frames;
}

TEST(LiveStreamReaderTest, StreamKindSwitchesModeAndEachModeKeepsItsFrames) {
  CCircleBuf ring;
  ring.Create(4096);
  LiveStreamReader reader(&ring, ENUM_VIDEO_MODE_H264);
  Wire wire{frame(0, 0, 40) + frame(1, 0, 20) + frame(6, 0, 16) + frame(3, 3, 30) +
            frame(3, 3, 31) + frame(1, 0, 10) + frame(0, 0, 12)};
  const auto receive = wire.receive();

  for (int i = 0; i < 3; ++i) ASSERT_EQ(reader.ReadFrame(receive), LiveStreamReader::kFrame);
  EXPECT_EQ(reader.mode(), ENUM_VIDEO_MODE_H264);
  // The audio block is dropped.
  EXPECT_EQ(drain(ring), (std::vector<std::pair<int, int>>{{0, 40}, {1, 20}}));

  for (int i = 0; i < 2; ++i) ASSERT_EQ(reader.ReadFrame(receive), LiveStreamReader::kFrame);
  EXPECT_EQ(reader.mode(), ENUM_VIDEO_MODE_JPEG);
  // Only the newest picture is kept.
  EXPECT_EQ(drain(ring), (std::vector<std::pair<int, int>>{{3, 31}}));

  for (int i = 0; i < 2; ++i) ASSERT_EQ(reader.ReadFrame(receive), LiveStreamReader::kFrame);
  EXPECT_EQ(reader.mode(), ENUM_VIDEO_MODE_H264);
  EXPECT_EQ(drain(ring), (std::vector<std::pair<int, int>>{{0, 12}}));
}

TEST(LiveStreamReaderTest, AfterAFrameThatDidNotFitOnlyTheNextKeyFrameIsTaken) {
  CCircleBuf ring;
  ring.Create(300);  // room for the key frame and one 100-byte frame, with their heads
  LiveStreamReader reader(&ring, ENUM_VIDEO_MODE_H264);
  Wire wire{frame(0, 0, 50) + frame(1, 0, 100) + frame(1, 0, 100) + frame(1, 0, 4) +
            frame(0, 0, 60) + frame(1, 0, 8)};
  const auto receive = wire.receive();
  for (int i = 0; i < 4; ++i) ASSERT_EQ(reader.ReadFrame(receive), LiveStreamReader::kFrame);
  EXPECT_TRUE(reader.waitingForKeyFrame());
  // The small frame would have fitted, but it depends on the lost one.
  EXPECT_EQ(ring.GetStock(), 28 + 50 + 28 + 100);

  for (int i = 0; i < 2; ++i) ASSERT_EQ(reader.ReadFrame(receive), LiveStreamReader::kFrame);
  EXPECT_FALSE(reader.waitingForKeyFrame());
  EXPECT_EQ(drain(ring), (std::vector<std::pair<int, int>>{{0, 60}, {1, 8}}));
  // Two P-frames kept out; the key frame dropped the two frames held unshown.
  const FrameCounts::Figures counts = reader.counts()->figures();
  EXPECT_EQ(counts.text(),
            "received 6 gated 2 backlog 2 decoded 0 undecodable 0 shown 0 replaced 0");
}

// A key frame the ring can never hold: read past, and its P-frames wait for the next key frame.
TEST(LiveStreamReaderTest, AFrameLongerThanTheRingIsReadPastAndTheStreamGoesOn) {
  CCircleBuf ring;
  ring.Create(4096);
  LiveStreamReader reader(&ring, ENUM_VIDEO_MODE_H264);
  const uint32_t tooLong = 4096 - 28 + 1;
  Wire wire{frame(0, 0, 50) + frame(1, 0, 20) + frame(0, 0, tooLong) + frame(1, 0, 10) +
            frame(0, 0, 3 << 20) + frame(1, 0, 9) + frame(0, 0, 4096 - 28) + frame(0, 0, 60) +
            frame(1, 0, 8)};
  const auto receive = wire.receive();
  for (int i = 0; i < 2; ++i) ASSERT_EQ(reader.ReadFrame(receive), LiveStreamReader::kFrame);
  EXPECT_EQ(drain(ring), (std::vector<std::pair<int, int>>{{0, 50}, {1, 20}}));
  for (int i = 0; i < 4; ++i) ASSERT_EQ(reader.ReadFrame(receive), LiveStreamReader::kFrame);
  EXPECT_TRUE(reader.waitingForKeyFrame());
  EXPECT_EQ(ring.GetStock(), 0);
  ASSERT_EQ(reader.ReadFrame(receive), LiveStreamReader::kFrame);
  EXPECT_EQ(drain(ring), (std::vector<std::pair<int, int>>{{0, 4096 - 28}})) << "just fits";
  for (int i = 0; i < 2; ++i) ASSERT_EQ(reader.ReadFrame(receive), LiveStreamReader::kFrame);
  EXPECT_EQ(drain(ring), (std::vector<std::pair<int, int>>{{0, 60}, {1, 8}}));
  EXPECT_EQ(wire.at, wire.bytes.size());
  EXPECT_EQ(reader.counts()->figures()[FrameCounts::kReceived], 9u);
  EXPECT_EQ(reader.counts()->figures()[FrameCounts::kGated], 4u) << "two too long, two P-frames";
}

TEST(LiveStreamReaderTest, BrokenStreamsEndTheReaderWithTheirReason) {
  const std::string httpReply = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\nvar x=1;\r\n";
  const struct {
    const char* name;
    std::string bytes;
    LiveStreamReader::Result result;
  } cases[] = {
      {"HTTP status line instead of a head", httpReply, LiveStreamReader::kInvalidHead},
      {"frame type above 8", frame(9, 0, 4), LiveStreamReader::kInvalidHead},
      {"frame type 255", frame(255, 0, 4), LiveStreamReader::kInvalidHead},
      {"length above the limit", frame(0, 0, 0xC800001, 0), LiveStreamReader::kInvalidHead},
      {"length at the limit, stream ends", frame(0, 0, 0xC800000, 300),
       LiveStreamReader::kDataError},
      {"head cut short", frame(0, 0, 4).substr(0, 20), LiveStreamReader::kHeadError},
      {"nothing at all", "", LiveStreamReader::kHeadError},
  };
  for (const auto& c : cases) {
    CCircleBuf ring;
    ring.Create(1024);
    LiveStreamReader reader(&ring, ENUM_VIDEO_MODE_H264);
    Wire wire{c.bytes};
    EXPECT_EQ(reader.ReadFrame(wire.receive()), c.result) << c.name;
    EXPECT_EQ(ring.GetStock(), 0) << c.name;
  }
}

}  // namespace
