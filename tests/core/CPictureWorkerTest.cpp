// Pictures are decoded and made away from the main thread: asking returns at once, and each
// picture reaches the main loop afterwards, in order, unless its worker is gone by then.
#include "core/CPictureWorker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/foundation/MainLoop.h"
#include "tests/core/HttpTestSupport.h"

namespace {

class CPictureWorkerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    orvella::MainLoop::main().reset();
    orvella::MainLoop::main().adoptCurrentThread();
  }
  void TearDown() override { orvella::MainLoop::main().reset(); }

  // Four bytes a pixel, so 48 by 16 takes 3072 bytes. The size_t cast comes first so that the
  // product is not computed in int.
  static std::string jpegOf(int width, int height) {
    return orvella::Image(width, height, std::vector<uint8_t>(size_t(width) * height * 4, 200))
        .toJPEG(0.9);
  }
};

TEST_F(CPictureWorkerTest, PicturesArriveOnTheMainLoopInOrder) {
  struct Delivered {
    int width;
    bool onMain;
  };
  std::vector<Delivered> delivered;
  CPictureWorker worker;
  for (const std::string& bytes : {jpegOf(640, 480), std::string("no picture"), jpegOf(32, 16)}) {
    worker.Decode(bytes, [&](orvella::ImagePtr picture) {
      delivered.push_back(
          {picture ? picture->width() : 0, orvella::MainLoop::main().isMainThread()});
    });
  }
  // Make takes a function that produces the picture and a callback that receives it. It is queued
  // behind the three decodes, so its width of 48 must come fourth. The callback reads the picture
  // without a null check, so the producer has to succeed here.
  worker.Make([] { return orvella::Image::fromJPEG(jpegOf(48, 16)); },
              [&](orvella::ImagePtr picture) {
                delivered.push_back({picture->width(), orvella::MainLoop::main().isMainThread()});
              });
  EXPECT_TRUE(delivered.empty()) << "nothing is done on the asking thread";
  // Waiting for all four entries first keeps the indexing below within bounds.
  ASSERT_TRUE(orvella::test::pumpUntil([&] { return delivered.size() == 4; }));
  EXPECT_EQ(delivered[0].width, 640);
  EXPECT_EQ(delivered[1].width, 0);
  EXPECT_EQ(delivered[2].width, 32);
  EXPECT_EQ(delivered[3].width, 48);
  for (const Delivered& d : delivered) EXPECT_TRUE(d.onMain);
}

TEST_F(CPictureWorkerTest, NothingArrivesOnceTheWorkerIsGone) {
  int delivered = 0;
  {
    // Four requests are left pending when the scope ends; any callback that outlived the worker
    // would be counted by the pumps that follow.
    CPictureWorker worker;
    for (int i = 0; i < 4; ++i)
      worker.Decode(jpegOf(320, 240), [&](orvella::ImagePtr) { ++delivered; });
  }
  for (int i = 0; i < 20; ++i) orvella::MainLoop::main().pump();
  EXPECT_EQ(delivered, 0);
}

}  // namespace
