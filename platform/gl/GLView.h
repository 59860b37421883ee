#pragma once

#include <functional>
#include <memory>

#include "platform/foundation/Image.h"
#include "platform/gl/GLContext.h"

namespace orvella {

// An offscreen drawable for one GL context: an RGB565 colour buffer without depth, the format the
// video surface asks for. Each display() draws one frame into it and reads the pixels back as an
// image that the renderer composites into the window. All calls belong to one thread (the main
// one).
class GLView {
 public:
  GLView() = default;
  ~GLView();
  GLView(const GLView&) = delete;
  GLView& operator=(const GLView&) = delete;

  void setContext(std::shared_ptr<GLContext> context);
  const std::shared_ptr<GLContext>& context() const { return m_context; }

  // The drawable's size in pixels; the owner keeps it equal to the view's frame.
  void setDrawableSize(int width, int height);
  int drawableWidth() const { return m_width; }
  int drawableHeight() const { return m_height; }

  // Runs with the context current, the drawable bound and the viewport covering it.
  std::function<void()> on_draw;

  // Draws one frame and returns its pixels, top row first; nullptr without a context, a size or a
  // complete framebuffer.
  ImagePtr display();

 private:
  bool prepareFramebuffer();
  void deleteFramebuffer();

  std::shared_ptr<GLContext> m_context;
  int m_width = 0;
  int m_height = 0;
  unsigned m_framebuffer = 0;
  unsigned m_colorBuffer = 0;
  int m_bufferWidth = 0;
  int m_bufferHeight = 0;
};

}  // namespace orvella
