// The CPU conversion (for screens without the GL view) and the GL view show a frame in nearly the
// same colours. They are not equal by design: the decoder's tables are full-range and leave luma
// unscaled, while the shader expands limited-range BT.601, so they part most towards the extremes.
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/APICommon.h"
#include "platform/foundation/Resources.h"
#include "platform/gl/YUVFrameRenderer.h"

namespace {

constexpr int kSize = 16;
constexpr int kTolerance = 28;

#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define ORVELLA_UNDER_TSAN 1
#endif
#endif

TEST(APICommonGLTest, CPUConversionAgreesWithTheGLView) {
#ifdef ORVELLA_UNDER_TSAN
  GTEST_SKIP() << "Mesa's uninstrumented rasteriser threads read as races under TSan";
#endif
  const std::string resources = orvella::resourcesPath() + "/";
  orvella::YUVFrameRenderer renderer;
  renderer.setUp(resources + "Shader.vsh", resources + "Shader.fsh");
  renderer.view().setDrawableSize(kSize, kSize);

  int worst = 0;
  for (int y : {48, 128, 208})
    for (int u : {80, 128, 176})
      for (int v : {80, 128, 176}) {
        SCOPED_TRACE(testing::Message() << "YUV " << y << "," << u << "," << v);
        std::vector<unsigned char> frame(kSize * kSize * 3 / 2, y);
        std::fill(frame.begin() + kSize * kSize, frame.begin() + kSize * kSize * 5 / 4, u);
        std::fill(frame.begin() + kSize * kSize * 5 / 4, frame.end(), v);

        orvella::ImagePtr cpu = APICommon::YUV420ToImage(frame.data(), kSize, kSize);
        renderer.writeFrame(frame.data(), static_cast<int>(frame.size()), kSize, kSize);
        orvella::ImagePtr gl = renderer.view().display();
        ASSERT_TRUE(cpu && gl);
        const size_t centre = (kSize / 2 * kSize + kSize / 2) * 4;
        for (int c = 0; c < 3; ++c) {
          const int difference = std::abs(cpu->rgba()[centre + c] - gl->rgba()[centre + c]);
          EXPECT_LE(difference, kTolerance) << "component " << c;
          worst = std::max(worst, difference);
        }
      }
  RecordProperty("worst_difference", worst);
}

}  // namespace
