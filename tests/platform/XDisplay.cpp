/*
 * Runs a throwaway X server for tests and reads window pixels back from it. start() looks up Xvfb
 * on PATH, launch() forks it and learns its display number through a pipe, and stop() ends and
 * reaps the process, also between failed attempts. After a successful start() the environment
 * names the new display, so it must run before the toolkit opens its windows. Screenshots is a
 * separate X client that finds a window by its size and copies pixels from it.
 */
#include "tests/platform/XDisplay.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace orvella {

namespace {

std::string findProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string folders = path ? path : "/usr/bin:/bin";
  for (size_t start = 0; start <= folders.size();) {
    size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    std::string candidate = folders.substr(start, end - start) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return {};
}

}  // namespace

bool PrivateDisplay::start(std::string& error) {
  const std::string program = findProgram("Xvfb");
  if (program.empty()) {
    error = "Xvfb is not installed";
    return false;
  }
  // Servers started side by side by parallel tests can pick the same free display number; the
  // one that loses it ends at once, so it starts again on the next.
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    if (launch(program)) {
      setenv("DISPLAY", m_display.c_str(), 1);
      setenv("SDL_VIDEODRIVER", "x11", 1);
      return true;
    }
    stop();
  }
  error = "Xvfb did not start";
  return false;
}

bool PrivateDisplay::launch(const std::string& program) {
  int fds[2];
  if (pipe(fds) != 0) return false;
  m_pid = fork();
  if (m_pid == 0) {
    // The write end stays open across execl, since the server is given its number as -displayfd.
    // The parent closes its own copy below; otherwise read() would see no end of file when the
    // child dies early.
    close(fds[0]);
    int devnull = open("/dev/null", O_RDWR);
    dup2(devnull, 1);
    dup2(devnull, 2);
    std::string fd = std::to_string(fds[1]);
    execl(program.c_str(), "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x1100x24",
          "-nolisten", "tcp", "-ac", static_cast<char*>(nullptr));
    // Reached when execl fails. _exit skips the parent's exit handlers and copied stdio buffers;
    // the closed pipe then tells the parent that launching failed.
    _exit(127);
  }
  close(fds[1]);
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  // Xvfb writes the display number and a newline once it accepts clients.
  for (int i = 0; i < 100 && number.find('\n') == std::string::npos; ++i) {
    // 100 rounds of 100 ms give the server about ten seconds. A dead child wakes poll at once and
    // read returns 0, which ends the wait early.
    if (poll(&p, 1, 100) <= 0) continue;
    char buffer[16];
    ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n <= 0) break;
    number.append(buffer, static_cast<size_t>(n));
  }
  close(fds[0]);
  if (m_pid < 0 || number.find('\n') == std::string::npos) return false;
  m_display = ":" + number.substr(0, number.find('\n'));
  return true;
}

void PrivateDisplay::stop() {
  // The guard matters because kill() with 0 or -1 addresses a whole group of processes. Clearing
  // m_pid first makes a second stop() do nothing.
  if (m_pid <= 0) return;
  const pid_t pid = m_pid;
  m_pid = -1;
  kill(pid, SIGTERM);
  // Up to 50 waits of 100 ms, about five seconds, before SIGKILL. waitpid also reaps the child, so
  // no zombie stays behind.
  for (int i = 0; i < 50; ++i) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

PrivateDisplay::~PrivateDisplay() { stop(); }

Screenshots::Screenshots(const std::string& display) : m_display(XOpenDisplay(display.c_str())) {}

Screenshots::~Screenshots() {
  if (m_display) XCloseDisplay(static_cast<Display*>(m_display));
}

// Needs an open display, so check ok() first. When several windows share the size, the first match
// in XQueryTree's order is taken.
unsigned long Screenshots::findWindow(int width, int height) {
  auto* display = static_cast<Display*>(m_display);
  ::Window root = DefaultRootWindow(display), parent = 0, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(display, root, &root, &parent, &children, &count)) return 0;
  ::Window found = 0;
  for (unsigned i = 0; i < count && !found; ++i) {
    XWindowAttributes a;
    if (XGetWindowAttributes(display, children[i], &a) && a.map_state == IsViewable &&
        a.width == width && a.height == height)
      found = children[i];
  }
  if (children) XFree(children);
  return found;
}

bool Screenshots::pixelAt(int width, int height, int x, int y, unsigned long& rgb) {
  const ::Window window = findWindow(width, height);
  if (!window) return false;
  XImage* image =
      XGetImage(static_cast<Display*>(m_display), window, x, y, 1, 1, AllPlanes, ZPixmap);
  if (!image) return false;
  rgb = XGetPixel(image, 0, 0) & 0xffffff;
  XDestroyImage(image);
  return true;
}

bool Screenshots::capture(int width, int height, std::vector<unsigned long>& rgb) {
  const ::Window window = findWindow(width, height);
  if (!window) return false;
  XImage* image =
      XGetImage(static_cast<Display*>(m_display), window, 0, 0, static_cast<unsigned>(width),
                static_cast<unsigned>(height), AllPlanes, ZPixmap);
  if (!image) return false;
  // Pixel (5, 2) of a 320 wide window lands at 2 * 320 + 5 = 645. On failure rgb is left as it
  // was.
  rgb.resize(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      rgb[static_cast<size_t>(y) * width + x] = XGetPixel(image, x, y) & 0xffffff;
  XDestroyImage(image);
  return true;
}

}  // namespace orvella
