/*
 * Shows a Window on the desktop through SDL, or writes it to a PNG at intervals when headless. A
 * run opens once and then steps until quit: each windowed step takes in SDL events, reaps ended
 * URL handlers, lets the main loop work, and draws. Mouse input becomes touches, pinches or key
 * presses, and one drag state ties a press to the motion and release that follow. Drawing renders
 * the screen in memory and copies it out through a texture; the turns it used are kept, because
 * the next mouse positions are mapped back with them.
 */
#include "platform/shell/Shell.h"

#include <sys/wait.h>

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <optional>
#include <thread>

#include "platform/foundation/Documents.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/Process.h"
#include "platform/render/KeyboardLayout.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Application.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/ScrollView.h"

namespace orvella {

namespace {

// One flag for the whole process, atomic so that another thread may raise it. open() clears it, so
// a quit() made before opening is lost.
std::atomic<bool> g_quit{false};

// Half the distance between the two fingers of a pinch as it starts.
constexpr double kPinchHalfSpan = 40;
// How much one wheel notch spreads or closes a pinch.
constexpr double kWheelStep = 1.15;
// How far one wheel notch scrolls a list: about a row.
constexpr double kWheelLine = 40;

// The steady clock keeps intervals and the run's duration right when the wall clock is changed.
double seconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// The driver SDL fell back to when it draws nowhere a person sees ("offscreen", "dummy") and was
// not asked for by SDL_VIDEODRIVER; empty for a real display.
std::string unseenVideoDriver() {
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  if (!driver || (asked && SDL_strcasecmp(asked, driver) == 0)) return {};
  // A driver asked for by name passes: with SDL_VIDEODRIVER=dummy and dummy in use, the line above
  // has already returned empty and open() goes on.
  return SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0 ? driver : "";
}

// Ctrl+V: the clipboard's text into the field being edited.
void pasteClipboard() {
  if (!SDL_HasClipboardText()) return;
  char* text = SDL_GetClipboardText();
  if (text) Keyboard::shared().paste(text);
  // SDL hands over a copy of the text, which the caller must release with SDL_free.
  SDL_free(text);
}

std::optional<CaretMove> caretMove(SDL_Keycode key) {
  switch (key) {
    case SDLK_LEFT:
      return CaretMove::Left;
    case SDLK_RIGHT:
      return CaretMove::Right;
    case SDLK_HOME:
      return CaretMove::Start;
    case SDLK_END:
      return CaretMove::End;
    default:
      return std::nullopt;
  }
}

// Both fingers lie level with the centre: around x = 100 with a half span of 40 they are at 60 and
// 140.
std::vector<Point> pinchFingers(Point centre, double halfSpan) {
  return {{centre.x - halfSpan, centre.y}, {centre.x + halfSpan, centre.y}};
}

}  // namespace

// Owns the SDL handles. Those still null belong to a headless run or an open() that stopped
// partway, and the destructor passes over them.
struct Shell::Impl {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  int textureWidth = 0, textureHeight = 0;
  bool sdl = false;
  // Chosen at the press and kept until the left button is released; it decides how motion and
  // release are read.
  enum class Drag { None, Finger, Pinch, Key } drag = Drag::None;
  Point pressedAt;
  // The quarter-turns the screen was last shown with, and the size it was shown at.
  int turns = 0;
  int shownWidth = 0, shownHeight = 0;
  // The desktop handlers started for URLs, reaped as they end.
  std::vector<pid_t> openers;

  // Taken down in reverse order of making, since the texture belongs to the renderer and the
  // renderer to the window.
  ~Impl() {
    if (texture) SDL_DestroyTexture(texture);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    if (sdl) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
};

Shell::Shell(ShellOptions options)
    : m_options(std::move(options)), m_impl(std::make_unique<Impl>()) {}

Shell::~Shell() {
  // The opener set by open() captures this, so it must not outlive the shell.
  if (m_impl->sdl) Application::shared().setURLOpener(nullptr);
  reapOpeners();
}

// Mail goes to the desktop's mail handler, anything else to its URL handler.
bool Shell::openOnDesktop(const std::string& url) {
  // A search from position 0 backwards can match only at the start, so "mailto:" further along a
  // URL doesn't count.
  const char* handler = url.rfind("mailto:", 0) == 0 ? "xdg-email" : "xdg-open";
  const pid_t pid = startProgram({handler, url});
  if (pid < 0) {
    log("shell: cannot start %s", handler);
    return false;
  }
  m_impl->openers.push_back(pid);
  return true;
}

void Shell::reapOpeners() {
  auto& openers = m_impl->openers;
  // WNOHANG keeps this from blocking. waitpid gives 0 for a child still running, which stays
  // listed; an ended child gives its pid, and an error gives -1, and both are dropped.
  openers.erase(std::remove_if(openers.begin(), openers.end(),
                               [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; }),
                openers.end());
}

void Shell::quit() { g_quit = true; }

// Keeps only a pointer to window, which must stay alive while the shell steps. A headless run
// returns before SDL is touched.
bool Shell::open(Window& window) {
  m_window = &window;
  g_quit = false;
  m_started = seconds();
  if (!m_options.headlessPNG.empty()) return true;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    return failToOpen(std::string("no video: ") + SDL_GetError());
  // Noted at once, so the destructor shuts video down even if a later step here fails.
  m_impl->sdl = true;
  if (const std::string unseen = unseenVideoDriver(); !unseen.empty())
    return failToOpen("no display: SDL could use only its " + unseen +
                      " driver, which shows nothing");
  const int width = static_cast<int>(std::lround(window.frame().width()));
  const int height = static_cast<int>(std::lround(window.frame().height()));
  m_impl->window = SDL_CreateWindow(m_options.title.c_str(), SDL_WINDOWPOS_UNDEFINED,
                                    SDL_WINDOWPOS_UNDEFINED, width, height, SDL_WINDOW_RESIZABLE);
  // The screen is drawn in memory and only copied out, so the window needs no GL of its own: a
  // GL context of SDL's (a GL renderer, or one behind the software renderer's window surface)
  // would stand in the way of the video views' own contexts on this thread.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // Skipped without a window, so the null renderer below reports either failure and SDL_GetError()
  // still names the first.
  if (m_impl->window)
    m_impl->renderer = SDL_CreateRenderer(m_impl->window, -1, SDL_RENDERER_SOFTWARE);
  if (!m_impl->renderer) return failToOpen(std::string("no window: ") + SDL_GetError());
  // Mouse positions arrive in points however the window is sized.
  SDL_RenderSetLogicalSize(m_impl->renderer, width, height);
  // The starting size from which fitWindow() works out the window's scale.
  m_impl->shownWidth = width;
  m_impl->shownHeight = height;
  // Typed characters arrive as SDL_TEXTINPUT events only while text input is on.
  SDL_StartTextInput();
  Application::shared().setURLOpener([this](const std::string& url) { return openOnDesktop(url); });
  return true;
}

bool Shell::failToOpen(const std::string& reason) {
  m_openError = reason;
  log("shell: %s", reason.c_str());
  return false;
}

// Uses the turns of the last drawn frame, so a click is read against the screen the user was
// looking at.
Point Shell::toWindow(Point onScreen) const {
  return m_window->pointFromScreen(onScreen, m_impl->turns);
}

// A screen turned to landscape turns the window with it (and back), keeping its scale.
void Shell::fitWindow(int width, int height) {
  Impl& s = *m_impl;
  // An unchanged screen leaves the window alone, so a size the user gave it by dragging its edge
  // stays.
  if (width == s.shownWidth && height == s.shownHeight) return;
  int current = 0, unused = 0;
  SDL_GetWindowSize(s.window, &current, &unused);
  // A 320 x 480 screen in a window 640 wide has scale 2; turned to 480 x 320, it gets a window of
  // 960 x 640.
  const double scale = s.shownWidth > 0 ? static_cast<double>(current) / s.shownWidth : 1;
  SDL_SetWindowSize(s.window, static_cast<int>(std::lround(width * scale)),
                    static_cast<int>(std::lround(height * scale)));
  // Mouse positions and the copied frame are both laid out by the logical size, so it must change
  // along with the screen.
  SDL_RenderSetLogicalSize(s.renderer, width, height);
  s.shownWidth = width;
  s.shownHeight = height;
}

void Shell::handleEvents() {
  Impl& s = *m_impl;
  Window& window = *m_window;
  SDL_Event event;
  // At most 256 events a step, so a flood of them cannot hold up the main loop and drawing; the
  // rest wait for the next step.
  for (int budget = 0; budget < 256 && SDL_PollEvent(&event); ++budget) {
    switch (event.type) {
      case SDL_QUIT:
        g_quit = true;
        break;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_MINIMIZED)
          Application::shared().enterBackground();
        else if (event.window.event == SDL_WINDOWEVENT_RESTORED)
          Application::shared().enterForeground();
        break;
      case SDL_MOUSEBUTTONDOWN: {
        // A press during a drag is ignored, so the window doesn't get a second Began before the
        // Ended.
        if (event.button.button != SDL_BUTTON_LEFT || s.drag != Impl::Drag::None) break;
        const Point at = toWindow({double(event.button.x), double(event.button.y)});
        s.pressedAt = at;
        // A press on the keyboard sends the window no touches; its key is settled at release.
        if (Keyboard::shared().isVisible() && Keyboard::shared().frame().contains(at)) {
          s.drag = Impl::Drag::Key;
        } else if (SDL_GetModState() & KMOD_CTRL) {
          s.drag = Impl::Drag::Pinch;
          window.sendTouches(Window::Phase::Began, pinchFingers(at, kPinchHalfSpan));
        } else {
          s.drag = Impl::Drag::Finger;
          window.sendTouches(Window::Phase::Began, {at});
        }
        break;
      }
      case SDL_MOUSEMOTION: {
        // A pinch stays centred on the press and each finger moves half the drag: 60 to the right
        // gives 40 + 30 = 70, while 100 to the left would give -10 and is held at 2, so the
        // fingers never cross.
        const Point at = toWindow({double(event.motion.x), double(event.motion.y)});
        if (s.drag == Impl::Drag::Finger)
          window.sendTouches(Window::Phase::Moved, {at});
        else if (s.drag == Impl::Drag::Pinch)
          // Dragging right spreads the fingers, left closes them.
          window.sendTouches(
              Window::Phase::Moved,
              pinchFingers(s.pressedAt,
                           std::max(2.0, kPinchHalfSpan + (at.x - s.pressedAt.x) / 2)));
        break;
      }
      case SDL_MOUSEBUTTONUP: {
        if (event.button.button != SDL_BUTTON_LEFT) break;
        const Point at = toWindow({double(event.button.x), double(event.button.y)});
        if (s.drag == Impl::Drag::Key) {
          // The key under the release counts, not the one pressed, so sliding off the keys before
          // letting go types nothing.
          const std::vector<Key> keys =
              keyboardKeys(Keyboard::shared().frame(), Keyboard::shared().type());
          if (const Key* key = keyAt(keys, at)) pressKey(*key);
        } else if (s.drag == Impl::Drag::Finger) {
          window.sendTouches(Window::Phase::Ended, {at});
        } else if (s.drag == Impl::Drag::Pinch) {
          window.sendTouches(
              Window::Phase::Ended,
              pinchFingers(s.pressedAt,
                           std::max(2.0, kPinchHalfSpan + (at.x - s.pressedAt.x) / 2)));
        }
        s.drag = Impl::Drag::None;
        break;
      }
      case SDL_MOUSEWHEEL: {
        // A wheel turn may send a whole pinch of its own, which would break into a drag under way.
        if (s.drag != Impl::Drag::None || event.wheel.y == 0) break;
        float lx = 0, ly = 0;
        // SDL scales button and motion positions to the logical size itself, but the wheel's come
        // in window coordinates.
        SDL_RenderWindowToLogical(s.renderer, event.wheel.mouseX, event.wheel.mouseY, &lx, &ly);
        // A flipped wheel reports the opposite sign, which is turned back here.
        const int notches =
            event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
        wheel(toWindow({lx, ly}), notches, SDL_GetModState() & KMOD_CTRL);
        break;
      }
      case SDL_TEXTINPUT:
        if (Responder::current()) Keyboard::shared().type(event.text.text);
        break;
      case SDL_KEYDOWN:
        if (!Responder::current()) break;
        if (event.key.keysym.sym == SDLK_v && (event.key.keysym.mod & KMOD_CTRL))
          pasteClipboard();
        else if (event.key.keysym.sym == SDLK_BACKSPACE)
          Keyboard::shared().backspace();
        else if (event.key.keysym.sym == SDLK_RETURN || event.key.keysym.sym == SDLK_KP_ENTER)
          Keyboard::shared().pressReturn();
        else if (event.key.keysym.sym == SDLK_DELETE)
          Keyboard::shared().deleteForward();
        else if (const auto move = caretMove(event.key.keysym.sym))
          Keyboard::shared().moveCaret(*move);
        break;
      default:
        break;
    }
  }
}

// Over a list the wheel scrolls it, as on any desktop; over a picture that zooms, or with Ctrl
// held, it pinches.
void Shell::wheel(Point at, int notches, bool ctrl) {
  Window& window = *m_window;
  // Climbs from the view under the pointer to its ancestors. With Ctrl the climb is skipped, and
  // one that meets no list to scroll also ends in the pinch below.
  for (View* v = ctrl ? nullptr : window.hitTest(window.convertFromWindow(at)); v;
       v = v->superview()) {
    auto* scroll = dynamic_cast<ScrollView*>(v);
    if (!scroll) continue;
    if (scroll->maximumZoomScale() > scroll->minimumZoomScale()) break;
    // Clamping two far-off offsets gives the ends of the vertical range. Equal ends mean there is
    // nothing to scroll here, so an outer list gets its chance.
    if (scroll->clampedOffset({0, -1e9}).y < scroll->clampedOffset({0, 1e9}).y) {
      scroll->drag({0, kWheelLine * notches});
      return;
    }
  }
  // One notch up spreads 40 to 46 and one down closes it to about 34.8; the limit of ten notches
  // keeps the half span between about 9.9 and 162.
  const double span = kPinchHalfSpan * std::pow(kWheelStep, std::clamp(notches, -10, 10));
  window.sendTouches(Window::Phase::Began, pinchFingers(at, kPinchHalfSpan));
  window.sendTouches(Window::Phase::Moved, pinchFingers(at, span));
  window.sendTouches(Window::Phase::Ended, pinchFingers(at, span));
}

void Shell::draw() {
  m_impl->turns = m_window->screenTurns();
  m_lastFrame = Renderer::renderScreen(*m_window, m_impl->turns);
  if (!m_options.headlessPNG.empty()) {
    // Written beside and renamed, so a reader never sees half a file.
    const std::string partial = m_options.headlessPNG + ".part";
    if (!Renderer::writePNG(*m_lastFrame, partial) ||
        std::rename(partial.c_str(), m_options.headlessPNG.c_str()) != 0)
      log("shell: cannot write %s", m_options.headlessPNG.c_str());
    // Headless runs have no renderer, so nothing below may be reached.
    return;
  }
  Impl& s = *m_impl;
  const Image& frame = *m_lastFrame;
  fitWindow(frame.width(), frame.height());
  // The texture is kept from frame to frame and remade when the size changes, as when 320 x 480
  // turns to 480 x 320.
  if (!s.texture || s.textureWidth != frame.width() || s.textureHeight != frame.height()) {
    if (s.texture) SDL_DestroyTexture(s.texture);
    s.texture = SDL_CreateTexture(s.renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING,
                                  frame.width(), frame.height());
    s.textureWidth = frame.width();
    s.textureHeight = frame.height();
  }
  // The frame is dropped, and the null texture makes the next draw try again.
  if (!s.texture) return;
  // The last argument is the bytes in a row: a frame 320 wide has 1280, with no padding between
  // rows.
  SDL_UpdateTexture(s.texture, nullptr, frame.rgba().data(), frame.width() * 4);
  // Clears what the copy doesn't cover, such as the bars left when the window's shape differs from
  // the screen's.
  SDL_RenderClear(s.renderer);
  SDL_RenderCopy(s.renderer, s.texture, nullptr, nullptr);
  SDL_RenderPresent(s.renderer);
}

// Input comes before the main loop and drawing last, so a frame shows what this step's events
// brought about. Returns false once the run is over.
bool Shell::step() {
  if (!m_window || g_quit) return false;
  const bool headless = m_options.headlessPNG.empty() == false;
  // At 60 frames a second the loop gets about 0.017 s, and a rate below 1 counts as 1. Headless
  // steps last at most 0.05 s, so a long interval doesn't delay noticing a quit.
  const double frame =
      headless ? std::min(0.05, m_options.interval) : 1.0 / std::max(1, m_options.framesPerSecond);
  if (!headless) {
    handleEvents();
    reapOpeners();
  }
  MainLoop& loop = MainLoop::main();
  if (loop.virtualClock()) {
    loop.pump();
  } else {
    loop.run(frame);
  }
  const double now = seconds();
  // A negative last-write time makes the write due at once, whatever the interval.
  if (!headless) {
    draw();
  } else if (m_lastHeadlessWrite < 0 || now - m_lastHeadlessWrite >= m_options.interval) {
    draw();
    m_lastHeadlessWrite = now;
  }
  // Checked after drawing, so the last step still yields its frame; a duration of zero or less
  // sets no limit.
  if (m_options.duration > 0 && now - m_started >= m_options.duration) g_quit = true;
  return !g_quit;
}

// Gives a process exit code: 1 when opening fails, 0 after a quit or the end of the duration.
int Shell::run(Window& window) {
  if (!open(window)) return 1;
  while (step()) {
  }
  return 0;
}

int Shell::run(Window& window, const ShellOptions& options) {
  // The shell lives for this call, so its window is closed by the time the result is returned.
  Shell shell(options);
  return shell.run(window);
}

}  // namespace orvella
