/*
 * Draws a GL view controller off screen and checks the pixels it hands back. One controller goes
 * through its whole life: displayed with no frame, given a YUV frame and resized, then torn down
 * and displayed once more.
 */
#include "core/MyGLViewController.h"

#include <memory>
#include <vector>

#include <gtest/gtest.h>

namespace {

#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define ORVELLA_UNDER_TSAN 1
#endif
#endif

bool everyPixelIs(const orvella::Image& image, int r, int g, int b) {
  // Compares red, green and blue within 10 steps, which absorbs YUV rounding; alpha is not looked
  // at.
  for (size_t i = 0; i < image.rgba().size(); i += 4)
    if (std::abs(image.rgba()[i] - r) > 10 || std::abs(image.rgba()[i + 1] - g) > 10 ||
        std::abs(image.rgba()[i + 2] - b) > 10)
      return false;
  return true;
}

TEST(MyGLViewControllerTest, DrawsItsFramesAtTheViewsSizeAndLetsTapsThrough) {
#ifdef ORVELLA_UNDER_TSAN
  GTEST_SKIP() << "Mesa's uninstrumented rasteriser threads read as races under TSan";
#endif
  auto controller = std::make_shared<MyGLViewController>();
  controller->view()->setFrame({{0, 0}, {160, 120}});
  EXPECT_FALSE(controller->view()->isUserInteractionEnabled());

  orvella::ImagePtr image = controller->display();
  ASSERT_TRUE(image);
  EXPECT_TRUE(everyPixelIs(*image, 0, 0, 0));

  // Planar 4:2:0: 3072 luma bytes, then 1536 chroma bytes, 4608 in all. Luma 235 with neutral
  // chroma 128 is video-range white.
  std::vector<unsigned char> white(64 * 48 * 3 / 2, 128);
  std::fill(white.begin(), white.begin() + 64 * 48, 235);
  controller->WriteYUVFrame(white.data(), static_cast<int>(white.size()), 64, 48);
  controller->view()->setFrame({{0, 0}, {80, 60}});
  image = controller->display();
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width(), 80);
  EXPECT_EQ(image->height(), 60);
  EXPECT_TRUE(everyPixelIs(*image, 255, 255, 255));

  controller->tearDownGL();
  image = controller->display();
  ASSERT_TRUE(image);
  EXPECT_TRUE(everyPixelIs(*image, 0, 0, 0));
}

}  // namespace
