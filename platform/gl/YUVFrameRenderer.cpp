/*
 * Shows planar YUV frames by uploading each plane as a texture and letting a shader program
 * combine them. writeFrame() copies a frame in under m_YUVDataLock; the view's display() later
 * calls drawInRect(), which clears to black and has drawYUV() upload the newest frame under the
 * same lock. setUp() must succeed first: while m_program is 0, drawing stops after the clear.
 * tearDown() returns to that state.
 */
#include "platform/gl/YUVFrameRenderer.h"

#include <GLES2/gl2.h>

#include <chrono>
#include <thread>

#include "platform/foundation/Documents.h"
#include "platform/foundation/Log.h"

namespace orvella {
namespace {

// One quad over the whole view as a 5-vertex strip; texture row 0 (the frame's first row) on top.
constexpr GLfloat kPositions[] = {-1, 1, 0, -1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0};
// Pairs with kPositions vertex by vertex: the top left corner (-1, 1) takes (0, 0), the bottom
// left one (0, 1). In the strip, vertices 0-1-2 and 2-3-4 cover the two halves of the quad, and
// 1-2-3 overlaps them.
constexpr GLfloat kTexCoords[] = {0, 0, 0, 1, 1, 1, 1, 0, 0, 0};

// Bytes the three planes occupy where drawing reads them: U at W*H, V at W*H*5/4, each (W/2)*(H/2).
int64_t planesEnd(int width, int height) {
  // For 640x480 luma is 307200, V starts at 384000 and adds 320 * 240 = 76800, so the end is
  // 460800. The 64-bit product keeps large sizes from overflowing int.
  const int64_t luma = int64_t{width} * height;
  return luma * 5 / 4 + int64_t{width / 2} * (height / 2);
}

// GL_LUMINANCE stores one byte per texel. The storage is defined anew at each upload, so the frame
// size may change between frames, and GL has copied data when the call returns.
void uploadPlane(GLenum unit, GLuint texture, int width, int height, const unsigned char* data) {
  glActiveTexture(unit);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE, width, height, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE,
               data);
}

}  // namespace

YUVFrameRenderer::~YUVFrameRenderer() { tearDown(); }

void YUVFrameRenderer::setUp(const std::string& vertexShaderFile,
                             const std::string& fragmentShaderFile) {
  m_context = GLContext::create();
  if (!m_context) log("Failed to create ES context");
  m_view.setContext(m_context);
  // Set even without a context; display() then returns nullptr before it would call this.
  m_view.on_draw = [this] { drawInRect(); };
  if (!m_context || !m_context->makeCurrent()) return;

  GLuint vertexShader = 0, fragmentShader = 0;
  if (!compileShader(&vertexShader, GL_VERTEX_SHADER, vertexShaderFile)) {
    log("Failed to compile vertex shader");
    return;
  }
  if (!compileShader(&fragmentShader, GL_FRAGMENT_SHADER, fragmentShaderFile)) {
    log("Failed to compile fragment shader");
    // Nothing else refers to the first shader yet, so it would leak when the second fails.
    glDeleteShader(vertexShader);
    return;
  }
  GLuint program = glCreateProgram();
  glAttachShader(program, vertexShader);
  glAttachShader(program, fragmentShader);
  // The program keeps what it needs once linked; flagged shaders go with it.
  glDeleteShader(vertexShader);
  glDeleteShader(fragmentShader);
  if (!linkProgram(program)) {
    log("Failed to link program: %d", program);
    glDeleteProgram(program);
    return;
  }
  // Assigned only after a successful link, so a nonzero m_program means that it can be drawn with.
  m_program = program;
  // The shader source must use these exact attribute names, as it must the three sampler names
  // below.
  m_positionAttribute = glGetAttribLocation(program, "vPosition");
  m_texCoordAttribute = glGetAttribLocation(program, "myTexCoord");

  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glUseProgram(program);
  // Chroma rows are W/2 bytes, rarely a multiple of the default 4-byte row alignment.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glGenTextures(3, m_textures);
  for (int unit = 0; unit < 3; ++unit) {
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, m_textures[unit]);
    // The default minifying filter expects mipmaps, which are never uploaded. ES 2 also needs edge
    // clamping for sizes that aren't powers of two, such as 640x360; otherwise the texture samples
    // as black.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  }
  // glUniform1i writes to the program in use, so this follows glUseProgram. The numbers match the
  // units drawYUV() uploads to: Y 0, U 1, V 2.
  glUniform1i(glGetUniformLocation(program, "Utex"), 1);
  glUniform1i(glGetUniformLocation(program, "Vtex"), 2);
  glUniform1i(glGetUniformLocation(program, "Ytex"), 0);
}

bool YUVFrameRenderer::compileShader(unsigned* shader, unsigned type, const std::string& file) {
  std::string source;
  if (!readFile(file, source)) {
    log("Failed to load vertex shader");
    return false;
  }
  *shader = glCreateShader(type);
  const GLchar* text = source.c_str();
  // A null length array makes GL read up to the terminating zero that c_str() supplies.
  glShaderSource(*shader, 1, &text, nullptr);
  glCompileShader(*shader);
  GLint status = GL_FALSE;
  glGetShaderiv(*shader, GL_COMPILE_STATUS, &status);
  if (status == GL_FALSE) {
    glDeleteShader(*shader);
    *shader = 0;
    return false;
  }
  return true;
}

// A failed program stays with the caller, which deletes it.
bool YUVFrameRenderer::linkProgram(unsigned program) {
  glLinkProgram(program);
  GLint status = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &status);
  return status != GL_FALSE;
}

void YUVFrameRenderer::writeFrame(const unsigned char* data, int length, int width, int height) {
  // Drawing reads all three planes, so a frame shorter than they are would be read past its end.
  if (!data || width <= 0 || height <= 0 || length < planesEnd(width, height)) {
    log("YUV frame dropped: %d bytes for %dx%d", length, width, height);
    return;
  }
  std::lock_guard<std::mutex> lock(m_YUVDataLock);
  // The copy lets the caller reuse its buffer. Pixels and size change under one lock, so a draw
  // can't pair a frame with another frame's size.
  m_pYUVData.assign(data, data + length);
  m_nWidth = width;
  m_nHeight = height;
  m_bNeedSleep = false;
}

bool YUVFrameRenderer::drawYUV() {
  std::lock_guard<std::mutex> lock(m_YUVDataLock);
  // writeFrame() clears the flag and each draw sets it, so the 10 ms pause comes only when no
  // frame has arrived since the last draw. The old frame is then drawn again.
  if (m_bNeedSleep) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  m_bNeedSleep = true;
  // Without a program nothing can be drawn, so nothing is uploaded either.
  if (m_pYUVData.empty() || !m_program) return false;
  const int width = m_nWidth, height = m_nHeight;
  const unsigned char* frame = m_pYUVData.data();
  const size_t luma = static_cast<size_t>(width) * height;
  // Still under the lock, because frame points into m_pYUVData, which writeFrame() may reallocate.
  // For 640x480 U starts at byte 307200 and V at 384000.
  uploadPlane(GL_TEXTURE0, m_textures[0], width, height, frame);
  uploadPlane(GL_TEXTURE1, m_textures[1], width / 2, height / 2, frame + luma);
  uploadPlane(GL_TEXTURE2, m_textures[2], width / 2, height / 2, frame + luma * 5 / 4);
  return true;
}

void YUVFrameRenderer::drawInRect() {
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (!drawYUV()) return;
  glUseProgram(m_program);
  // Strides are in bytes: 12 for three floats, 8 for two. No vertex buffer is bound in this code,
  // so GL reads the arrays from memory during glDrawArrays.
  glVertexAttribPointer(m_positionAttribute, 3, GL_FLOAT, GL_FALSE, 12, kPositions);
  glVertexAttribPointer(m_texCoordAttribute, 2, GL_FLOAT, GL_FALSE, 8, kTexCoords);
  glEnableVertexAttribArray(m_positionAttribute);
  glEnableVertexAttribArray(m_texCoordAttribute);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 5);
}

void YUVFrameRenderer::tearDown() {
  // The names can be deleted only while their context is current. A second call finds m_context
  // empty and skips this.
  if (m_context && m_context->makeCurrent()) {
    if (m_program) glDeleteProgram(m_program);
    if (m_textures[0]) glDeleteTextures(3, m_textures);
    GLContext::clearCurrent();
  }
  m_program = 0;
  m_textures[0] = m_textures[1] = m_textures[2] = 0;
  // Drops only this object's share; the view holds its own from setContext().
  m_context.reset();
}

}  // namespace orvella
