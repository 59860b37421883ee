#pragma once

#include <memory>
#include <string>

#include "platform/foundation/Image.h"
#include "platform/ui/Window.h"

namespace orvella {

struct ShellOptions {
  // Non-empty: no window; the screen is written to this PNG file (replaced whole each time) every
  // interval seconds instead.
  std::string headlessPNG;
  double interval = 1.0;
  // Frames drawn per second in a window.
  int framesPerSecond = 30;
  // Stop after this many seconds; 0 runs until the window closes or quit() is called.
  double duration = 0;
  std::string title = "Orvella";
};

// The desktop face of the application's window. The SDL window has the screen's size in points
// (320 x 480 on a phone, 768 x 1024 on a tablet), turned to landscape while the front screen is
// (the window's screen turns), as is the headless PNG; mouse points map back onto the window. The
// mouse becomes one finger; the wheel scrolls the list under the pointer; Ctrl-drag, Ctrl-wheel
// and the wheel over a picture that zooms become a two-finger pinch. Typed text, Backspace,
// Delete, Return, the arrow keys, Home, End and Ctrl+V (the clipboard's text) go to the first
// responder, and clicks on the drawn keyboard press its keys. Minimising the window sends the
// application to the background and restoring it brings it back. URLs the application opens go to
// the desktop's handlers (xdg-email, xdg-open) while the window is open; headless they are only
// logged. All calls belong to the main thread.
class Shell {
 public:
  explicit Shell(ShellOptions options);
  ~Shell();
  Shell(const Shell&) = delete;
  Shell& operator=(const Shell&) = delete;

  // Opens the window (nothing to open when headless); false, logged, when SDL cannot or finds no
  // display to show it on (openError() says why).
  bool open(Window& window);
  const std::string& openError() const { return m_openError; }
  // One turn: the window's events, the main loop's due work for up to one frame, a draw. False
  // once quitting.
  bool step();
  // open() and step() until quitting or the duration ends; 0, or 1 when the window did not open.
  int run(Window& window);
  // The last screen drawn.
  ImagePtr lastFrame() const { return m_lastFrame; }
  // Ends run() at its next turn; safe from a signal handler.
  static void quit();

  // The convenience for a run that needs no more than its status.
  static int run(Window& window, const ShellOptions& options);

 private:
  struct Impl;
  void draw();
  void handleEvents();
  void wheel(Point at, int notches, bool ctrl);
  Point toWindow(Point onScreen) const;
  bool failToOpen(const std::string& reason);
  bool openOnDesktop(const std::string& url);
  void reapOpeners();
  void fitWindow(int width, int height);
  ShellOptions m_options;
  Window* m_window = nullptr;
  std::unique_ptr<Impl> m_impl;
  ImagePtr m_lastFrame;
  double m_lastHeadlessWrite = -1;
  double m_started = 0;
  std::string m_openError;
};

}  // namespace orvella
