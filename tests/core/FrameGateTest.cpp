#include "core/FrameGate.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "core/MediaTypes.h"

namespace {

// A frame sequence as letters: I, P, J (JPEG), A (audio); a lower-case letter is a frame the ring
// had no room for. Returns the letters of the frames the gate admitted.
std::string admitted(FrameGate& gate, const std::string& frames) {
  std::string out;
  for (char c : frames) {
    const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const int type = upper == 'I'   ? AV_FRAME_TYPE_I
                     : upper == 'P' ? AV_FRAME_TYPE_P
                     : upper == 'J' ? AV_FRAME_TYPE_JPEG
                                    : AV_FRAME_TYPE_AUDIO;
    if (!gate.Admits(type)) continue;
    out += c;
    gate.Written(type, c == upper);
  }
  return out;
}

TEST(FrameGateTest, PFramesFollowOnlyAStoredIFrame) {
  const struct {
    bool open;
    const char* frames;
    const char* admitted;
  } cases[] = {
      {false, "PPIPP", "IPP"},      // a new stream starts at its first I-frame
      {true, "PPIPP", "PPIPP"},     // an open gate lets the stream run on
      {false, "IPpPPIP", "IPpIP"},  // a lost P-frame holds the rest back to the next I-frame
      {false, "IPiPP", "IPiPP"},    // an I-frame without room leaves the gate as it was
      {false, "iPPIP", "iIP"},      // ... closed, when it was closed
      {false, "IpiPIP", "IpiIP"},   // an I-frame that was not stored does not reopen it
      {false, "IJAPJ", "IP"},       // JPEG pictures and audio are not its concern
      {false, "", ""},
  };
  for (const auto& c : cases) {
    FrameGate gate(c.open);
    EXPECT_EQ(admitted(gate, c.frames), c.admitted) << c.frames << (c.open ? " open" : " closed");
  }
}

TEST(FrameGateTest, CloseMakesTheNextStreamWaitForItsIFrame) {
  FrameGate gate;
  EXPECT_EQ(admitted(gate, "IP"), "IP");
  gate.Close();
  EXPECT_EQ(admitted(gate, "PIP"), "IP");
}

TEST(FrameGateTest, FirstVideoFrameTellsTheStreamCodec) {
  EXPECT_EQ(StreamCodecOf(AV_FRAME_TYPE_I), STREAM_CODEC_H264);
  EXPECT_EQ(StreamCodecOf(AV_FRAME_TYPE_P), STREAM_CODEC_H264);
  EXPECT_EQ(StreamCodecOf(AV_FRAME_TYPE_JPEG), STREAM_CODEC_JPEG);
  EXPECT_EQ(StreamCodecOf(AV_FRAME_TYPE_AUDIO), STREAM_CODEC_UNKNOWN);
  EXPECT_EQ(StreamCodecOf(AV_FRAME_TYPE_TALK), STREAM_CODEC_UNKNOWN);
}

}  // namespace
