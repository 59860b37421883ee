// orvella: the application. Run it only inside scripts/netns-run (scripts/run does): the P2P
// library searches the LAN by broadcast.
//
//   orvella [--home DIR] [--phone | --tablet] [--system-version V] [--url URL]
//           [--headless FILE.png] [--interval S] [--seconds N] [--crash-mail ADDRESS]
//           [--seed-camera NAME,DID,USER]... [--seed-ip-camera NAME,HOST,PORT,USER]...
//           [--seed-password-file FILE | -]
//
// It opens a desktop window; with --headless it opens none and rewrites FILE.png with the screen
// every --interval seconds (1 by default) instead. --seconds ends it after that long. The seeded
// cameras' password is the first line of FILE (readable by its owner only) or of standard input,
// never an argument: every local user can read a process's arguments.
#include <sys/stat.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "app/OrvellaAppDelegate.h"
#include "app/UncaughtExceptionHandler.h"
#include "platform/foundation/Documents.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/shell/Shell.h"
#include "platform/ui/Window.h"
#include "store/CameraListMgt.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;

void stop(int) {
  g_stop = 1;
  orvella::Shell::quit();
}

struct Options {
  std::string url;
  orvella::ShellOptions shell;
  std::vector<std::vector<std::string>> p2pCameras, ipCameras;
  std::string passwordFile;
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
          "               [--headless FILE.png] [--interval S] [--seconds N]\n"
          "               [--crash-mail ADDRESS]\n"
          "               [--seed-camera NAME,DID,USER] [--seed-ip-camera NAME,HOST,PORT,USER]\n"
          "               [--seed-password-file FILE | -]\n");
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
    } else if (arg == "--headless") {
      options.shell.headlessPNG = value;
    } else if (arg == "--interval" && atof(value.c_str()) > 0) {
      options.shell.interval = atof(value.c_str());
    } else if (arg == "--seconds" && atof(value.c_str()) >= 0) {
      options.shell.duration = atof(value.c_str());
    } else if (arg == "--crash-mail") {
      orvella::UserDefaults::standard().setString(kCrashReportRecipientKey, value);
    } else if (arg == "--seed-camera" && fields(value).size() == 3) {
      options.p2pCameras.push_back(fields(value));
    } else if (arg == "--seed-ip-camera" && fields(value).size() == 4) {
      options.ipCameras.push_back(fields(value));
    } else if (arg == "--seed-password-file") {
      options.passwordFile = value;
    } else {
      return false;
    }
  }
  const bool seeding = !options.p2pCameras.empty() || !options.ipCameras.empty();
  return seeding == !options.passwordFile.empty();
}

// The first line of the password file, or of standard input for "-"; false when a file others
// may read or write, or none, is given.
bool readSeedPassword(const std::string& file, std::string& password) {
  if (file == "-") return static_cast<bool>(std::getline(std::cin, password));
  struct stat st {};
  if (stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || (st.st_mode & 077) != 0) {
    fprintf(stderr, "orvella: %s must be a file that only its owner can read (mode 0600)\n",
            file.c_str());
    return false;
  }
  std::string bytes;
  if (!orvella::readFile(file, bytes)) return false;
  password = bytes.substr(0, bytes.find('\n'));
  return true;
}

// Adds the cameras asked for that the lists do not hold yet (the Check calls answer "not listed").
void seedCameras(const Options& options, const std::string& pwd) {
  if (!options.p2pCameras.empty()) {
    CameraListMgt store;
    store.selectP2PAll(true);
    for (const auto& c : options.p2pCameras)
      if (store.CheckCamere(c[1])) store.AddCamera(c[0], c[1], c[2], pwd, nullptr);
  }
  if (!options.ipCameras.empty()) {
    CameraListMgt store;
    store.selectP2PAll(false);
    for (const auto& c : options.ipCameras)
      if (store.CheckCameraIp(c[1])) store.AddIpCamera(c[0], c[1], c[2], c[3], pwd);
  }
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!parse(argc, argv, options)) return usage();
  std::string seedPassword;
  if (!options.passwordFile.empty() && !readSeedPassword(options.passwordFile, seedPassword))
    return 2;
  signal(SIGINT, stop);
  signal(SIGTERM, stop);
  seedCameras(options, seedPassword);

  orvella::MainLoop::main().adoptCurrentThread();
  orvella::Application& app = orvella::Application::shared();
  OrvellaAppDelegate delegate;
  app.setDelegate(&delegate);
  app.launch(options.url);
  // A stop asked for while launching is not lost to the shell's start.
  const int result = g_stop ? 0 : orvella::Shell::run(*app.window(), options.shell);
  app.terminate();
  app.setDelegate(nullptr);
  return result;
}
