// camsim: the simulated P2P servers, relay and devices as a program. Run it only inside
// scripts/netns-run: clients broadcast their LAN searches.
//
//   camsim [OPTION]...   (camsim --help lists them)
//
// A camera stands behind the device of its ID: it streams an H.264 file given with --h264 (made
// with the ffmpeg CLI; several files go to the cameras in turn, so that their pictures differ), or
// JPEG pictures without one; with a file its SD card holds 330 recordings of it, with sound, on
// three days from 2026-12-01. --snapshot is the JPEG picture every camera answers a snapshot
// request with. --log-requests prints every request it receives, passwords masked.
// --password-file gives every camera the first line of FILE as its password, in place of the one
// in its option, so that no password need stand in the process list.
//
// Each --search-camera answers LAN device searches on port 8600 with its own data.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/CommandLine.h"
#include "platform/foundation/Documents.h"
#include "sim/CamSim.h"
#include "sim/SimHttpCamera.h"
#include "sim/SimSdCard.h"

namespace {

// The signal handlers only set this flag, the one kind of object they may portably write; main
// looks at it every 100 ms.
volatile std::sig_atomic_t g_stop = 0;

// Three days of 110, the number a day that main passes to makeSdCard(); change one and the number
// of days changes.
constexpr int kSdRecordings = 330;
constexpr time_t kSdFirstDay = 1796083200;  // 2026-12-01 UTC

// The name must match exactly, case included; *mode is left as it was when none does.
bool parseMode(const std::string& text, orvella::ServerMode* mode) {
  using orvella::ServerMode;
  static const std::pair<const char*, ServerMode> kModes[] = {{"normal", ServerMode::Normal},
                                                              {"offline", ServerMode::Offline},
                                                              {"invalid", ServerMode::InvalidId},
                                                              {"refused", ServerMode::Refused},
                                                              {"silent", ServerMode::Silent}};
  for (auto& [name, m] : kModes) {
    if (text == name) {
      *mode = m;
      return true;
    }
  }
  return false;
}

// Does not fail: a text without a colon is all ID and gets the three default paths. With a colon
// only the flags named are on, so "X:lan,mute" has no punch or relay, and "X:" has no path at all.
orvella::DeviceConfig parseDevice(const std::string& spec) {
  orvella::DeviceConfig d;
  const size_t colon = spec.find(':');
  d.did = spec.substr(0, colon);
  const std::string flags = colon == std::string::npos ? "lan,punch,relay" : spec.substr(colon + 1);
  // Flags are looked for anywhere in the text, so neither their order nor the separator matters.
  d.lan = flags.find("lan") != std::string::npos;
  d.punch = flags.find("punch") != std::string::npos;
  d.relay = flags.find("relay") != std::string::npos;
  d.mute = flags.find("mute") != std::string::npos;
  return d;
}

// Splits at the first two colons only, so a password may hold more of them: "ID:joe:a:b" gives the
// password "a:b". An ID alone keeps the default account of CameraConfig.
orvella::CameraConfig parseCamera(const std::string& spec) {
  orvella::CameraConfig c;
  const size_t first = spec.find(':');
  c.did = spec.substr(0, first);
  if (first == std::string::npos) return c;
  const size_t second = spec.find(':', first + 1);
  // The length leaves out both colons: in "AB:joe:x" they stand at 2 and 6, and 6 - 2 - 1 takes
  // the three letters of "joe".
  c.user =
      spec.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
  if (second != std::string::npos) c.pwd = spec.substr(second + 1);
  return c;
}

// PORT,USER,PWD[,H264FILE]; the password may not hold a comma here.
bool parseHttpCamera(const std::string& spec, orvella::HttpCameraConfig* camera) {
  std::vector<std::string> parts;
  size_t start = 0;
  // Empty parts are kept, so "8080,admin," has three parts and an empty password. The text after
  // the last comma is added below the loop.
  for (size_t comma; (comma = spec.find(',', start)) != std::string::npos; start = comma + 1)
    parts.push_back(spec.substr(start, comma - start));
  parts.push_back(spec.substr(start));
  if (parts.size() < 3 || parts.size() > 4) return false;
  // atoi gives 0 for a text that does not start with a number, and 0 is refused here, though the
  // config itself would take it as a free port.
  const int port = atoi(parts[0].c_str());
  if (port <= 0 || port > 65535) return false;
  camera->port = static_cast<uint16_t>(port);
  camera->user = parts[1];
  camera->pwd = parts[2];
  // Without a fourth part the path stays empty, and the camera makes its own test pattern.
  if (parts.size() == 4) camera->h264Path = parts[3];
  return true;
}

// Written by hand beside kOptions and apply(): a new option needs an entry in all three, and an id
// in OptionId.
constexpr const char* kUsage =
    "usage: camsim [OPTION]...\n"
    "The simulated P2P servers, relay, cameras and LAN responders. Run it inside "
    "scripts/netns-run.\n"
    "\n"
    "  --servers N              P2P servers on 127.0.0.1..127.0.0.N, UDP 32100 (1 to 3)\n"
    "  --server-mode I=MODE     server I (0 to 2): normal, offline, invalid, refused or silent\n"
    "  --device ID[:FLAGS]      a P2P device; FLAGS from lan,punch,relay,mute (all three paths\n"
    "                           by default) (repeatable)\n"
    "  --camera ID:USER[:PWD]   a camera behind device ID with that account (repeatable)\n"
    "  --password-file FILE     every camera's password: the first line of FILE\n"
    "  --h264 FILE              the H.264 stream the cameras send (else JPEG pictures);\n"
    "                           repeated, the cameras take the files in turn\n"
    "  --snapshot JPEG          the picture the cameras answer a snapshot request with\n"
    "  --http-camera PORT,USER,PWD[,H264FILE]\n"
    "                           a camera reached by address on 127.0.0.1:PORT (repeatable)\n"
    "  --search-camera DID,NAME,ADDRESS,PORT[,MAC]\n"
    "                           an answer to LAN device searches on port 8600 (repeatable)\n"
    "  --loss P, --dup P, --reorder P\n"
    "                           chance (0 to 1) that a datagram is lost, sent twice, reordered\n"
    "  --delay MS               delay of every datagram\n"
    "  --seed S                 seed of the faults above\n"
    "  --log-requests 1         print every request a camera receives, passwords masked\n"
    "  --seconds N              quit after N seconds (default: a day, or until stopped)\n"
    "  -h, --help               print this help and exit\n"
    "      --version            print the version and exit\n";

// Ids start above 255 so that they cannot be mistaken for the character of a short option such as
// -h.
enum OptionId {
  kServers = 256,
  kServerMode,
  kDevice,
  kCamera,
  kPasswordFile,
  kH264,
  kSnapshot,
  kHttpCamera,
  kSearchCamera,
  kLoss,
  kDup,
  kReorder,
  kDelay,
  kSeed,
  kLogRequests,
  kSeconds
};

// With a null flag pointer getopt_long returns the id in the last column, the one apply() switches
// on. The row of zeros marks the end of the table and must stay last.
constexpr option kOptions[] = {{"servers", required_argument, nullptr, kServers},
                               {"server-mode", required_argument, nullptr, kServerMode},
                               {"device", required_argument, nullptr, kDevice},
                               {"camera", required_argument, nullptr, kCamera},
                               {"password-file", required_argument, nullptr, kPasswordFile},
                               {"h264", required_argument, nullptr, kH264},
                               {"snapshot", required_argument, nullptr, kSnapshot},
                               {"http-camera", required_argument, nullptr, kHttpCamera},
                               {"search-camera", required_argument, nullptr, kSearchCamera},
                               {"loss", required_argument, nullptr, kLoss},
                               {"dup", required_argument, nullptr, kDup},
                               {"reorder", required_argument, nullptr, kReorder},
                               {"delay", required_argument, nullptr, kDelay},
                               {"seed", required_argument, nullptr, kSeed},
                               {"log-requests", required_argument, nullptr, kLogRequests},
                               {"seconds", required_argument, nullptr, kSeconds},
                               {"help", no_argument, nullptr, orvella::kHelpOption},
                               {"version", no_argument, nullptr, orvella::kVersionOption},
                               {nullptr, 0, nullptr, 0}};

// What the command line gathers. main combines the parts only after the last option is read, so
// --password-file and --h264 reach cameras named before or after them.
struct Options {
  orvella::SimConfig config;
  std::vector<orvella::HttpCameraConfig> httpConfigs;
  // 0 stands for the default limit of a day.
  int seconds = 0;
  // The contents of the files, not their paths.
  std::vector<std::string> h264;
  // The picture is kept both ways: the cameras behind devices get its bytes, the HTTP cameras its
  // path.
  std::string snapshotPath, snapshot, filePassword;
  bool logRequests = false;
};

// Builds texts such as "--servers wants 1, 2 or 3, not '7'".
std::string wants(const char* option, const char* what, const char* value) {
  return std::string(option) + " wants " + what + ", not '" + value + "'";
}

// Applies one option: an empty answer, or the message of a usage error.
std::string apply(int id, const char* value, Options& o) {
  double number = 0;
  switch (id) {
    // The number is parsed as a double, so the comparison with its whole part refuses 2.5, which
    // the range alone would let through.
    case kServers:
      if (!orvella::parseNumber(value, 1, 3, number) || number != static_cast<int>(number))
        return wants("--servers", "1, 2 or 3", value);
      // Modes already set for the servers that remain are kept; those of servers beyond the new
      // count are dropped.
      o.config.servers.resize(static_cast<size_t>(number));
      return "";
    case kServerMode: {
      const std::string text = value;
      const size_t eq = text.find('=');
      // The equals sign must be the second character, which leaves exactly one digit for the
      // index: "1=silent" passes, "10=silent" does not.
      if (eq == std::string::npos || eq != 1 || text[0] < '0' || text[0] > '2')
        return wants("--server-mode", "I=MODE with I from 0 to 2", value);
      const size_t index = static_cast<size_t>(text[0] - '0');
      // Only ever grows the list, so the option works without --servers: "2=silent" makes sure of
      // three servers, and any added before it keep the Normal mode.
      if (o.config.servers.size() <= index) o.config.servers.resize(index + 1);
      if (!parseMode(text.substr(eq + 1), &o.config.servers[index].mode))
        return wants("--server-mode", "normal, offline, invalid, refused or silent", value);
      return "";
    }
    case kDevice:
      o.config.devices.push_back(parseDevice(value));
      return "";
    case kCamera:
      o.config.cameras.push_back(parseCamera(value));
      return "";
    case kPasswordFile:
      if (!orvella::readFile(value, o.filePassword)) return std::string("cannot read ") + value;
      // Without a newline find gives npos and the whole file is taken. An empty first line leaves
      // the password empty, which main treats as no password given.
      o.filePassword = o.filePassword.substr(0, o.filePassword.find('\n'));
      return "";
    case kH264:
      // Each use adds one file, in the order of the command line; main hands them out in that
      // order.
      return orvella::readFile(value, o.h264.emplace_back()) ? ""
                                                             : std::string("cannot read ") + value;
    case kSnapshot:
      o.snapshotPath = value;
      return orvella::readFile(value, o.snapshot) ? "" : std::string("cannot read ") + value;
    case kHttpCamera:
      return parseHttpCamera(value, &o.httpConfigs.emplace_back())
                 ? ""
                 : wants("--http-camera", "PORT,USER,PWD[,H264FILE]", value);
    case kSearchCamera:
      o.config.searchCameras.emplace_back();
      return orvella::parseSearchCamera(value, &o.config.searchCameras.back())
                 ? ""
                 : wants("--search-camera", "DID,NAME,ADDRESS,PORT[,MAC]", value);
    // The three chances share one range check; the id then picks the message or the field to set.
    case kLoss:
    case kDup:
    case kReorder: {
      if (!orvella::parseNumber(value, 0, 1, number))
        return wants(id == kLoss  ? "--loss"
                     : id == kDup ? "--dup"
                                  : "--reorder",
                     "a chance from 0 to 1", value);
      // A reference, so that the assignment below writes into the faults themselves.
      double& chance = id == kLoss  ? o.config.faults.loss
                       : id == kDup ? o.config.faults.duplicate
                                    : o.config.faults.reorder;
      chance = number;
      return "";
    }
    case kDelay:
      if (!orvella::parseNumber(value, 0, 60000, number))
        return wants("--delay", "milliseconds", value);
      // A fraction is cut off: 12.7 becomes 12 ms.
      o.config.faults.delayMs = static_cast<int>(number);
      return "";
    case kSeed:
      // The upper bound lies below the largest uint64_t, about 1.8e19, so the cast cannot
      // overflow.
      if (!orvella::parseNumber(value, 0, 1e18, number)) return wants("--seed", "a number", value);
      o.config.faults.seed = static_cast<uint64_t>(number);
      return "";
    case kLogRequests:
      // Only the exact text "1" turns the log on; any other value leaves it off without a message.
      o.logRequests = std::string(value) == "1";
      return "";
    case kSeconds:
      if (!orvella::parseNumber(value, 0, 24 * 3600, number))
        return wants("--seconds", "seconds", value);
      o.seconds = static_cast<int>(number);
      return "";
    default:
      return "unknown option";
  }
}

}  // namespace

// Reads the options, completes the camera configs, starts the simulation and then the HTTP
// cameras, and waits for the time limit or a signal. A part that cannot start ends the program
// with status 1.
int main(int argc, char** argv) {
  Options options;
  // A value means that the program is to end now with that status; an empty optional lets it go
  // on.
  if (const std::optional<int> exitStatus = orvella::parseCommandLine(
          argc, argv, kOptions, "camsim", kUsage, ORVELLA_VERSION,
          [&](int id, const char* value) { return apply(id, value, options); }))
    return *exitStatus;
  orvella::SimConfig& config = options.config;
  std::vector<orvella::HttpCameraConfig>& httpConfigs = options.httpConfigs;
  const std::vector<std::string>& h264 = options.h264;
  const std::string &snapshot = options.snapshot, &snapshotPath = options.snapshotPath,
                    &filePassword = options.filePassword;
  const int seconds = options.seconds;
  const bool logRequests = options.logRequests;
  // The configs must be complete before CamSim is built from them below.
  for (size_t i = 0; i < config.cameras.size(); ++i) {
    orvella::CameraConfig& camera = config.cameras[i];
    if (!filePassword.empty()) camera.pwd = filePassword;
    // With two files and three cameras, the cameras get the first, the second and the first again.
    if (!h264.empty()) camera.h264 = h264[i % h264.size()];
    // Pictures are sent only when no video was given at all.
    camera.jpeg = h264.empty();
    camera.snapshot = snapshot;
    // Recordings of the same video on three days: two pages of the phone's list.
    if (!h264.empty())
      camera.sdFiles = orvella::makeSdCard(camera.h264, kSdRecordings, 110, kSdFirstDay);
  }
  // The --h264 files are not used here: an HTTP camera has its video path from its own option.
  for (auto& camera : httpConfigs) {
    camera.jpegPath = snapshotPath;
    if (!filePassword.empty()) camera.pwd = filePassword;
  }
  orvella::CamSim sim(config);
  if (!sim.ok()) {
    fprintf(stderr, "camsim: %s\n", sim.error().c_str());
    return 1;
  }
  // Held by pointer because a SimHttpCamera can be neither copied nor moved, which a growing
  // vector would need. Declared after sim, so these cameras are destroyed first.
  std::vector<std::unique_ptr<orvella::SimHttpCamera>> httpCameras;
  for (const auto& c : httpConfigs) {
    httpCameras.push_back(std::make_unique<orvella::SimHttpCamera>(c));
    if (!httpCameras.back()->ok()) {
      fprintf(stderr, "camsim: cannot start the HTTP camera on port %u\n", c.port);
      return 1;
    }
  }
  // Set only once everything has started; until then a signal has its usual effect and ends the
  // program at once.
  std::signal(SIGINT, [](int) { g_stop = 1; });
  std::signal(SIGTERM, [](int) { g_stop = 1; });
  printf("camsim: %zu server(s), %zu device(s), %zu HTTP camera(s)\n", config.servers.size(),
         config.devices.size(), httpCameras.size());
  // Output to a pipe or file is held in a buffer, so without this a script waiting for the line
  // would not see it.
  fflush(stdout);
  // Bounded: a day at most, or the given seconds.
  const int limit = seconds > 0 ? seconds * 10 : 24 * 3600 * 10;
  // For each camera, how many of its requests have been printed so far.
  std::vector<size_t> logged(config.cameras.size(), 0);
  // Each round sleeps 100 ms, so --seconds 5 makes 50 rounds, and a signal is noticed at the next
  // check of the flag.
  for (int i = 0; i < limit && !g_stop; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    for (size_t c = 0; logRequests && c < config.cameras.size(); ++c) {
      // Looked up by ID each round; a null result counts as no requests and prints nothing.
      orvella::SimCamera* camera = sim.camera(config.cameras[c].did);
      const std::vector<std::string> requests =
          camera == nullptr ? std::vector<std::string>() : camera->requests();
      // The list holds the old requests too, so printing resumes at the count: with 3 printed and
      // 5 in the list, entries 3 and 4 follow.
      for (; logged[c] < requests.size(); ++logged[c])
        printf("%s: %s\n", config.cameras[c].did.c_str(), requests[logged[c]].c_str());
      fflush(stdout);
    }
  }
  return 0;
}
