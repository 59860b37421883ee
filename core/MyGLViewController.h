#pragma once

#include "platform/foundation/Image.h"
#include "platform/gl/YUVFrameRenderer.h"
#include "platform/ui/ViewController.h"

// The video surface of the live view and the playback screens: draws the newest YUV frame,
// stretched over its view, with the shader pair "Shader.vsh" / "Shader.fsh". Decoding threads hand
// frames in with WriteYUVFrame; drawing happens on the main thread.
class MyGLViewController : public orvella::ViewController {
 public:
  MyGLViewController() = default;
  ~MyGLViewController() override;

  void viewDidLoad() override;
  void viewDidUnload() override;
  unsigned supportedOrientations() const override;

  // Copies the frame under the frame lock; the caller keeps its buffer.
  void WriteYUVFrame(const unsigned char* data, int len, int width, int height);
  // One draw at the view's size; the pixels are what the window composites for this view.
  orvella::ImagePtr display();
  void tearDownGL();

 private:
  orvella::YUVFrameRenderer m_renderer;
};
