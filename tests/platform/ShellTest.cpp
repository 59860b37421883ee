// The desktop window: headless PNG output, and a real window on a private Xvfb display that takes
// a click, shows GL video, takes typed and editing keys, a paste, the wheel and a minimise and
// turns with a landscape screen, checked on screenshots read back from the X server.
#include <gtest/gtest.h>

#include <SDL.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

#include "platform/foundation/Documents.h"
#include "platform/foundation/Resources.h"
#include "platform/gl/YUVFrameRenderer.h"
#include "platform/render/Renderer.h"
#include "platform/shell/Shell.h"
#include "platform/test/UiHarness.h"
#include "platform/ui/Button.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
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

// Shown in landscape as the live view is: a 480 x 320 view centred in the portrait window and
// turned a quarter. The blue button at its top left turns it red.
class TurnedScreen : public ViewController {
 public:
  std::shared_ptr<Button> button;
  void viewDidLoad() override {
    view()->setBackgroundColor(Color::white());
    button = std::make_shared<Button>(ButtonType::Custom, Rect{0, 0, 100, 60});
    button->setBackgroundColor({0, 0, 1, 1});
    button->addAction(ControlEvent::TouchUpInside, [this](Control&) {
      view()->setBackgroundColor({1, 0, 0, 1});
    });
    view()->addSubview(button);
  }
  void viewDidAppear(bool) override {
    const Rect screen = Application::shared().screenBounds();
    const double w = screen.width(), h = screen.height();
    view()->setFrame({(w - h) / 2, (h - w) / 2, h, w});
    view()->setTransform({90});
  }
};

uint32_t rgbAt(const Image& image, int x, int y) {
  const uint8_t* p = &image.rgba()[(static_cast<size_t>(y) * image.width() + x) * 4];
  return (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
}

// The PNG has the window's size: portrait, or landscape with the turned screen upright.
TEST(ShellTest, HeadlessWritesTheScreenAsPNG) {
  struct Case {
    const char* name;
    DeviceKind device;
    std::shared_ptr<ViewController> screen;
    int width, height;
    uint32_t topLeft, bottomRight;
  };
  auto green = std::make_shared<ViewController>();
  const Case cases[] = {{"portrait", DeviceKind::Phone, green, 320, 480, 0x00ff00, 0x00ff00},
                        {"landscape", DeviceKind::Phone, std::make_shared<TurnedScreen>(), 480, 320,
                         0x0000ff, 0xffffff},
                        {"tablet-landscape", DeviceKind::Tablet, std::make_shared<TurnedScreen>(),
                         1024, 768, 0x0000ff, 0xffffff}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UiHarness ui;
    Application::shared().setDeviceKind(c.device);
    ui.show(c.screen);
    Application::shared().setStatusBarHidden(true);
    green->view()->setBackgroundColor({0, 1, 0, 1});
    const char* build = std::getenv("ORVELLA_BUILD_DIR");
    const std::string folder = std::string(build && *build ? build : ".") + "/screens";
    std::filesystem::create_directories(folder);
    const std::string file = folder + "/headless-" + c.name + ".png";
    std::filesystem::remove(file);

    ShellOptions options;
    options.headlessPNG = file;
    options.interval = 0.05;
    options.duration = 0.3;
    EXPECT_EQ(Shell::run(ui.window(), options), 0);
    ImagePtr written = Image::fromFile(file);
    ASSERT_TRUE(written);
    EXPECT_EQ(written->width(), c.width);
    EXPECT_EQ(written->height(), c.height);
    EXPECT_EQ(rgbAt(*written, 5, 5), c.topLeft);
    EXPECT_EQ(rgbAt(*written, c.width - 5, c.height - 5), c.bottomRight);
    EXPECT_FALSE(std::filesystem::exists(file + ".part"));
  }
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

// In the window a mail goes to the desktop's mail handler and any other URL to its URL handler,
// each given the URL as one argument; headless nothing is started.
TEST(ShellTest, UrlsGoToTheDesktopHandlersInTheWindowOnly) {
  PrivateDisplay display;
  std::string error;
  if (!display.start(error)) GTEST_SKIP() << error;
  char folder[] = "/tmp/orvella-handlers-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string bin = folder;
  for (const char* handler : {"xdg-email", "xdg-open"}) {
    const std::string path = bin + "/" + handler;
    ASSERT_TRUE(writeFileAtomically(
        path, "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + bin + "/" + handler + ".args'\n"));
    chmod(path.c_str(), 0755);
  }
  const std::string oldPath = getenv("PATH");
  setenv("PATH", (bin + ":" + oldPath).c_str(), 1);
  const std::string mail = "mailto:crash@example.org?subject=Orvella%20crash&body=a%20b";
  auto argsOf = [&](const char* handler) {
    std::string args;
    readFile(bin + "/" + handler + ".args", args);
    return args;
  };

  UiHarness ui;
  ui.show(std::make_shared<TapScreen>());
  {
    Shell headless(ShellOptions{.headlessPNG = bin + "/screen.png"});
    ASSERT_TRUE(headless.open(ui.window()));
    EXPECT_FALSE(Application::shared().openURL(mail));
  }
  {
    Shell shell(ShellOptions{});
    ASSERT_TRUE(shell.open(ui.window()));
    EXPECT_TRUE(Application::shared().openURL(mail));
    EXPECT_TRUE(Application::shared().openURL("https://example.org/a b"));
    for (int i = 0; i < 200 && (argsOf("xdg-email").empty() || argsOf("xdg-open").empty()); ++i) {
      shell.step();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  EXPECT_EQ(argsOf("xdg-email"), mail + "\n");
  EXPECT_EQ(argsOf("xdg-open"), "https://example.org/a b\n");
  setenv("PATH", oldPath.c_str(), 1);
  std::filesystem::remove_all(bin);
}

TEST(ShellTest, WindowUnderXvfbTakesAClickTypingAndMinimise) {
  PrivateDisplay display;
  std::string error;
  if (!display.start(error)) GTEST_SKIP() << error;
  Screenshots x(display.name());
  ASSERT_TRUE(x.ok());

  UiHarness ui;
  auto screen = std::make_shared<TapScreen>();
  ui.show(screen);
  Application::shared().setStatusBarHidden(true);
  Shell shell(ShellOptions{});
  ASSERT_TRUE(shell.open(ui.window()));

  // Steps until the screenshot of the window sized width x height shows rgb at (px, py) (each
  // component within tolerance), within a bounded number of frames.
  auto waitForAt = [&](int width, int height, int px, int py, unsigned long rgb,
                       int tolerance = 0) {
    unsigned long seen = 0;
    auto near = [&](int shift) {
      return std::abs(int((seen >> shift) & 0xff) - int((rgb >> shift) & 0xff)) <= tolerance;
    };
    for (int i = 0; i < 100; ++i) {
      shell.step();
      if (x.pixelAt(width, height, px, py, seen) && near(16) && near(8) && near(0)) return true;
    }
    ADD_FAILURE() << width << "x" << height << " shows " << std::hex << seen << " at " << std::dec
                  << px << "," << py << ", wanted " << std::hex << rgb;
    return false;
  };
  auto waitFor = [&](unsigned long rgb) { return waitForAt(320, 480, 10, 300, rgb); };
  ASSERT_TRUE(waitFor(0xffffff)) << "the white screen before the click";

  push(SDL_MOUSEBUTTONDOWN, 160, 130);
  push(SDL_MOUSEBUTTONUP, 160, 130);
  EXPECT_TRUE(waitFor(0xff0000)) << "the click turned the screen red";

  // GL frames show in the window as in the headless picture: a blue video frame.
  YUVFrameRenderer video;
  video.setUp(resourcesPath() + "/Shader.vsh", resourcesPath() + "/Shader.fsh");
  std::vector<unsigned char> blue(64 * 48 * 3 / 2, 41);
  std::fill(blue.begin() + 64 * 48, blue.begin() + 64 * 48 * 5 / 4, 240);
  std::fill(blue.begin() + 64 * 48 * 5 / 4, blue.end(), 110);
  video.writeFrame(blue.data(), static_cast<int>(blue.size()), 64, 48);
  auto videoView = std::make_shared<View>(Rect{200, 300, 100, 100});
  videoView->setBackgroundColor(Color::grey());
  videoView->setContentProvider([&video] {
    video.view().setDrawableSize(100, 100);
    return video.view().display();
  });
  screen->view()->addSubview(videoView);
  EXPECT_TRUE(waitForAt(320, 480, 250, 350, 0x0000ff, 12)) << "the video's blue";
  videoView->removeFromSuperview();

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
  // The arrow keys, Home, End and Delete edit inside the text.
  for (SDL_Keycode key : {SDLK_LEFT, SDLK_LEFT, SDLK_DELETE, SDLK_HOME, SDLK_RIGHT}) {
    SDL_Event press{};
    press.type = SDL_KEYDOWN;
    press.key.keysym.sym = key;
    SDL_PushEvent(&press);
  }
  std::snprintf(text.text.text, sizeof text.text.text, "x");
  SDL_PushEvent(&text);
  shell.step();
  EXPECT_EQ(screen->field->text(), "cxamq");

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

  // A screen turned to landscape turns the window, stands upright in it and takes clicks where
  // they land on it; the window turns back after it.
  Keyboard::shared().reset();
  auto turned = std::make_shared<TurnedScreen>();
  ui.window().setContent(turned);
  ASSERT_TRUE(waitForAt(480, 320, 10, 10, 0x0000ff)) << "the button at the top left";
  EXPECT_TRUE(waitForAt(480, 320, 470, 310, 0xffffff));
  push(SDL_MOUSEBUTTONDOWN, 50, 30);
  push(SDL_MOUSEBUTTONUP, 50, 30);
  EXPECT_TRUE(waitForAt(480, 320, 470, 310, 0xff0000)) << "the click reached the button";
  ui.window().setContent(screen);
  EXPECT_TRUE(waitForAt(320, 480, 10, 300, 0xff0000)) << "portrait again";
}

// Thirty numbered rows below a 100-point header.
class ListScreen : public ViewController, public TableViewDataSource {
 public:
  std::shared_ptr<TableView> table;
  void viewDidLoad() override {
    view()->setBackgroundColor(Color::white());
    table = std::make_shared<TableView>(Rect{0, 100, 320, 380});
    table->setDataSource(this);
    view()->addSubview(table);
    table->reloadData();
  }
  int numberOfRows(TableView&, int) override { return 30; }
  TableViewCellPtr cellForRow(TableView& list, IndexPath at) override {
    auto cell = list.dequeueReusableCell("n");
    if (!cell) cell = std::make_shared<TableViewCell>(CellStyle::Default, "n");
    cell->textLabel()->setText(std::to_string(at.row));
    return cell;
  }
};

// The wheel scrolls the list under the pointer about a row a notch and stops at its ends; over
// the header it scrolls nothing, and with Ctrl held it pinches, which a list does not take.
TEST(ShellTest, TheWheelScrollsTheListUnderThePointer) {
  PrivateDisplay display;
  std::string error;
  if (!display.start(error)) GTEST_SKIP() << error;
  UiHarness ui;
  auto screen = std::make_shared<ListScreen>();
  ui.show(screen);
  Application::shared().setStatusBarHidden(true);
  Shell shell(ShellOptions{});
  ASSERT_TRUE(shell.open(ui.window()));
  TableView& table = *screen->table;
  auto wheel = [&](int notches, int x, int y) {
    SDL_Event event{};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.y = notches;  // above zero: away from the person, towards the list's top
    event.wheel.mouseX = x;
    event.wheel.mouseY = y;
    SDL_PushEvent(&event);
    shell.step();
    return table.contentOffset().y;
  };
  const double bottom = 30 * 44 - 380;
  const struct {
    const char* name;
    int notches, y;
    bool ctrl;
    double offset;
  } cases[] = {
      {"three notches down", -3, 300, false, 120},
      {"two back up", 2, 300, false, 40},
      {"far down stops at the last row", -100, 300, false, bottom},
      {"over the header", 5, 50, false, bottom},
      {"with Ctrl", 5, 300, true, bottom},
      {"far up stops at the first row", 100, 300, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SDL_SetModState(c.ctrl ? KMOD_LCTRL : KMOD_NONE);
    EXPECT_EQ(wheel(c.notches, 160, c.y), c.offset);
  }
  SDL_SetModState(KMOD_NONE);
  wheel(-6, 160, 300);
  ASSERT_NE(table.cellForRow({0, 13}), nullptr) << "the rows scrolled in are there";
  EXPECT_EQ(table.cellForRow({0, 13})->textLabel()->text(), "13");
}

// Ctrl+V pastes the clipboard's first line into the field being edited, offered to the field's
// delegate as one change (a length check sees the whole paste); with no field being edited it goes
// nowhere.
TEST(ShellTest, CtrlVPastesTheClipboardIntoTheFieldBeingEdited) {
  PrivateDisplay display;
  std::string error;
  if (!display.start(error)) GTEST_SKIP() << error;
  struct Offers : TextFieldDelegate {
    std::vector<std::string> replacements;
    bool shouldChangeCharacters(TextField&, TextRange, const std::string& replacement) override {
      replacements.push_back(replacement);
      return true;
    }
  } offers;
  UiHarness ui;
  auto screen = std::make_shared<TapScreen>();
  ui.show(screen);
  Application::shared().setStatusBarHidden(true);
  screen->field->setDelegate(&offers);
  Shell shell(ShellOptions{});
  ASSERT_TRUE(shell.open(ui.window()));
  auto pressCtrlV = [&] {
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_v;
    key.key.keysym.mod = KMOD_LCTRL;
    SDL_PushEvent(&key);
    shell.step();
  };
  ASSERT_EQ(SDL_SetClipboardText("ORVL-000001-PNCH\nnot this line"), 0);

  pressCtrlV();
  EXPECT_EQ(screen->field->text(), "");
  push(SDL_MOUSEBUTTONDOWN, 160, 215);
  push(SDL_MOUSEBUTTONUP, 160, 215);
  shell.step();
  ASSERT_TRUE(screen->field->isFirstResponder());
  pressCtrlV();
  EXPECT_EQ(screen->field->text(), "ORVL-000001-PNCH");
  EXPECT_EQ(offers.replacements, std::vector<std::string>{"ORVL-000001-PNCH"});
  screen->field->setDelegate(nullptr);
  Keyboard::shared().reset();
}

}  // namespace
}  // namespace orvella
