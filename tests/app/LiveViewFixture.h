// The whole application with simulated P2P cameras, opened on a camera's live view by a tap on
// its row: the fixture of the live-view tests.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/CameraViewController.h"
#include "app/MyPlayToolbar.h"
#include "app/OrvellaAppDelegate.h"
#include "app/PlayViewController.h"
#include "platform/foundation/Documents.h"
#include "platform/render/Renderer.h"
#include "platform/test/UiHarness.h"
#include "sim/CamSim.h"
#include "store/CameraListMgt.h"
#include "tests/app/RunUntil.h"

namespace orvella::test {

inline constexpr const char* kPwd = "Lv9-secret!";
inline constexpr const char* kDirect = "ORVL-000021-LIVEV";

class LiveViewFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    char folder[] = "/tmp/orvella-liveview-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    home = folder;
    setenv("ORVELLA_HOME", folder, 1);
  }
  void TearDown() override {
    ui.window().setContent(nullptr);
    delegate.reset();
    sim.reset();
    for (const std::string& line : ui.logLines())
      EXPECT_EQ(line.find("Lv9-secret"), std::string::npos) << line;
    std::filesystem::remove_all(home);
  }

  // One punched-through camera in the list, streaming what camera says.
  void startCamera(CameraConfig camera) {
    SimConfig config;
    config.servers.resize(3);
    config.devices.push_back({.did = kDirect, .punch = true});
    camera.did = kDirect;
    camera.pwd = kPwd;
    config.cameras.push_back(std::move(camera));
    sim = std::make_unique<CamSim>(config);
    ASSERT_TRUE(sim->ok());
    CameraListMgt seed;
    seed.selectP2PAll(true);
    ASSERT_TRUE(seed.AddCamera("Porch", kDirect, "admin", kPwd, nullptr));
  }

  bool waitFor(const std::function<bool()>& pred, double seconds = 20) {
    return runUntil(ui, pred, seconds);
  }
  CameraEntryPtr entry(int row) { return delegate->m_pCameraListMgt->GetCameraAtIndex(row); }
  PlayViewController* live() { return dynamic_cast<PlayViewController*>(ui.window().content()); }
  bool backOnList() { return ui.window().content() == delegate->navigationController.get(); }
  bool logged(const std::string& line) const { return ui.logged(line); }

  // Launches the application, waits until the row's camera is on line and opens its live view
  // with a tap.
  PlayViewController* openLiveView(int row) {
    delegate = std::make_unique<OrvellaAppDelegate>();
    if (!ui.launch(*delegate) || !waitFor([&] { return backOnList(); })) return nullptr;
    if (!waitFor([&] { return entry(row)->ppppstatus == 2; })) return nullptr;
    ui.selectRow(delegate->cameraViewController->cameraList.get(), {1, row});
    return live();
  }
  // Until the first picture shows (on the GL view for H.264 video, which exists by then).
  bool waitForPictures(PlayViewController* view) {
    return waitFor([&] { return view->isPlaying() && view->progressView->isHidden(); });
  }

  // Draws the screen as the user sees it, turned upright, into <build>/screens/liveview/<name>.png.
  void savePicture(const std::string& name) {
    ui.pump();
    const char* build = std::getenv("ORVELLA_BUILD_DIR");
    const std::string folder = std::string(build && *build ? build : ".") + "/screens/liveview";
    std::filesystem::create_directories(folder);
    // The live view upright, as the user holds the phone.
    View& view = *ui.window().content()->view();
    const Transform turned = view.transform();
    view.setTransform({});
    const ImagePtr screen = Renderer::renderView(view);
    view.setTransform(turned);
    EXPECT_TRUE(screen && Renderer::writePNG(*screen, folder + "/" + name + ".png")) << name;
  }

  std::string home;
  UiHarness ui;
  std::unique_ptr<CamSim> sim;
  std::unique_ptr<OrvellaAppDelegate> delegate;
};

}  // namespace orvella::test
