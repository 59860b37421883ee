#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/gl/GLView.h"

namespace orvella {

// Draws the newest planar YUV 4:2:0 frame into a GLView with OpenGL ES 2: the three planes go up as
// one-byte luminance textures on units 0 to 2 and the shader pair converts them while drawing one
// quad over the whole view (the picture is stretched, its first row at the top). Frames come in on
// producer threads; set-up, drawing and tear-down run on the main thread. Black until the first
// frame and whenever set-up failed.
class YUVFrameRenderer {
 public:
  YUVFrameRenderer() = default;
  ~YUVFrameRenderer();
  YUVFrameRenderer(const YUVFrameRenderer&) = delete;
  YUVFrameRenderer& operator=(const YUVFrameRenderer&) = delete;

  // Creates the context, gives it to the view, builds the program from the two shader files and the
  // three textures. Each failure is logged and stops set-up.
  void setUp(const std::string& vertexShaderFile, const std::string& fragmentShaderFile);
  GLView& view() { return m_view; }

  // Copies the frame (length bytes, at least the three planes) and its size; the caller keeps data.
  void writeFrame(const unsigned char* data, int length, int width, int height);
  // Uploads the held frame; false when there is none. Waits 10 ms first when nothing new came since
  // the last call, so an idle view does not spin.
  bool drawYUV();
  // Releases the program, the textures and the context.
  void tearDown();

  // Reads and compiles one shader file; false (shader deleted) on failure.
  static bool compileShader(unsigned* shader, unsigned type, const std::string& file);
  static bool linkProgram(unsigned program);

 private:
  void drawInRect();  // the view's draw callback

  GLView m_view;
  std::shared_ptr<GLContext> m_context;
  unsigned m_program = 0;
  unsigned m_textures[3] = {0, 0, 0};
  int m_positionAttribute = -1;
  int m_texCoordAttribute = -1;

  std::mutex m_YUVDataLock;  // guards the four fields below
  int m_nWidth = 0;
  int m_nHeight = 0;
  std::vector<unsigned char> m_pYUVData;  // empty until the first frame
  bool m_bNeedSleep = true;
};

}  // namespace orvella
