// orvella: the application. Run it only inside scripts/netns-run (scripts/run does): the P2P
// library searches the LAN by broadcast.
//
//   orvella [--home DIR] [--phone | --tablet] [--system-version V] [--url URL]
//           [--snapshots DIR] [--seconds N] [--crash-mail ADDRESS]
//           [--seed-camera NAME,DID,USER,PWD]... [--seed-ip-camera NAME,HOST,PORT,USER,PWD]...
//
// With no desktop window in this build it runs headless; --snapshots writes what the window shows
// when the splash screen is up and when the tabs have replaced it.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/OrvellaAppDelegate.h"
#include "app/UncaughtExceptionHandler.h"
#include "app/WindowSnapshot.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Window.h"
#include "store/CameraListMgt.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;

struct Options {
  std::string url;
  std::string snapshots;
  double seconds = 0;  // 0: until interrupted
  std::vector<std::vector<std::string>> p2pCameras, ipCameras;
};

std::vector<std::string> fields(const std::string& text) {
  std::vector<std::string> out(1);
  for (char c : text) {
    if (c == ',')
      out.emplace_back();
    else
      out.back().push_back(c);
  }
  return out;
}

int usage() {
  fprintf(stderr,
          "usage: orvella [--home DIR] [--phone | --tablet] [--system-version V] [--url URL]\n"
          "               [--snapshots DIR] [--seconds N] [--crash-mail ADDRESS]\n"
          "               [--seed-camera NAME,DID,USER,PWD] "
          "[--seed-ip-camera NAME,HOST,PORT,USER,PWD]\n");
  return 2;
}

bool parse(int argc, char** argv, Options& options) {
  orvella::Application& app = orvella::Application::shared();
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--phone" || arg == "--tablet") {
      app.setDeviceKind(arg == "--phone" ? orvella::DeviceKind::Phone
                                         : orvella::DeviceKind::Tablet);
      continue;
    }
    if (i + 1 >= argc) return false;
    const std::string value = argv[++i];
    if (arg == "--home") {
      setenv("ORVELLA_HOME", value.c_str(), 1);
    } else if (arg == "--system-version") {
      app.setSystemVersion(atof(value.c_str()));
    } else if (arg == "--url") {
      options.url = value;
    } else if (arg == "--snapshots") {
      options.snapshots = value;
    } else if (arg == "--seconds") {
      options.seconds = atof(value.c_str());
    } else if (arg == "--crash-mail") {
      orvella::UserDefaults::standard().setString(kCrashReportRecipientKey, value);
    } else if (arg == "--seed-camera" && fields(value).size() == 4) {
      options.p2pCameras.push_back(fields(value));
    } else if (arg == "--seed-ip-camera" && fields(value).size() == 5) {
      options.ipCameras.push_back(fields(value));
    } else {
      return false;
    }
  }
  return true;
}

// Adds the cameras asked for that the lists do not hold yet (the Check calls answer "not listed").
void seedCameras(const Options& options) {
  if (!options.p2pCameras.empty()) {
    CameraListMgt store;
    store.selectP2PAll(true);
    for (const auto& c : options.p2pCameras)
      if (store.CheckCamere(c[1])) store.AddCamera(c[0], c[1], c[2], c[3], nullptr);
  }
  if (!options.ipCameras.empty()) {
    CameraListMgt store;
    store.selectP2PAll(false);
    for (const auto& c : options.ipCameras)
      if (store.CheckCameraIp(c[1])) store.AddIpCamera(c[0], c[1], c[2], c[3], c[4]);
  }
}

void snapshot(const Options& options, const char* name) {
  if (options.snapshots.empty()) return;
  const std::string path = options.snapshots + "/" + name;
  if (orvella::saveWindowSnapshot(*orvella::Application::shared().window(), path))
    orvella::log("snapshot %s", path.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!parse(argc, argv, options)) return usage();
  signal(SIGINT, [](int) { g_stop = 1; });
  signal(SIGTERM, [](int) { g_stop = 1; });
  seedCameras(options);

  orvella::MainLoop& loop = orvella::MainLoop::main();
  loop.adoptCurrentThread();
  orvella::Application& app = orvella::Application::shared();
  OrvellaAppDelegate delegate;
  app.setDelegate(&delegate);
  app.launch(options.url);
  loop.run(0.5);
  snapshot(options, "orvella-splash.png");

  const double start = loop.now();
  bool tabsShown = false;
  while (!g_stop && (options.seconds <= 0 || loop.now() - start < options.seconds)) {
    loop.run(0.1);
    app.window()->layoutIfNeeded();
    if (!tabsShown && app.window()->content() == delegate.navigationController.get()) {
      tabsShown = true;
      loop.run(0.5);
      app.window()->layoutIfNeeded();
      snapshot(options, "orvella-cameras.png");
    }
  }
  app.terminate();
  app.setDelegate(nullptr);
  return 0;
}
