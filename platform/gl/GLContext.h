#pragma once

#include <memory>

namespace orvella {

// An OpenGL ES 2 rendering context. Every drawing goes into framebuffer objects whose pixels are
// read back for the renderer, so no window surface is ever needed: the context lives on Mesa's
// surfaceless EGL platform and works the same with or without a display.
class GLContext {
 public:
  // nullptr when no ES 2 context can be made.
  static std::unique_ptr<GLContext> create();
  ~GLContext();
  GLContext(const GLContext&) = delete;
  GLContext& operator=(const GLContext&) = delete;

  // Binds the context to the calling thread.
  bool makeCurrent();
  bool isCurrent() const;
  // Leaves the calling thread without a current context.
  static void clearCurrent();

 private:
  GLContext(void* context, void* surface) : m_context(context), m_surface(surface) {}

  void* m_context;  // EGLContext
  void* m_surface;  // EGLSurface: a 1x1 pbuffer, only there to make the context current
};

}  // namespace orvella
