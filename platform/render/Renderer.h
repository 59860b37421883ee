#pragma once

#include <string>

#include "platform/foundation/Image.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace orvella {

// Draws the view tree into pixels, one point to one pixel: backgrounds, borders and corners, alpha,
// transforms (quarter-turns and zoom), pictures, text, the controls by kind and state, bars, table
// cells and separators, alerts and what a view's content provider hands over (a GL frame).
class Renderer {
 public:
  // The whole screen: the window's views, the status-bar strip when it shows, and the keyboard
  // while it is up.
  static ImagePtr renderWindow(Window& window);
  // The screen as the user holds it: the window turned back by its screen turns, so that a screen
  // the app turns to landscape stands upright (480 x 320 on a phone).
  static ImagePtr renderScreen(Window& window, int turns);
  // view and what it holds at its own size, its frame's origin at the top left.
  static ImagePtr renderView(View& view);
  // false when the file cannot be written.
  static bool writePNG(const Image& image, const std::string& path);
};

}  // namespace orvella
