// The HTTP client's snapshots are decoded away from the main thread: asking returns at once, and
// each picture reaches the main loop afterwards, in order, unless its decoder is gone by then.
#include "core/CPictureDecoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/foundation/MainLoop.h"
#include "tests/core/HttpTestSupport.h"

namespace {

class CPictureDecoderTest : public ::testing::Test {
 protected:
  // The main loop is one object shared by the whole process, so it is reset before and after each
  // test. The test thread is adopted so that callbacks pumped here see isMainThread() as true.
  void SetUp() override {
    orvella::MainLoop::main().reset();
    orvella::MainLoop::main().adoptCurrentThread();
  }
  void TearDown() override { orvella::MainLoop::main().reset(); }

  static std::string jpegOf(int width, int height) {
    return orvella::Image(width, height, std::vector<uint8_t>(size_t(width) * height * 4, 200))
        .toJPEG(0.9);
  }
};

TEST_F(CPictureDecoderTest, PicturesArriveOnTheMainLoopInOrder) {
  struct Delivered {
    int width;
    bool onMain;
  };
  std::vector<Delivered> delivered;
  CPictureDecoder decoder;
  // The middle string is no JPEG. Its callback still runs, with a null picture recorded as width
  // 0, so a failure keeps its place between 640 and 32.
  for (const std::string& bytes : {jpegOf(640, 480), std::string("no picture"), jpegOf(32, 16)}) {
    decoder.Decode(bytes, [&](orvella::ImagePtr picture) {
      delivered.push_back({picture ? picture->width() : 0,
                           orvella::MainLoop::main().isMainThread()});
    });
  }
  // This must come before the first pump, since pumping is what runs the callbacks.
  EXPECT_TRUE(delivered.empty()) << "nothing is decoded on the asking thread";
  ASSERT_TRUE(orvella::test::pumpUntil([&] { return delivered.size() == 3; }));
  EXPECT_EQ(delivered[0].width, 640);
  EXPECT_EQ(delivered[1].width, 0);
  EXPECT_EQ(delivered[2].width, 32);
  for (const Delivered& d : delivered) EXPECT_TRUE(d.onMain);
}

TEST_F(CPictureDecoderTest, NothingArrivesOnceTheDecoderIsGone) {
  int delivered = 0;
  {
    // The inner scope destroys the decoder before any pumping, while the counter its callbacks
    // refer to lives on.
    CPictureDecoder decoder;
    for (int i = 0; i < 4; ++i)
      decoder.Decode(jpegOf(320, 240), [&](orvella::ImagePtr) { ++delivered; });
  }
  for (int i = 0; i < 20; ++i) orvella::MainLoop::main().pump();
  EXPECT_EQ(delivered, 0);
}

}  // namespace
