#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// Kept apart from the tests: Xlib's macros clash with the toolkit's names.
namespace orvella {

// An Xvfb server of our own, on a display number it picks itself; stopped by its pid.
class PrivateDisplay {
 public:
  PrivateDisplay() = default;
  ~PrivateDisplay();
  PrivateDisplay(const PrivateDisplay&) = delete;
  PrivateDisplay& operator=(const PrivateDisplay&) = delete;
  // Once up, the process's windows go to it (DISPLAY, SDL's X11 driver); false with a reason when
  // Xvfb is missing or does not come up.
  bool start(std::string& error);
  const std::string& name() const { return m_display; }

 private:
  static constexpr int kAttempts = 5;
  // One server; false when it did not come up (its pid is kept for stop()).
  bool launch(const std::string& program);
  void stop();
  pid_t m_pid = -1;
  std::string m_display;
};

// Reads pixels of a top-level window back from the X server.
class Screenshots {
 public:
  explicit Screenshots(const std::string& display);
  ~Screenshots();
  Screenshots(const Screenshots&) = delete;
  Screenshots& operator=(const Screenshots&) = delete;
  bool ok() const { return m_display != nullptr; }
  // The 0xRRGGBB colour at (x, y) of the viewable window sized width x height; false when none.
  bool pixelAt(int width, int height, int x, int y, unsigned long& rgb);
  // The whole viewable window sized width x height, row by row as 0xRRGGBB; false when none.
  bool capture(int width, int height, std::vector<unsigned long>& rgb);

 private:
  // The viewable top-level window of that size, or 0.
  unsigned long findWindow(int width, int height);
  void* m_display;
};

}  // namespace orvella
