/*
 * Draws planar YUV frames through the renderer and checks the colours of the resulting images.
 * Frames are built in memory as four coloured quadrants or one plain colour, handed over with
 * writeFrame(), and read back from the image that the view's display() returns. The fixture
 * collects log lines from before the renderer is set up, so shader failures can be checked by
 * their messages. Set-up comes first, then the drawable size and the frames, then drawing.
 */
#include "platform/gl/YUVFrameRenderer.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/Log.h"
#include "platform/foundation/Resources.h"

namespace orvella {
namespace {

struct YUV {
  uint8_t y, u, v;
};
struct RGB {
  int r, g, b;
};

// Full-intensity colour bars in limited-range BT.601 and the colours they stand for.
constexpr YUV kWhite{235, 128, 128}, kRed{81, 90, 240}, kGreen{145, 54, 34}, kBlue{41, 240, 110};
// Red as an example: Y 81, U 90, V 240 gives R = 1.164 * 65 + 1.596 * 112, about 254, while G and
// B come out near or below 0 and are clamped.
constexpr RGB kWhiteRGB{255, 255, 255}, kRedRGB{255, 0, 0}, kGreenRGB{0, 255, 0},
    kBlueRGB{0, 0, 255}, kBlackRGB{0, 0, 0};
// RGB565 keeps 5 or 6 bits a component.
constexpr int kTolerance = 10;

// A frame in the hand-over layout whose quadrants, in reading order, have the four given colours.
std::vector<unsigned char> quadrantFrame(int width, int height, const YUV (&colours)[4]) {
  // One full-size Y plane, then U and V at half width and half height. For 640 x 480 that is
  // 460800 bytes, with U at 307200 and V at 384000. Width and height must be even for the planes
  // to fit these offsets.
  std::vector<unsigned char> frame(width * height * 3 / 2);
  auto colourAt = [&](int x, int y, int w, int h) {
    // Each comparison counts as 0 or 1, so the bottom left quadrant is 1 * 2 + 0 = 2. Passing the
    // plane's own size lets the same rule serve luma and chroma.
    return colours[(y >= h / 2) * 2 + (x >= w / 2)];
  };
  unsigned char* u = frame.data() + width * height;
  unsigned char* v = frame.data() + width * height * 5 / 4;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) frame[y * width + x] = colourAt(x, y, width, height).y;
  for (int y = 0; y < height / 2; ++y)
    for (int x = 0; x < width / 2; ++x) {
      u[y * (width / 2) + x] = colourAt(x, y, width / 2, height / 2).u;
      v[y * (width / 2) + x] = colourAt(x, y, width / 2, height / 2).v;
    }
  return frame;
}

std::vector<unsigned char> plainFrame(int width, int height, YUV colour) {
  return quadrantFrame(width, height, {colour, colour, colour, colour});
}

RGB pixelAt(const Image& image, int x, int y) {
  // Four bytes a pixel, rows without padding: (80, 60) in a 320 wide image starts at byte (60 *
  // 320 + 80) * 4 = 77120. Alpha is not compared.
  const uint8_t* p = &image.rgba()[(static_cast<size_t>(y) * image.width() + x) * 4];
  return {p[0], p[1], p[2]};
}

// A 5-bit component moves in steps of about 255 / 31 = 8.2, which the tolerance of 10 covers.
// EXPECT rather than ASSERT lets the remaining quadrants be reported too.
void expectNear(const RGB& actual, const RGB& expected, const std::string& where) {
  EXPECT_NEAR(actual.r, expected.r, kTolerance) << where;
  EXPECT_NEAR(actual.g, expected.g, kTolerance) << where;
  EXPECT_NEAR(actual.b, expected.b, kTolerance) << where;
}

// Checks the four quadrant centres of a drawn view against white, red, green, blue.
void expectColourBars(const Image& image) {
  // Centres are far from the quadrant borders, where scaling and half-size chroma may blend
  // neighbouring colours. A 320 x 240 image is read at x 80 and 240, y 60 and 180.
  const int w = image.width(), h = image.height();
  expectNear(pixelAt(image, w / 4, h / 4), kWhiteRGB, "top left");
  expectNear(pixelAt(image, w * 3 / 4, h / 4), kRedRGB, "top right");
  expectNear(pixelAt(image, w / 4, h * 3 / 4), kGreenRGB, "bottom left");
  expectNear(pixelAt(image, w * 3 / 4, h * 3 / 4), kBlueRGB, "bottom right");
}

bool allPixels(const Image& image, RGB colour) {
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      RGB p = pixelAt(image, x, y);
      if (std::abs(p.r - colour.r) > kTolerance || std::abs(p.g - colour.g) > kTolerance ||
          std::abs(p.b - colour.b) > kTolerance)
        return false;
    }
  return true;
}

std::string shaderPath(const char* name) { return resourcesPath() + "/" + name; }

class YUVFrameRendererTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The sink captures this, so TearDown has to remove it before the fixture is destroyed.
    setLogSink([this](const std::string& line) { m_logs.push_back(line); });
  }
  void TearDown() override { setLogSink(nullptr); }

  void setUpRenderer(const std::string& vertex = shaderPath("Shader.vsh"),
                     const std::string& fragment = shaderPath("Shader.fsh")) {
    // The default drawable of 320 x 240 differs from the frame sizes used in the tests, so drawing
    // has to scale.
    m_renderer.setUp(vertex, fragment);
    m_renderer.view().setDrawableSize(320, 240);
  }
  void write(const std::vector<unsigned char>& frame, int width, int height) {
    m_renderer.writeFrame(frame.data(), static_cast<int>(frame.size()), width, height);
  }
  ImagePtr draw() {
    ImagePtr image = m_renderer.view().display();
    // ASSERT cannot be used in a function that returns a value, so callers check the image again
    // before dereferencing it.
    EXPECT_TRUE(image);
    return image;
  }

  std::vector<std::string> m_logs;
  YUVFrameRenderer m_renderer;
};

TEST_F(YUVFrameRendererTest, DrawsFrameStretchedWithFirstRowOnTop) {
  setUpRenderer();
  // A shader that fails to load, compile or link leaves a log line, so an empty log shows that
  // set-up worked. front() is evaluated only when the check fails and there is a line to show.
  ASSERT_TRUE(m_logs.empty()) << m_logs.front();
  write(quadrantFrame(640, 480, {kWhite, kRed, kGreen, kBlue}), 640, 480);
  ImagePtr image = draw();
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width(), 320);
  EXPECT_EQ(image->height(), 240);
  expectColourBars(*image);

  // Without a new frame the held one is drawn again.
  m_renderer.view().setDrawableSize(200, 300);
  // The shape goes from 4:3 to 2:3, and the bars must still fill their quadrants: the picture is
  // stretched, not fitted with borders.
  image = draw();
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width(), 200);
  expectColourBars(*image);
}

TEST_F(YUVFrameRendererTest, BlackBeforeTheFirstFrame) {
  setUpRenderer();
  ImagePtr image = draw();
  ASSERT_TRUE(image);
  EXPECT_TRUE(allPixels(*image, kBlackRGB));
}

TEST_F(YUVFrameRendererTest, ResolutionChangeIsDrawnAtTheNewSize) {
  setUpRenderer();
  write(plainFrame(1280, 720, kRed), 1280, 720);
  ImagePtr image = draw();
  ASSERT_TRUE(image);
  EXPECT_TRUE(allPixels(*image, kRedRGB));

  // Half the earlier size in each direction. Red left over from the first frame would show up in
  // the white, green or blue quadrant.
  write(quadrantFrame(640, 360, {kWhite, kRed, kGreen, kBlue}), 640, 360);
  image = draw();
  ASSERT_TRUE(image);
  expectColourBars(*image);

  // Widths whose chroma rows are not a multiple of four bytes.
  write(quadrantFrame(202, 98, {kWhite, kRed, kGreen, kBlue}), 202, 98);
  // A chroma row here is 202 / 2 = 101 bytes. With OpenGL's default unpack alignment of 4, rows
  // would be read 104 bytes apart and the colours would drift sideways.
  image = draw();
  ASSERT_TRUE(image);
  expectColourBars(*image);
}

TEST_F(YUVFrameRendererTest, OnlyTheLaterOfTwoFramesIsDrawn) {
  setUpRenderer();
  write(plainFrame(64, 48, kRed), 64, 48);
  // No draw happens in between, and the sizes differ, so both the pixels and the dimensions of the
  // first frame must be replaced.
  write(plainFrame(32, 32, kBlue), 32, 32);
  ImagePtr image = draw();
  ASSERT_TRUE(image);
  EXPECT_TRUE(allPixels(*image, kBlueRGB));
}

TEST_F(YUVFrameRendererTest, FrameShorterThanItsPlanesIsDropped) {
  setUpRenderer();
  write(plainFrame(64, 48, kGreen), 64, 48);
  std::vector<unsigned char> shortFrame = plainFrame(64, 48, kRed);
  // 64 * 48 = 3072 bytes hold just the Y plane, while a complete frame needs 4608.
  shortFrame.resize(64 * 48);
  write(shortFrame, 64, 48);
  // Here the buffer is complete but the width is zero. Both red frames must leave the earlier
  // green one in place.
  write(plainFrame(64, 48, kRed), 0, 48);
  ImagePtr image = draw();
  ASSERT_TRUE(image);
  EXPECT_TRUE(allPixels(*image, kGreenRGB));
}

class ShaderFailureTest : public YUVFrameRendererTest {
 protected:
  std::string writeShader(const std::string& name, const std::string& text) {
    // The process id in the name keeps test processes running side by side from overwriting each
    // other's shaders.
    auto path = std::filesystem::temp_directory_path() /
                ("orvella-shader-" + std::to_string(getpid()) + "-" + name);
    // The temporary stream closes at the end of this statement, so the text is on file before the
    // renderer reads it.
    std::ofstream(path) << text;
    m_files.push_back(path);
    return path.string();
  }
  void TearDown() override {
    for (const auto& file : m_files) std::filesystem::remove(file);
    YUVFrameRendererTest::TearDown();
  }
  std::vector<std::filesystem::path> m_files;
};

TEST_F(ShaderFailureTest, EveryFailureIsLoggedAndTheViewStaysBlack) {
  // Valid as a shader by itself, so the failure must come at linking, where its vec3 varying does
  // not match the vertex shader's.
  const std::string vec3Varying =
      "precision mediump float; varying vec3 texCoord; void main() { gl_FragColor = "
      "vec4(texCoord, 1.0); }";
  struct Case {
    const char* name;
    std::string vertex, fragment;
    // The beginnings of the expected log lines, in order.
    std::vector<std::string> logs;
  } cases[] = {
      {"missing vertex file",
       shaderPath("Missing.vsh"),
       shaderPath("Shader.fsh"),
       {"Failed to load vertex shader", "Failed to compile vertex shader"}},
      {"missing fragment file",
       shaderPath("Shader.vsh"),
       shaderPath("Missing.fsh"),
       {"Failed to load vertex shader", "Failed to compile fragment shader"}},
      {"fragment does not compile",
       shaderPath("Shader.vsh"),
       writeShader("broken.fsh", "void main() { gl_FragColor = nonsense; }"),
       {"Failed to compile fragment shader"}},
      {"varyings do not match",
       shaderPath("Shader.vsh"),
       writeShader("mismatch.fsh", vec3Varying),
       {"Failed to link program: "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_logs.clear();
    // A fresh renderer for each case, so nothing set up by an earlier one can be drawn.
    YUVFrameRenderer renderer;
    renderer.setUp(c.vertex, c.fragment);
    // The counts must match exactly, which rules out extra messages and keeps the indexing below
    // in range.
    ASSERT_EQ(m_logs.size(), c.logs.size());
    // rfind from position 0 matches only at the start of the line, so driver-specific text after
    // the prefix does not matter.
    for (size_t i = 0; i < c.logs.size(); ++i) EXPECT_EQ(m_logs[i].rfind(c.logs[i], 0), 0u);

    // A white frame would be plainly visible if anything were drawn, so black shows that the
    // failed program is not used.
    std::vector<unsigned char> frame = plainFrame(64, 48, kWhite);
    renderer.writeFrame(frame.data(), static_cast<int>(frame.size()), 64, 48);
    renderer.view().setDrawableSize(64, 48);
    ImagePtr image = renderer.view().display();
    ASSERT_TRUE(image);
    EXPECT_TRUE(allPixels(*image, kBlackRGB));
  }
}

}  // namespace
}  // namespace orvella
