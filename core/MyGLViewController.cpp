/*
 * Joins a YUV renderer to a view. viewDidLoad loads the shaders and gives the view a content
 * provider that draws through display(), while WriteYUVFrame only passes frames on to the
 * renderer. The provider holds a bare pointer to this controller, so it has to be gone before the
 * renderer or the controller is.
 */
#include "core/MyGLViewController.h"

#include <cmath>

#include "platform/foundation/Resources.h"
#include "platform/ui/Application.h"

MyGLViewController::~MyGLViewController() {
  // The view may outlive this controller inside a screen's tree.
  if (isViewLoaded()) view()->setContentProvider({});
  tearDownGL();
}

void MyGLViewController::viewDidLoad() {
  orvella::ViewController::viewDidLoad();
  // Taps reach the screen below the video.
  view()->setUserInteractionEnabled(false);
  const std::string resources = orvella::resourcesPath();
  m_renderer.setUp(resources + "/Shader.vsh", resources + "/Shader.fsh");
  view()->setBackgroundColor(orvella::Color::grey());
  view()->setContentProvider([this] { return display(); });
}

void MyGLViewController::viewDidUnload() {
  orvella::ViewController::viewDidUnload();
  // The provider goes first; otherwise a draw could reach a renderer that is already torn down.
  if (isViewLoaded()) view()->setContentProvider({});
  tearDownGL();
}

unsigned MyGLViewController::supportedOrientations() const {
  if (orvella::Application::shared().deviceKind() == orvella::DeviceKind::Tablet)
    return orvella::kAllOrientations;
  return orvella::kAllButUpsideDown;
}

void MyGLViewController::WriteYUVFrame(const unsigned char* data, int len, int width, int height) {
  m_renderer.writeFrame(data, len, width, height);
}

orvella::ImagePtr MyGLViewController::display() {
  const orvella::Size size = view()->frame().size;
  // Set anew at each draw, so the drawable follows a resized view; a width of 320.5 rounds to 321.
  m_renderer.view().setDrawableSize(static_cast<int>(std::lround(size.width)),
                                    static_cast<int>(std::lround(size.height)));
  return m_renderer.view().display();
}

void MyGLViewController::tearDownGL() { m_renderer.tearDown(); }
