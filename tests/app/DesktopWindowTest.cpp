// Orvella in its desktop window on a private X server, used as a person uses it: mouse clicks,
// drags and typed keys go through SDL's event queue into the real window, against simulated
// cameras; what the person sees is read back from the X server. Pictures of the screens on the
// way go to <build>/screens/desktop/.
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>

#include "app/CameraListCell.h"
#include "app/CameraViewController.h"
#include "app/MoreViewController.h"
#include "app/OrvellaAppDelegate.h"
#include "app/PlayViewController.h"
#include "platform/foundation/Documents.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/StringTable.h"
#include "platform/render/PangoTextMeasurer.h"
#include "platform/render/Renderer.h"
#include "platform/shell/Shell.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "sim/CamSim.h"
#include "sim/SimH264Stream.h"
#include "sim/SimHttpCamera.h"
#include "store/CameraListMgt.h"
#include "tests/platform/XDisplay.h"

namespace {

using orvella::localized;
using orvella::Point;
using orvella::View;
using Clock = std::chrono::steady_clock;

constexpr const char* kPwd = "Dw5-secret!";
constexpr const char* kPorch = "ORVL-000031-DESKT";
constexpr const char* kShed = "ORVL-000032-DESKT";

// The first visible view of kind T, front to back, that passes match.
template <typename T>
T* findView(View& root, const std::function<bool(T&)>& match) {
  const auto& views = root.subviews();
  for (auto it = views.rbegin(); it != views.rend(); ++it) {
    View& v = **it;
    if (v.isHidden() || v.alpha() <= 0) continue;
    if (T* found = findView<T>(v, match)) return found;
    auto* t = dynamic_cast<T*>(&v);
    if (t && match(*t)) return t;
  }
  return nullptr;
}

class DesktopWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    if (!display.start(error)) GTEST_SKIP() << error;
    x = std::make_unique<orvella::Screenshots>(display.name());
    ASSERT_TRUE(x->ok());
    // Held to the end of the process, as the shell test does: what SDL's X11 and GL libraries
    // keep for good is then theirs.
    static const bool kVideoHeld = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    ASSERT_TRUE(kVideoHeld) << SDL_GetError();

    char folder[] = "/tmp/orvella-desktop-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    home = folder;
    setenv("ORVELLA_HOME", folder, 1);
    const char* build = std::getenv("ORVELLA_BUILD_DIR");
    screens = std::string(build && *build ? build : ".") + "/screens/desktop";
    std::filesystem::create_directories(screens);

    const std::string video = home + "/live.h264";
    ASSERT_TRUE(orvella::makeTestPatternH264(video, 640, 480, 50));
    std::string h264;
    ASSERT_TRUE(orvella::readFile(video, h264));
    orvella::SimConfig config;
    config.servers.resize(3);
    config.devices.push_back({.did = kPorch, .punch = true});
    orvella::CameraConfig camera;
    camera.did = kPorch;
    camera.pwd = kPwd;
    camera.h264 = h264;
    config.cameras.push_back(camera);
    addCameras(config);
    sim = std::make_unique<orvella::CamSim>(config);
    ASSERT_TRUE(sim->ok());
    orvella::HttpCameraConfig garage;
    garage.pwd = kPwd;
    garage.h264Path = video;
    http = std::make_unique<orvella::SimHttpCamera>(garage);
    ASSERT_TRUE(http->ok());

    CameraListMgt seed;
    seed.selectP2PAll(true);
    ASSERT_TRUE(seed.AddCamera("Shed", kShed, "admin", kPwd, nullptr));
    seed.selectP2PAll(false);
    ASSERT_TRUE(
        seed.AddIpCamera("Garage", "127.0.0.1", std::to_string(http->port()), "admin", kPwd));
    seed.selectP2PAll(true);
    seedCameras(seed);

    // As the program does: texts are sized as Pango draws them.
    orvella::installPangoTextMeasurer();
    orvella::MainLoop::main().adoptCurrentThread();
    orvella::Application& app = orvella::Application::shared();
    app.setDelegate(&delegate);
    app.launch("");
    shell = std::make_unique<orvella::Shell>(orvella::ShellOptions{});
    ASSERT_TRUE(shell->open(*app.window()));
  }

  void TearDown() override {
    orvella::Application& app = orvella::Application::shared();
    if (shell) {
      shell.reset();
      app.terminate();
      app.setDelegate(nullptr);
    }
    http.reset();
    sim.reset();
    if (!home.empty()) std::filesystem::remove_all(home);
  }

  // More cameras for a test of its own: in the simulator, and in the P2P list.
  virtual void addCameras(orvella::SimConfig& /*config*/) {}
  virtual void seedCameras(CameraListMgt& /*seed*/) {}

  orvella::Window& window() { return *orvella::Application::shared().window(); }
  // The window as the desktop shows it: turned to landscape while the front screen is.
  orvella::Size screenSize() { return window().screenSize(window().screenTurns()); }
  int width() { return static_cast<int>(screenSize().width); }
  int height() { return static_cast<int>(screenSize().height); }
  // Where a point of the window shows on the desktop: turned back as the screen is.
  Point onScreen(Point p) {
    const int turns = window().screenTurns();
    const Point centre = window().bounds().center();
    Point d{p.x - centre.x, p.y - centre.y};
    for (int i = 0; i < turns; ++i) d = {d.y, -d.x};
    return {d.x + width() / 2.0, d.y + height() / 2.0};
  }

  // Runs the window (events, due work, a drawing) until pred holds; false after seconds.
  bool waitUntil(const std::function<bool()>& pred, double seconds) {
    const auto t0 = Clock::now();
    while (!pred()) {
      if (Clock::now() - t0 > std::chrono::duration<double>(seconds)) return false;
      shell->step();
    }
    return true;
  }
  void settle(int frames = 5) {
    for (int i = 0; i < frames; ++i) shell->step();
  }

  // A person's hand: the mouse and the keys, through SDL's event queue.
  static void pushMouse(Uint32 type, Point at) {
    SDL_Event event{};
    event.type = type;
    if (type == SDL_MOUSEMOTION) {
      event.motion.x = static_cast<int>(at.x);
      event.motion.y = static_cast<int>(at.y);
      event.motion.state = SDL_BUTTON_LMASK;
    } else {
      event.button.button = SDL_BUTTON_LEFT;
      event.button.x = static_cast<int>(at.x);
      event.button.y = static_cast<int>(at.y);
    }
    SDL_PushEvent(&event);
  }
  void click(Point at) {
    pushMouse(SDL_MOUSEBUTTONDOWN, at);
    shell->step();
    pushMouse(SDL_MOUSEBUTTONUP, at);
    settle();
  }
  void drag(Point from, Point to, int steps = 8) {
    pushMouse(SDL_MOUSEBUTTONDOWN, from);
    shell->step();
    for (int i = 1; i <= steps; ++i) {
      const double f = static_cast<double>(i) / steps;
      pushMouse(SDL_MOUSEMOTION, {from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f});
      shell->step();
    }
    pushMouse(SDL_MOUSEBUTTONUP, to);
    settle();
  }
  void typeText(const std::string& text) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    ASSERT_LT(text.size(), sizeof event.text.text);
    std::snprintf(event.text.text, sizeof event.text.text, "%s", text.c_str());
    SDL_PushEvent(&event);
    settle(2);
  }
  void pressKey(SDL_Keycode key, int times = 1) {
    for (int i = 0; i < times; ++i) {
      SDL_Event event{};
      event.type = SDL_KEYDOWN;
      event.key.keysym.sym = key;
      SDL_PushEvent(&event);
      shell->step();
    }
  }

  // Where a person sees a view's centre on the desktop.
  Point centreOf(View* view) { return onScreen(view->convertToWindow(view->bounds().center())); }
  void clickView(View* view) {
    ASSERT_NE(view, nullptr);
    click(centreOf(view));
  }
  orvella::Button* buttonTitled(const std::string& title) {
    return findView<orvella::Button>(window(), [&](orvella::Button& b) {
      return b.title(orvella::ControlState::Normal) == title;
    });
  }
  orvella::Button* buttonShowing(const std::string& image) {
    return findView<orvella::Button>(window(), [&](orvella::Button& b) {
      return b.image(orvella::ControlState::Normal) == image;
    });
  }
  orvella::Label* label(const std::string& text) {
    return findView<orvella::Label>(window(), [&](orvella::Label& l) { return l.text() == text; });
  }
  CameraViewController* list() { return delegate.cameraViewController.get(); }
  CameraListCell* rowNamed(const std::string& name) {
    return findView<CameraListCell>(
        window(), [&](CameraListCell& c) { return c.NameLable && c.NameLable->text() == name; });
  }
  // Clicks a field of the form, empties it with Backspace and types text.
  void fillField(orvella::TextField* field, const std::string& text) {
    ASSERT_NE(field, nullptr);
    clickView(field);
    ASSERT_TRUE(field->isFirstResponder());
    pressKey(SDLK_BACKSPACE, static_cast<int>(field->text().size()));
    typeText(text);
    EXPECT_EQ(field->text(), text);
  }
  orvella::TextField* fieldWithPlaceholder(const std::string& key) {
    return findView<orvella::TextField>(
        window(), [&](orvella::TextField& f) { return f.placeholder() == localized(key); });
  }

  // The window as the X server shows it; also kept as a PNG under name.
  bool screenshot(const std::string& name, std::vector<unsigned long>& rgb) {
    settle(2);
    return x->capture(width(), height(), rgb) && keep(name, rgb);
  }
  // A screenshot kept as a PNG under name.
  bool keep(const std::string& name, const std::vector<unsigned long>& rgb) {
    std::vector<uint8_t> rgba(rgb.size() * 4);
    for (size_t i = 0; i < rgb.size(); ++i) {
      rgba[i * 4] = static_cast<uint8_t>(rgb[i] >> 16);
      rgba[i * 4 + 1] = static_cast<uint8_t>(rgb[i] >> 8);
      rgba[i * 4 + 2] = static_cast<uint8_t>(rgb[i]);
      rgba[i * 4 + 3] = 255;
    }
    return orvella::Renderer::writePNG(orvella::Image(width(), height(), std::move(rgba)),
                                       screens + "/" + name + ".png");
  }
  // Distinct colours in a rectangle of a screenshot: a picture has many, a flat fill one.
  size_t coloursIn(const std::vector<unsigned long>& rgb, const orvella::Rect& area) {
    std::set<unsigned long> colours;
    for (int y = static_cast<int>(area.y()); y < static_cast<int>(area.maxY()); ++y)
      for (int x0 = static_cast<int>(area.x()); x0 < static_cast<int>(area.maxX()); ++x0)
        if (x0 >= 0 && y >= 0 && x0 < width() && y < height())
          colours.insert(rgb[static_cast<size_t>(y) * width() + x0] & 0xf0f0f0);
    return colours.size();
  }

  orvella::PrivateDisplay display;
  std::unique_ptr<orvella::Screenshots> x;
  std::string home, screens;
  std::unique_ptr<orvella::CamSim> sim;
  std::unique_ptr<orvella::SimHttpCamera> http;
  OrvellaAppDelegate delegate;
  std::unique_ptr<orvella::Shell> shell;
};

TEST_F(DesktopWindowTest, APersonAddsWatchesDeletesAndSwitchesCamerasWithMouseAndKeys) {
  std::vector<unsigned long> rgb;
  ASSERT_TRUE(waitUntil([&] { return list() && rowNamed("Shed"); }, 30)) << "the camera list";
  ASSERT_TRUE(screenshot("camera-list", rgb));

  // The form: the add row, four fields typed into, Done.
  clickView(label(localized("TouchAddCamera")));
  ASSERT_TRUE(waitUntil([&] { return fieldWithPlaceholder("InputCameraID"); }, 5)) << "the form";
  fillField(fieldWithPlaceholder("InputCameraName"), "Porch");
  fillField(fieldWithPlaceholder("InputCameraID"), kPorch);
  fillField(fieldWithPlaceholder("InputUserName"), "admin");
  fillField(fieldWithPlaceholder("InputPassword"), kPwd);
  ASSERT_TRUE(screenshot("camera-form", rgb));
  clickView(buttonTitled(localized("Done")));

  // On line, with the picture its session fetched.
  ASSERT_TRUE(waitUntil(
      [&] {
        CameraListCell* row = rowNamed("Porch");
        return row && row->PPPPStatusLable->text() == localized("PPPPStatusOnline") &&
               row->imageCamera->image();
      },
      60))
      << "the new camera on line with a thumbnail";
  ASSERT_TRUE(screenshot("camera-list-online", rgb));
  CameraListCell* porch = rowNamed("Porch");
  const orvella::Rect thumbnail(onScreen(porch->imageCamera->convertToWindow({0, 0})),
                                porch->imageCamera->bounds().size);
  EXPECT_GT(coloursIn(rgb, thumbnail), 20u) << "the thumbnail in the window";

  // The live view: video in the window's own pixels, then ✕.
  clickView(porch->NameLable.get());
  ASSERT_TRUE(waitUntil([&] { return dynamic_cast<PlayViewController*>(window().content()); }, 5));
  const orvella::ViewController* live = window().content();
  const bool video = waitUntil(
      [&] {
        const orvella::Rect middle(width() / 4.0, height() / 4.0, width() / 2.0, height() / 2.0);
        return x->capture(width(), height(), rgb) && coloursIn(rgb, middle) > 40;
      },
      30);
  ASSERT_TRUE(screenshot("live-view", rgb));
  ASSERT_TRUE(video) << "video pixels in the window";
  // The bars slide away a second after the video starts; a click on the video brings them back.
  auto exitShown = [&] {
    orvella::Button* exit = buttonShowing("exitbutton.png");
    const Point at = exit ? centreOf(exit) : Point{-1, -1};
    return at.x >= 0 && at.y >= 0 && at.x < width() && at.y < height();
  };
  ASSERT_TRUE(waitUntil([&] { return !exitShown(); }, 10)) << "the bars slide away";
  // No ✕ also means no live view: one that closed by itself would leave the camera list under
  // the next click, whose middle opens the camera again.
  ASSERT_EQ(window().content(), live) << "the live view closed by itself";
  click({width() / 2.0, height() / 2.0});
  ASSERT_TRUE(waitUntil(exitShown, 5)) << "the bars back";
  clickView(buttonShowing("exitbutton.png"));
  ASSERT_TRUE(waitUntil([&] { return rowNamed("Porch") != nullptr; }, 10)) << "back on the list";

  // Edit mode: a row swiped left shows Delete, which removes the camera.
  clickView(buttonTitled(localized("Edit")));
  ASSERT_TRUE(list()->isEditMode());
  orvella::Label* shed = label("Shed");
  ASSERT_NE(shed, nullptr);
  const Point from = centreOf(shed);
  drag({width() - 40.0, from.y}, {60, from.y});
  ASSERT_TRUE(screenshot("camera-list-delete", rgb));
  clickView(buttonTitled(localized("Delete")));
  ASSERT_TRUE(waitUntil([&] { return label("Shed") == nullptr; }, 5)) << "the camera deleted";
  EXPECT_EQ(delegate.m_pCameraListMgt->GetCount(), 1);
  clickView(buttonTitled(localized("Done")));
  EXPECT_FALSE(list()->isEditMode());

  // The menu: to the cameras reached by address, and back.
  clickView(buttonShowing("homemenu.png"));
  ASSERT_TRUE(waitUntil([&] { return list()->isMenuShown(); }, 5));
  settle(20);  // the menu slides in
  ASSERT_TRUE(screenshot("camera-list-menu", rgb));
  clickView(buttonTitled(localized("addresscameras")));
  ASSERT_TRUE(waitUntil([&] { return list() && !list()->isP2P() && rowNamed("Garage"); }, 10))
      << "the address camera";
  EXPECT_EQ(rowNamed("Garage")->PPPPStatusLable->text(), "DDNS");
  ASSERT_TRUE(screenshot("camera-list-address", rgb));
  clickView(buttonShowing("homemenu.png"));
  settle(20);
  clickView(buttonTitled("P2P"));
  ASSERT_TRUE(waitUntil([&] { return list() && list()->isP2P() && rowNamed("Porch"); }, 10))
      << "the P2P cameras again";
}

// Two cameras, the second with a green square in the middle of its picture, so that their panes
// tell apart.
class FourPaneWindowTest : public DesktopWindowTest {
 protected:
  static constexpr const char* kYard = "ORVL-000033-DESKT";
  void addCameras(orvella::SimConfig& config) override {
    const std::string video = home + "/yard.h264";
    ASSERT_TRUE(orvella::makeTestPatternH264(
        video, 320, 240, 50, "-vf drawbox=x=iw/4:y=ih/4:w=iw/2:h=ih/2:color=lime:t=fill"));
    orvella::CameraConfig camera;
    camera.did = kYard;
    camera.pwd = kPwd;
    ASSERT_TRUE(orvella::readFile(video, camera.h264));
    config.devices.push_back({.did = kYard, .punch = true});
    config.cameras.push_back(camera);
  }
  void seedCameras(CameraListMgt& seed) override {
    ASSERT_TRUE(seed.AddCamera("Porch", kPorch, "admin", kPwd, nullptr));
    ASSERT_TRUE(seed.AddCamera("Yard", kYard, "admin", kPwd, nullptr));
  }
  bool online(const std::string& name) {
    CameraListCell* row = rowNamed(name);
    return row && row->PPPPStatusLable->text() == localized("PPPPStatusOnline");
  }
  // A pane's rectangle on the desktop, a little inside its border.
  orvella::Rect paneOnScreen(View* pane) {
    const Point origin = onScreen(pane->convertToWindow({0, 0}));
    const Point end =
        onScreen(pane->convertToWindow({pane->bounds().width(), pane->bounds().height()}));
    const orvella::Rect r(std::min(origin.x, end.x), std::min(origin.y, end.y),
                          std::abs(end.x - origin.x), std::abs(end.y - origin.y));
    return orvella::Rect(r.x() + 4, r.y() + 4, r.width() - 8, r.height() - 8);
  }
  unsigned long pixelAt(const std::vector<unsigned long>& rgb, Point p) {
    return rgb[static_cast<size_t>(p.y) * width() + static_cast<size_t>(p.x)];
  }
  // How many sampled pixels of the area differ between two screenshots.
  size_t changedIn(const std::vector<unsigned long>& a, const std::vector<unsigned long>& b,
                   const orvella::Rect& area) {
    size_t changed = 0;
    for (int y = static_cast<int>(area.y()); y < static_cast<int>(area.maxY()); y += 2)
      for (int x0 = static_cast<int>(area.x()); x0 < static_cast<int>(area.maxX()); x0 += 2)
        changed += pixelAt(a, {double(x0), double(y)}) != pixelAt(b, {double(x0), double(y)});
    return changed;
  }
};

TEST_F(FourPaneWindowTest, APersonWatchesTwoCamerasInTheFourPaneViewAndClosesIt) {
  ASSERT_TRUE(waitUntil([&] { return list() && online("Porch") && online("Yard"); }, 60))
      << "both cameras on line";
  clickView(buttonShowing("homemenu.png"));
  ASSERT_TRUE(waitUntil([&] { return list()->isMenuShown(); }, 5));
  settle(20);  // the menu slides in
  clickView(buttonTitled(localized("fourviews")));
  auto* more = dynamic_cast<MoreViewController*>(window().content()->topPresented());
  ASSERT_NE(more, nullptr);
  ASSERT_TRUE(waitUntil([&] { return width() == 480 && height() == 320; }, 5))
      << "the window turned to landscape";

  // A click on each camera's row fills the next pane with its pictures.
  const std::pair<std::string, orvella::ImageView*> fills[] = {{"Porch", more->firstImgView.get()},
                                                               {"Yard", more->secondImgView.get()}};
  for (const auto& fill : fills) {
    CameraListCell* row = findView<CameraListCell>(*more->view(), [&](CameraListCell& c) {
      return c.NameLable && c.NameLable->text() == fill.first;
    });
    clickView(row ? row->NameLable.get() : nullptr);
    ASSERT_TRUE(waitUntil([&] { return fill.second->image() != nullptr; }, 20)) << fill.first;
  }
  std::vector<unsigned long> before, after;
  ASSERT_TRUE(screenshot("four-pane", before));
  const orvella::Rect porch = paneOnScreen(more->firstImgView.get());
  const orvella::Rect yard = paneOnScreen(more->secondImgView.get());
  // The cameras' videos are two-second loops, so two looks a fixed number of steps apart may
  // land a whole loop apart, on the same frame: the person watches until both panes move on.
  waitUntil(
      [&] {
        return x->capture(width(), height(), after) && changedIn(before, after, porch) > 50 &&
               changedIn(before, after, yard) > 50;
      },
      20);
  ASSERT_TRUE(keep("four-pane-later", after));
  for (const auto& [name, area] : {std::pair{"Porch", porch}, std::pair{"Yard", yard}}) {
    EXPECT_GT(coloursIn(after, area), 20u) << name << ": a picture, not a flat fill";
    EXPECT_GT(changedIn(before, after, area), 50u) << name << ": it moves";
  }
  // Yard's green square fills the middle of its pane; Porch's middle is the plain test pattern.
  const unsigned long yardMiddle = pixelAt(after, yard.center());
  EXPECT_LT(yardMiddle >> 16 & 0xff, 0x60u);
  EXPECT_GT(yardMiddle >> 8 & 0xff, 0xa0u);
  EXPECT_NE(pixelAt(after, porch.center()) & 0xe0e0e0, yardMiddle & 0xe0e0e0);

  clickView(buttonShowing("exitbutton.png"));
  ASSERT_TRUE(waitUntil([&] { return width() == 320 && rowNamed("Porch") != nullptr; }, 10))
      << "back on the camera list, upright";
  EXPECT_EQ(window().content()->topPresented(), window().content());
}

}  // namespace
