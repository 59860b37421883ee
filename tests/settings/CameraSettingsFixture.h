// The settings screens against simulated cameras, on either road: a P2P camera behind its
// session in a channel manager, or an HTTP camera through the HTTP client. The menu is opened on
// the harness and the tests reach every screen through its rows, as a user does.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/NetWorkUtiles.h"
#include "core/PPPPChannelManagement.h"
#include "platform/foundation/StringTable.h"
#include "platform/render/Renderer.h"
#include "platform/test/UiHarness.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationController.h"
#include "settings/SettingViewController.h"
#include "settings/WifiPwdViewController.h"
#include "settings/WifiSettingViewController.h"
#include "settings/oDropController.h"
#include "sim/CamSim.h"
#include "sim/SimHttpCamera.h"
#include "tests/app/RunUntil.h"
#include "tests/settings/SettingsTestSupport.h"
#include "tests/sim/SimFixture.h"

namespace orvella::test {

enum class Road { P2P, HTTP };

inline std::string roadName(const ::testing::TestParamInfo<Road>& info) {
  return info.param == Road::P2P ? "P2P" : "HTTP";
}

// The session's status and its first snapshot, which shows that it takes requests.
class SessionWatch : public PPPPObjectProtocol {
 public:
  void PPPPStatus(const char*, int type, int status) override {
    if (type == 0 && status == PPPP_STATUS_ON_LINE) online = true;
  }
  void SnapshotNotify(const char*, const uint8_t*, int) override { snapshot = true; }
  std::atomic<bool> online{false};
  std::atomic<bool> snapshot{false};
};

class CameraSettingsTest : public ::testing::TestWithParam<Road> {
 protected:
  static constexpr const char* kDid = "ORVL-000001-CAMSM";
  static constexpr const char* kUser = "admin";
  static constexpr const char* kPwd = "Zq7-secret!";

  void TearDown() override {
    stopCameras();
    for (const std::string& line : ui.logLines()) {
      // Neither the camera's password nor one typed into a form reaches a log line.
      EXPECT_EQ(line.find("Zq7-secret"), std::string::npos) << line;
      EXPECT_EQ(line.find("p@ss"), std::string::npos) << line;
      if (HasFailure()) fprintf(stderr, "log: %s\n", line.c_str());
    }
  }

  bool p2p() const { return GetParam() == Road::P2P; }

  // Starts the camera of the road with these settings and networks (a P2P camera refusing the
  // sets named), and shows its menu.
  void startCameras(const std::map<std::string, std::string>& settings = {},
                    std::vector<std::string> accessPoints = {"lab-0", "lab-1", "lab-2"},
                    std::set<std::string> refusedSets = {}) {
    if (p2p()) {
      SimConfig config;
      config.devices = {lanDevice(kDid)};
      CameraConfig camera{.did = kDid, .user = kUser, .pwd = kPwd};
      camera.settings = settings;
      camera.accessPoints = std::move(accessPoints);
      camera.refusedSets = std::move(refusedSets);
      config.cameras = {camera};
      sim = std::make_unique<CamSim>(config);
      ASSERT_TRUE(sim->ok());
      ASSERT_EQ(PPPP_Initialize(initStringFor(1).c_str()), 0);
      manager = std::make_unique<CPPPPChannelManagement>();
      manager->pCameraViewController = &watch;
      ASSERT_EQ(manager->Start(kDid, kUser, kPwd), 1);
      ASSERT_TRUE(waitFor([&] { return watch.online && watch.snapshot; }, 20));
    } else {
      HttpCameraConfig config{.pwd = kPwd};
      config.settings = settings;
      config.accessPoints = std::move(accessPoints);
      http = std::make_unique<SimHttpCamera>(config);
      ASSERT_TRUE(http->ok());
      client = std::make_unique<NetWorkUtiles>();
    }
    showMenu();
  }

  // The screens go first: they leave their registrations with the manager and the client.
  void stopCameras() {
    ui.window().setContent(nullptr);
    menu.reset();
    nav.reset();
    root.reset();
    ui.pump();
    if (manager) {
      manager->StopAll();
      manager.reset();
      PPPP_DeInitialize();
    }
    sim.reset();
    client.reset();
    http.reset();
    watch.online = false;
    watch.snapshot = false;
  }

  void showMenu() {
    root = std::make_shared<ViewController>();
    nav = std::make_shared<NavigationController>(root);
    nav->setNavigationBarHidden(true);
    ui.window().setFrame(Application::shared().screenBounds());  // the device kind may have changed
    ui.show(nav);
    nav->view()->setFrame(Application::shared().applicationFrame());  // below the status bar
    menu = std::make_shared<SettingViewController>();
    menu->setM_pPPPPChannelMgt(manager.get());
    menu->setM_strDID(kDid);
    menu->setMName("Front door");
    menu->setIsP2P(p2p());
    if (!p2p()) {
      menu->setM_strIp("127.0.0.1");
      menu->setM_strPort(std::to_string(http->port()));
      menu->setM_strUser(kUser);
      menu->setM_strPwd(kPwd);
      menu->setNetUtiles(client.get());
    }
    nav->pushViewController(menu, false);
    ui.pump();
  }

  // Opens a row of the menu and returns the screen it pushed.
  template <class Screen>
  Screen* openRow(int row) {
    menu->mTableView->scrollToRow({0, row}, false);
    ui.pump();
    ui.selectRow(menu->mTableView.get(), {0, row});
    ui.advance(1);  // the push's animation
    return dynamic_cast<Screen*>(nav->topViewController());
  }

  bool waitFor(const std::function<bool()>& done, double seconds = 15) {
    return runUntil(ui, done, seconds);
  }

  // Opens the Wi-Fi screen, waits for the scan and taps the listed network `row`, which needs a
  // key: the key screen it opens, or null.
  WifiPwdViewController* openKeyScreen(int row) {
    auto* wifi = openRow<WifiSettingViewController>(0);
    if (wifi == nullptr || !waitFor([&] { return wifi->finished(); })) return nullptr;
    ui.pump();
    ui.selectRow(wifi->tableView.get(), {1, row});
    return dynamic_cast<WifiPwdViewController*>(nav->topViewController());
  }

  // The camera of the road takes requests but keeps its replies back until released.
  void holdReplies() { p2p() ? sim->camera(kDid)->holdReplies() : http->holdReplies(); }
  void releaseReplies() { p2p() ? sim->camera(kDid)->releaseReplies() : http->releaseReplies(); }

  // The camera's stored value of a reply key.
  std::string setting(const std::string& key) {
    return p2p() ? sim->camera(kDid)->setting(key) : http->settings().value(key);
  }
  int requestCount(const std::string& cgi) {
    if (!p2p()) return http->settings().requestCount(cgi);
    int count = 0;
    for (const std::string& r : sim->camera(kDid)->requests())
      if (r.rfind(cgi, 0) == 0) ++count;
    return count;
  }
  // The texts of the camera's requests of that CGI, secrets masked (P2P camera).
  std::vector<std::string> requestsOf(const std::string& cgi) {
    std::vector<std::string> found;
    for (const std::string& r : sim->camera(kDid)->requests())
      if (r.rfind(cgi, 0) == 0) found.push_back(r);
    return found;
  }

  // The screen's values in the last request of that CGI as the camera received them: the query
  // up to the camera account the request logs in with, "" when there is none.
  std::string lastRequestValues(const std::string& cgi) {
    const std::vector<std::string> raw =
        p2p() ? sim->camera(kDid)->rawRequests() : http->rawRequests();
    const std::string start = (p2p() ? "GET /" : "") + cgi + "?";
    for (auto it = raw.rbegin(); it != raw.rend(); ++it) {
      if (it->rfind(start, 0) != 0) continue;
      const size_t login = it->find("loginuse=");
      return it->substr(start.size(), login == std::string::npos ? login : login - start.size());
    }
    return "";
  }

  // The cell on screen of a row of the table, scrolled into view.
  template <class Cell>
  Cell* cellAt(TableView* table, IndexPath at) {
    table->scrollToRow(at, false);
    ui.pump();
    return dynamic_cast<Cell*>(table->cellForRow(at));
  }

  // Clears a field with the keyboard's delete key and types text into it.
  void retype(TextField* field, const std::string& text) {
    ui.type(field, "");
    for (size_t i = field->text().size(); i > 0 && !field->text().empty(); --i)
      Keyboard::shared().backspace();
    ui.type(field, text);
  }

  // Taps a row of the drop-list picker on top, which answers and pops it.
  void pick(int row) {
    auto* picker = dynamic_cast<oDropController*>(nav->topViewController());
    ASSERT_NE(picker, nullptr);
    picker->tableView->scrollToRow({0, row}, false);
    ui.pump();
    ui.selectRow(picker->tableView.get(), {0, row});
    ui.advance(1);
  }

  bool atRoot() const { return nav->topViewController() == root.get(); }

  void tapDone(NavigationBar* bar) {
    ui.tapItem(bar->topItem()->rightItem());
    ui.advance(1);
  }

  void savePicture(const std::string& name) {
    ui.advance(1);
    const char* build = std::getenv("ORVELLA_BUILD_DIR");
    const std::string folder = std::string(build && *build ? build : ".") + "/screens/settings";
    std::filesystem::create_directories(folder);
    const std::string kind =
        Application::shared().deviceKind() == DeviceKind::Tablet ? "-tablet" : "-phone";
    EXPECT_TRUE(Renderer::writePNG(*Renderer::renderWindow(ui.window()),
                                   folder + "/" + name + kind + ".png"));
  }

  TempHome home;
  UiHarness ui;
  SessionWatch watch;
  std::unique_ptr<CamSim> sim;
  std::unique_ptr<CPPPPChannelManagement> manager;
  std::unique_ptr<SimHttpCamera> http;
  std::unique_ptr<NetWorkUtiles> client;
  std::shared_ptr<ViewController> root;
  std::shared_ptr<NavigationController> nav;
  std::shared_ptr<SettingViewController> menu;
};

}  // namespace orvella::test
