// orvella: the application.
//
//   orvella [OPTION]...   (orvella --help lists them)
//
// It opens a desktop window; with --headless it opens none and rewrites FILE.png with the screen
// every --interval seconds instead. The seeded cameras' password is read from a file (readable by
// its owner only) or standard input, never an argument: every local user can read a process's
// arguments. The P2P library searches the LAN by broadcast, so runs against the simulated cameras
// stay inside scripts/netns-run (scripts/run does that); real cameras need a plain run.
#include <malloc.h>
#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/CameraViewController.h"
#include "app/MoreViewController.h"
#include "app/OrvellaAppDelegate.h"
#include "app/UncaughtExceptionHandler.h"
#include "platform/foundation/CommandLine.h"
#include "platform/foundation/Documents.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/LogFile.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/Resources.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/render/PangoTextMeasurer.h"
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
  std::string crashMail;
  bool verbose = false;
  bool fourPanes = false;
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

constexpr double kFourPanesPoll = 1.0;
constexpr int kFourPanesPolls = 120;
constexpr double kFourPanesTapEvery = 5.0;
constexpr int kFourPanesTapRounds = 12;

constexpr const char* kUsage =
    "usage: orvella [OPTION]...\n"
    "Watch and manage network cameras.\n"
    "\n"
    "  --home DIR               data folder (default $ORVELLA_HOME, else\n"
    "                           $XDG_DATA_HOME/orvella, else ~/.local/share/orvella)\n"
    "  --phone, --tablet        phone (320x480) or tablet (768x1024) screens; phone by default\n"
    "  --system-version V       the phone system version the screens follow (a number, e.g. 7.0;\n"
    "                           below 4.5 pictures stand in for the video view)\n"
    "  --url URL                the address the application is opened with at launch\n"
    "  --headless FILE.png      no window: rewrite FILE.png with the screen every --interval\n"
    "  --interval S             seconds between headless pictures (default 1)\n"
    "  --seconds N              quit after N seconds (default: run until closed)\n"
    "  --four-panes             open the four-pane view once the camera list is up (soak runs)\n"
    "  --crash-mail ADDRESS     who the crash report mail is addressed to (no default);\n"
    "                           remembered for later runs\n"
    "  --seed-camera NAME,DID,USER\n"
    "                           add a P2P camera to the list if it is not there (repeatable)\n"
    "  --seed-ip-camera NAME,HOST,PORT,USER\n"
    "                           add a camera reached by address (repeatable)\n"
    "  --seed-password-file FILE\n"
    "                           the seeded cameras' password: the first line of FILE (mode\n"
    "                           0600), or of standard input for -\n"
    "  -v, --verbose            print every log line on standard error instead of the log\n"
    "  -h, --help               print this help and exit\n"
    "      --version            print the version and exit\n"
    "\n"
    "Log: orvella.log in $ORVELLA_HOME (or --home) when set, else in $XDG_STATE_HOME/orvella,\n"
    "else ~/.local/state/orvella; the run before keeps its log as orvella.log.1.\n"
    "\n"
    "For real cameras run it plainly. The private network namespace (scripts/netns-run, which\n"
    "scripts/run uses) is for the simulated cameras: no real camera can be reached inside it.\n"
    "\n"
    "Environment: ORVELLA_HOME, XDG_DATA_HOME, XDG_STATE_HOME, HOME (data and log folders);\n"
    "XDG_CONFIG_HOME (user-dirs.dirs: saved pictures go to XDG_PICTURES_DIR/Orvella, else\n"
    "~/Pictures/Orvella); ORVELLA_LANG, LC_ALL, LC_MESSAGES, LANG (\"zh...\" shows Chinese\n"
    "texts); DISPLAY, WAYLAND_DISPLAY (the window; without either only --headless runs);\n"
    "ORVELLA_RESOURCES, ORVELLA_IMAGES (resource folders; else ../share/orvella beside the\n"
    "program, else the build's own); ORVELLA_SCAN_IMAGE (the picture the QR scanner reads).\n";

enum OptionId {
  kHome = 256,
  kPhone,
  kTablet,
  kSystemVersion,
  kUrl,
  kHeadless,
  kInterval,
  kSeconds,
  kFourPanes,
  kCrashMail,
  kSeedCamera,
  kSeedIpCamera,
  kSeedPasswordFile
};

constexpr option kOptions[] = {
    {"home", required_argument, nullptr, kHome},
    {"phone", no_argument, nullptr, kPhone},
    {"tablet", no_argument, nullptr, kTablet},
    {"system-version", required_argument, nullptr, kSystemVersion},
    {"url", required_argument, nullptr, kUrl},
    {"headless", required_argument, nullptr, kHeadless},
    {"interval", required_argument, nullptr, kInterval},
    {"seconds", required_argument, nullptr, kSeconds},
    {"four-panes", no_argument, nullptr, kFourPanes},
    {"crash-mail", required_argument, nullptr, kCrashMail},
    {"seed-camera", required_argument, nullptr, kSeedCamera},
    {"seed-ip-camera", required_argument, nullptr, kSeedIpCamera},
    {"seed-password-file", required_argument, nullptr, kSeedPasswordFile},
    {"verbose", no_argument, nullptr, 'v'},
    {"help", no_argument, nullptr, orvella::kHelpOption},
    {"version", no_argument, nullptr, orvella::kVersionOption},
    {nullptr, 0, nullptr, 0}};

// Applies one option; an empty answer, or the message of a usage error.
std::string apply(int id, const char* value, Options& options) {
  orvella::Application& app = orvella::Application::shared();
  double number = 0;
  switch (id) {
    case kHome:
      setenv("ORVELLA_HOME", value, 1);
      return "";
    case kPhone:
    case kTablet:
      app.setDeviceKind(id == kPhone ? orvella::DeviceKind::Phone : orvella::DeviceKind::Tablet);
      return "";
    case kSystemVersion:
      if (!orvella::parseNumber(value, 0.1, 99, number))
        return "--system-version wants a version number such as 7.0, not '" + std::string(value) +
               "'";
      app.setSystemVersion(number);
      return "";
    case kUrl:
      options.url = value;
      return "";
    case kHeadless:
      options.shell.headlessPNG = value;
      return "";
    case kInterval:
      if (!orvella::parseNumber(value, 0.01, 3600, number))
        return "--interval wants a number of seconds above 0, not '" + std::string(value) + "'";
      options.shell.interval = number;
      return "";
    case kSeconds:
      if (!orvella::parseNumber(value, 0, 1e9, number))
        return "--seconds wants a number of seconds, not '" + std::string(value) + "'";
      options.shell.duration = number;
      return "";
    case kFourPanes:
      options.fourPanes = true;
      return "";
    case kCrashMail:
      options.crashMail = value;
      return "";
    case kSeedCamera:
      if (fields(value).size() != 3) return "--seed-camera wants NAME,DID,USER";
      options.p2pCameras.push_back(fields(value));
      return "";
    case kSeedIpCamera:
      if (fields(value).size() != 4) return "--seed-ip-camera wants NAME,HOST,PORT,USER";
      options.ipCameras.push_back(fields(value));
      return "";
    case kSeedPasswordFile:
      options.passwordFile = value;
      return "";
    case 'v':
      options.verbose = true;
      return "";
    default:
      return "unknown option";
  }
}

// Nothing to go on and run, or the status to exit with: 2 after a usage error, 0 after --help or
// --version.
std::optional<int> parse(int argc, char** argv, Options& options) {
  const std::optional<int> done = orvella::parseCommandLine(
      argc, argv, kOptions, "orvella", kUsage, ORVELLA_VERSION,
      [&](int id, const char* value) { return apply(id, value, options); });
  if (done) return done;
  const bool seeding = !options.p2pCameras.empty() || !options.ipCameras.empty();
  if (seeding && options.passwordFile.empty())
    return orvella::usageError("orvella", "seeded cameras need --seed-password-file");
  if (!seeding && !options.passwordFile.empty())
    return orvella::usageError("orvella",
                               "--seed-password-file goes with --seed-camera or --seed-ip-camera");
  return std::nullopt;
}

// Without --verbose the log lines, which follow every frame and request, go to the log file; the
// terminal keeps only what the program itself has to say.
void routeLog(bool verbose) {
  std::string error;
  if (!verbose && !orvella::routeLogToFile(orvella::logFolderPath(), error))
    fprintf(stderr, "orvella: %s; log lines go to standard error\n", error.c_str());
}

// Without a display SDL would fall back to drawing nowhere, and the run would show nothing.
bool displayNamed() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
    if (const char* value = std::getenv(name); value && *value) return true;
  return false;
}

// One sentence on standard error and false when the program cannot start here.
bool canStart(const Options& options) {
  if (const std::string problem = orvella::resourcesProblem(); !problem.empty()) {
    fprintf(stderr, "orvella: %s; reinstall Orvella or set ORVELLA_RESOURCES to a complete copy.\n",
            problem.c_str());
    return false;
  }
  if (options.shell.headlessPNG.empty() && !displayNamed()) {
    fputs(
        "orvella: there is no display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY "
        "is set); run it on a desktop, or with --headless FILE.png.\n",
        stderr);
    return false;
  }
  return true;
}

// The window's run; a window that cannot open says why on standard error too.
int runShell(orvella::Window& window, const orvella::ShellOptions& options) {
  orvella::Shell shell(options);
  const int status = shell.run(window);
  if (status != 0)
    fprintf(stderr, "orvella: cannot open the window: %s.\n", shell.openError().c_str());
  return status;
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

// A finger on the centre of each of the four-pane view's first four camera rows.
void tapCameraRows(MoreViewController& more, orvella::Window& window) {
  for (int row = 0; row < MoreViewController::kPanes; ++row) {
    orvella::TableViewCell* cell = more.cameraList->cellForRow(orvella::IndexPath{0, row});
    if (!cell) continue;
    const orvella::Point at = cell->convertToWindow(cell->bounds().center());
    window.sendTouches(orvella::Window::Phase::Began, {at});
    window.sendTouches(orvella::Window::Phase::Ended, {at});
  }
}

// Opens the four-pane view once the camera list is on screen, then taps the camera rows as a
// person would until their cameras have had time to come on line: a camera that is on line goes
// into a free pane, one already shown only gets a toast.
void showFourPanes(OrvellaAppDelegate& delegate, orvella::Window& window, int waited = 0) {
  orvella::MainLoop::main().after(kFourPanesPoll, &delegate, [&delegate, &window, waited] {
    const auto& list = delegate.cameraViewController;
    if (!list || !list->isViewLoaded() || list->view()->window() == nullptr) {
      if (waited < kFourPanesPolls) showFourPanes(delegate, window, waited + 1);
      return;
    }
    std::weak_ptr<MoreViewController> more = list->openMoreView();
    for (int round = 1; round <= kFourPanesTapRounds; ++round) {
      orvella::MainLoop::main().after(round * kFourPanesTapEvery, &delegate, [more, &window] {
        if (auto shown = more.lock()) tapCameraRows(*shown, window);
      });
    }
  });
}

}  // namespace

int main(int argc, char** argv) {
  // Every reconnect starts a camera's threads anew, and glibc gives new threads arenas of their
  // own that keep what was freed in them: resident memory grew by about half a megabyte per
  // reconnect of four cameras. A few shared arenas reuse that memory instead.
  mallopt(M_ARENA_MAX, 4);
  Options options;
  if (const std::optional<int> exitStatus = parse(argc, argv, options)) return *exitStatus;
  std::string seedPassword;
  if (!options.passwordFile.empty() && !readSeedPassword(options.passwordFile, seedPassword))
    return 2;
  if (!canStart(options)) return 1;
  routeLog(options.verbose);
  // A closed terminal ends the run as orderly as Ctrl-C.
  for (int signalNumber : {SIGINT, SIGTERM, SIGHUP}) signal(signalNumber, stop);
  if (!options.crashMail.empty())
    orvella::UserDefaults::standard().setString(kCrashReportRecipientKey, options.crashMail);
  seedCameras(options, seedPassword);

  orvella::installPangoTextMeasurer();
  orvella::MainLoop::main().adoptCurrentThread();
  orvella::Application& app = orvella::Application::shared();
  OrvellaAppDelegate delegate;
  app.setDelegate(&delegate);
  app.launch(options.url);
  if (options.fourPanes) showFourPanes(delegate, *app.window());
  // A stop asked for while launching is not lost to the shell's start.
  const int result = g_stop ? 0 : runShell(*app.window(), options.shell);
  app.terminate();
  app.setDelegate(nullptr);
  return result;
}
