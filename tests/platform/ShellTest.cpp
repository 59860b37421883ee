// The desktop window: headless PNG output, and a real window on a private Xvfb display that takes
// a click, typed keys and a minimise, checked on screenshots read back from the X server.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/render/Renderer.h"
#include "platform/shell/Shell.h"
#include "platform/test/UiHarness.h"
#include "platform/ui/Button.h"
#include "tests/platform/XDisplay.h"

namespace orvella {
namespace {

void push(Uint32 type, int x, int y) {
  SDL_Event event{};
  event.type = type;
  event.button.button = SDL_BUTTON_LEFT;
  event.button.x = x;
  event.button.y = y;
  event.button.windowID = 1;
  SDL_PushEvent(&event);
}

TEST(ShellTest, HeadlessWritesTheScreenAsPNG) {
  UiHarness ui;
  auto screen = std::make_shared<ViewController>();
  ui.show(screen);
  screen->view()->setBackgroundColor({0, 1, 0, 1});
  const char* build = std::getenv("ORVELLA_BUILD_DIR");
  const std::string folder = std::string(build && *build ? build : ".") + "/screens";
  std::filesystem::create_directories(folder);
  const std::string file = folder + "/headless.png";
  std::filesystem::remove(file);

  ShellOptions options;
  options.headlessPNG = file;
  options.interval = 0.05;
  options.duration = 0.3;
  EXPECT_EQ(Shell::run(ui.window(), options), 0);
  ImagePtr written = Image::fromFile(file);
  ASSERT_TRUE(written);
  EXPECT_EQ(written->width(), 320);
  EXPECT_EQ(written->height(), 480);
  EXPECT_EQ(written->rgba()[(240 * 320 + 160) * 4 + 1], 255) << "the green screen";
  EXPECT_FALSE(std::filesystem::exists(file + ".part"));
}

class TapScreen : public ViewController {
 public:
  std::shared_ptr<Button> button;
  std::shared_ptr<TextField> field;
  void viewDidLoad() override {
    view()->setBackgroundColor(Color::white());
    button = std::make_shared<Button>(ButtonType::RoundedRect, Rect{60, 100, 200, 60});
    button->setTitle("Tap me");
    button->addAction(ControlEvent::TouchUpInside, [this](Control&) {
      view()->setBackgroundColor({1, 0, 0, 1});
    });
    view()->addSubview(button);
    field = std::make_shared<TextField>(Rect{10, 200, 300, 31});
    view()->addSubview(field);
  }
};

TEST(ShellTest, WindowUnderXvfbTakesAClickTypingAndMinimise) {
  PrivateDisplay display;
  std::string error;
  if (!display.start(error)) GTEST_SKIP() << error;
  setenv("DISPLAY", display.name().c_str(), 1);
  setenv("SDL_VIDEODRIVER", "x11", 1);
  Screenshots x(display.name());
  ASSERT_TRUE(x.ok());

  // Held to the end of the process: SDL's X11 and GL libraries then stay loaded, so what they keep
  // for good is attributed to them (and suppressed) instead of to unknown modules.
  static const bool kVideoHeld = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  ASSERT_TRUE(kVideoHeld) << SDL_GetError();
  UiHarness ui;
  auto screen = std::make_shared<TapScreen>();
  ui.show(screen);
  Application::shared().setStatusBarHidden(true);
  Shell shell(ShellOptions{});
  ASSERT_TRUE(shell.open(ui.window()));

  // Steps until the screenshot at (10, 300) shows rgb, within a bounded number of frames.
  auto waitFor = [&](unsigned long rgb) {
    unsigned long seen = 0;
    for (int i = 0; i < 100; ++i) {
      shell.step();
      if (x.pixelAt(320, 480, 10, 300, seen) && seen == rgb) return true;
    }
    ADD_FAILURE() << "screen shows " << std::hex << seen << ", wanted " << rgb;
    return false;
  };
  ASSERT_TRUE(waitFor(0xffffff)) << "the white screen before the click";

  push(SDL_MOUSEBUTTONDOWN, 160, 130);
  push(SDL_MOUSEBUTTONUP, 160, 130);
  EXPECT_TRUE(waitFor(0xff0000)) << "the click turned the screen red";

  push(SDL_MOUSEBUTTONDOWN, 160, 215);
  push(SDL_MOUSEBUTTONUP, 160, 215);
  shell.step();
  EXPECT_TRUE(screen->field->isFirstResponder());
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  std::snprintf(text.text.text, sizeof text.text.text, "cam1");
  SDL_PushEvent(&text);
  shell.step();
  EXPECT_EQ(screen->field->text(), "cam1");
  // A click on the drawn keyboard's "q" key.
  const Rect keyboard = Keyboard::shared().frame();
  push(SDL_MOUSEBUTTONDOWN, 16, static_cast<int>(keyboard.y() + keyboard.height() * 0.3));
  push(SDL_MOUSEBUTTONUP, 16, static_cast<int>(keyboard.y() + keyboard.height() * 0.3));
  shell.step();
  EXPECT_EQ(screen->field->text(), "cam1q");

  SDL_Event minimise{};
  minimise.type = SDL_WINDOWEVENT;
  minimise.window.event = SDL_WINDOWEVENT_MINIMIZED;
  SDL_PushEvent(&minimise);
  shell.step();
  EXPECT_TRUE(Application::shared().isInBackground());
  minimise.window.event = SDL_WINDOWEVENT_RESTORED;
  SDL_PushEvent(&minimise);
  shell.step();
  EXPECT_FALSE(Application::shared().isInBackground());
}

}  // namespace
}  // namespace orvella
