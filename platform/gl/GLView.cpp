/*
 * Draws frames into an offscreen framebuffer and copies the pixels out as images. display() makes
 * the context current, lets prepareFramebuffer() create or resize the buffer, runs on_draw and
 * reads the result back. setDrawableSize() only records the wanted size; the storage follows at
 * the next display().
 */
#include "platform/gl/GLView.h"

#include <GLES2/gl2.h>

#include <cstring>
#include <utility>
#include <vector>

namespace orvella {

GLView::~GLView() { deleteFramebuffer(); }

void GLView::setContext(std::shared_ptr<GLContext> context) {
  // The buffer names belong to the old context, so they are deleted before it is replaced.
  deleteFramebuffer();
  m_context = std::move(context);
}

void GLView::setDrawableSize(int width, int height) {
  m_width = width > 0 ? width : 0;
  m_height = height > 0 ? height : 0;
}

void GLView::deleteFramebuffer() {
  if (!m_framebuffer || !m_context || !m_context->makeCurrent()) return;
  glDeleteFramebuffers(1, &m_framebuffer);
  glDeleteRenderbuffers(1, &m_colorBuffer);
  m_framebuffer = m_colorBuffer = 0;
  // Zero sizes make the next prepareFramebuffer() allocate storage again.
  m_bufferWidth = m_bufferHeight = 0;
}

bool GLView::prepareFramebuffer() {
  if (!m_framebuffer) {
    glGenFramebuffers(1, &m_framebuffer);
    glGenRenderbuffers(1, &m_colorBuffer);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
  // A new buffer has size 0x0 and display() turns away empty sizes, so the first pass always
  // allocates; later ones do so only after a size change.
  if (m_bufferWidth != m_width || m_bufferHeight != m_height) {
    glBindRenderbuffer(GL_RENDERBUFFER, m_colorBuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGB565, m_width, m_height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_colorBuffer);
    m_bufferWidth = m_width;
    m_bufferHeight = m_height;
  }
  return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

ImagePtr GLView::display() {
  if (!m_context || m_width == 0 || m_height == 0 || !m_context->makeCurrent()) return nullptr;
  if (!prepareFramebuffer()) return nullptr;
  glViewport(0, 0, m_width, m_height);
  // on_draw must leave this framebuffer bound, because glReadPixels reads from the bound one.
  if (on_draw) on_draw();

  // Four bytes per pixel, since the readback is RGBA although the buffer is RGB565.
  const size_t rowBytes = static_cast<size_t>(m_width) * 4;
  std::vector<uint8_t> bottomUp(rowBytes * m_height);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, m_width, m_height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
  // GL counts rows from the bottom; images count them from the top.
  std::vector<uint8_t> rgba(bottomUp.size());
  // With a height of 3, image row 0 comes from GL row 2 and row 2 from row 0.
  for (int row = 0; row < m_height; ++row)
    std::memcpy(&rgba[row * rowBytes], &bottomUp[(m_height - 1 - row) * rowBytes], rowBytes);
  return std::make_shared<Image>(m_width, m_height, std::move(rgba));
}

}  // namespace orvella
