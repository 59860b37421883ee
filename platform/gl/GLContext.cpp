/*
 * Creates OpenGL ES 2 contexts that need no window, all on one EGL display. sharedDisplay() opens
 * that display on first use, and every other call goes through it. create() pairs a context with a
 * tiny pbuffer surface but doesn't bind it, so the caller must run makeCurrent() before any GL
 * call. The destructor releases both and leaves the display open.
 */
#include "platform/gl/GLContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstring>
#include <mutex>

#include "platform/foundation/Log.h"

namespace orvella {
namespace {

bool hasExtension(const char* list, const char* name) {
  if (!list) return false;
  const size_t length = std::strlen(name);
  for (const char* p = std::strstr(list, name); p; p = std::strstr(p + length, name)) {
    // strstr also finds a name inside a longer one, so both neighbours must be a space or an end
    // of the list. "EGL_KHR_image" is thus not found in "EGL_KHR_image_base".
    const bool starts = p == list || p[-1] == ' ';
    const bool ends = p[length] == '\0' || p[length] == ' ';
    if (starts && ends) return true;
  }
  return false;
}

// One display for the whole process, never terminated: terminating it would pull the ground from
// under every other view's context.
EGLDisplay sharedDisplay() {
  static EGLDisplay display = EGL_NO_DISPLAY;
  static std::once_flag once;
  // Runs once even if it fails: later calls then get EGL_NO_DISPLAY without another attempt.
  std::call_once(once, [] {
    EGLDisplay candidate = EGL_NO_DISPLAY;
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    // eglGetProcAddress may return a pointer for a function that isn't supported, so the extension
    // list is asked too. That list can be null, which hasExtension() takes as absent.
    if (getPlatformDisplay && hasExtension(clientExtensions, "EGL_MESA_platform_surfaceless"))
      candidate = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (candidate == EGL_NO_DISPLAY) candidate = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    EGLint major = 0, minor = 0;
    if (candidate != EGL_NO_DISPLAY && eglInitialize(candidate, &major, &minor))
      display = candidate;
    else
      log("EGL display unavailable: 0x%x", static_cast<unsigned>(eglGetError()));
  });
  return display;
}

}  // namespace

std::unique_ptr<GLContext> GLContext::create() {
  EGLDisplay display = sharedDisplay();
  // The bound API is a setting of the calling thread, and eglCreateContext follows it.
  if (display == EGL_NO_DISPLAY || !eglBindAPI(EGL_OPENGL_ES_API)) return nullptr;
  const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT, EGL_SURFACE_TYPE,
                                     EGL_PBUFFER_BIT, EGL_NONE};
  EGLConfig config = nullptr;
  EGLint count = 0;
  if (!eglChooseConfig(display, configAttributes, &config, 1, &count) || count < 1) return nullptr;
  const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
  // EGL_NO_CONTEXT as the share argument means that textures and programs belong to this context
  // alone.
  EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
  if (context == EGL_NO_CONTEXT) return nullptr;
  const EGLint surfaceAttributes[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
  EGLSurface surface = eglCreatePbufferSurface(display, config, surfaceAttributes);
  if (surface == EGL_NO_SURFACE) {
    // No GLContext owns the new context yet, so it has to be released by hand.
    eglDestroyContext(display, context);
    return nullptr;
  }
  return std::unique_ptr<GLContext>(new GLContext(context, surface));
}

GLContext::~GLContext() {
  EGLDisplay display = sharedDisplay();
  // EGL puts off destroying a context while it is current, so it is released from this thread
  // first.
  if (isCurrent()) clearCurrent();
  eglDestroySurface(display, m_surface);
  eglDestroyContext(display, m_context);
}

bool GLContext::makeCurrent() {
  // Fails while the context is current on another thread.
  return eglMakeCurrent(sharedDisplay(), m_surface, m_surface, m_context) == EGL_TRUE;
}

bool GLContext::isCurrent() const { return eglGetCurrentContext() == m_context; }

// Releases whichever context the thread has, not one particular GLContext.
void GLContext::clearCurrent() {
  EGLDisplay display = sharedDisplay();
  if (display != EGL_NO_DISPLAY)
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

}  // namespace orvella
