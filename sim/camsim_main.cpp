// camsim: the simulated P2P servers, relay and devices as a program. Run it only inside
// scripts/netns-run: clients broadcast their LAN searches.
//
//   camsim [--servers N] [--server-mode I=normal|offline|invalid|refused|silent]
//          [--device ID:lan,punch,relay,mute] [--loss P] [--dup P] [--reorder P] [--delay MS]
//          [--seed S] [--seconds N] [--camera ID:USER:PWD] [--h264 FILE] [--snapshot JPEG]
//          [--log-requests 1] [--http-camera PORT,USER,PWD[,H264FILE]]
//          [--search-camera DID,NAME,ADDRESS,PORT[,MAC]]
//
// A camera stands behind the device of its ID: it streams the H.264 file given with --h264 (made
// with the ffmpeg CLI), or JPEG pictures without one. --snapshot is the JPEG picture every camera
// answers a snapshot request with. --log-requests prints every request it receives, passwords
// masked.
//
// Each --search-camera answers LAN device searches on port 8600 with its own data.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/Documents.h"
#include "sim/CamSim.h"
#include "sim/SimHttpCamera.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;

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

orvella::DeviceConfig parseDevice(const std::string& spec) {
  orvella::DeviceConfig d;
  const size_t colon = spec.find(':');
  d.did = spec.substr(0, colon);
  const std::string flags = colon == std::string::npos ? "lan,punch,relay" : spec.substr(colon + 1);
  d.lan = flags.find("lan") != std::string::npos;
  d.punch = flags.find("punch") != std::string::npos;
  d.relay = flags.find("relay") != std::string::npos;
  d.mute = flags.find("mute") != std::string::npos;
  return d;
}

orvella::CameraConfig parseCamera(const std::string& spec) {
  orvella::CameraConfig c;
  const size_t first = spec.find(':');
  c.did = spec.substr(0, first);
  if (first == std::string::npos) return c;
  const size_t second = spec.find(':', first + 1);
  c.user =
      spec.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
  if (second != std::string::npos) c.pwd = spec.substr(second + 1);
  return c;
}

// PORT,USER,PWD[,H264FILE]; the password may not hold a comma here.
bool parseHttpCamera(const std::string& spec, orvella::HttpCameraConfig* camera) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t comma; (comma = spec.find(',', start)) != std::string::npos; start = comma + 1)
    parts.push_back(spec.substr(start, comma - start));
  parts.push_back(spec.substr(start));
  if (parts.size() < 3 || parts.size() > 4) return false;
  const int port = atoi(parts[0].c_str());
  if (port <= 0 || port > 65535) return false;
  camera->port = static_cast<uint16_t>(port);
  camera->user = parts[1];
  camera->pwd = parts[2];
  if (parts.size() == 4) camera->h264Path = parts[3];
  return true;
}

int usage() {
  fprintf(stderr,
          "usage: camsim [--servers N] [--server-mode I=MODE] [--device ID:FLAGS] [--loss P]\n"
          "              [--dup P] [--reorder P] [--delay MS] [--seed S] [--seconds N]\n"
          "              [--camera ID:USER:PWD] [--h264 FILE] [--snapshot JPEG]\n"
          "              [--log-requests 1]\n"
          "              [--http-camera PORT,USER,PWD[,H264FILE]]\n"
          "              [--search-camera DID,NAME,ADDRESS,PORT[,MAC]]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  orvella::SimConfig config;
  std::vector<orvella::HttpCameraConfig> httpConfigs;
  int seconds = 0;
  std::string h264, snapshotPath, snapshot;
  bool logRequests = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (i + 1 >= argc) return usage();
    const std::string value = argv[++i];
    if (arg == "--servers") {
      const int n = atoi(value.c_str());
      if (n < 1 || n > 3) return usage();
      config.servers.resize(n);
    } else if (arg == "--server-mode") {
      const size_t eq = value.find('=');
      const int index = atoi(value.substr(0, eq).c_str());
      if (eq == std::string::npos || index < 0 || index >= 3) return usage();
      if (config.servers.size() <= static_cast<size_t>(index)) config.servers.resize(index + 1);
      if (!parseMode(value.substr(eq + 1), &config.servers[index].mode)) return usage();
    } else if (arg == "--device") {
      config.devices.push_back(parseDevice(value));
    } else if (arg == "--loss") {
      config.faults.loss = atof(value.c_str());
    } else if (arg == "--dup") {
      config.faults.duplicate = atof(value.c_str());
    } else if (arg == "--reorder") {
      config.faults.reorder = atof(value.c_str());
    } else if (arg == "--delay") {
      config.faults.delayMs = atoi(value.c_str());
    } else if (arg == "--seed") {
      config.faults.seed = strtoull(value.c_str(), nullptr, 10);
    } else if (arg == "--camera") {
      config.cameras.push_back(parseCamera(value));
    } else if (arg == "--h264") {
      if (!orvella::readFile(value, h264)) return usage();
    } else if (arg == "--snapshot") {
      if (!orvella::readFile(value, snapshot)) return usage();
      snapshotPath = value;
    } else if (arg == "--log-requests") {
      logRequests = value == "1";
    } else if (arg == "--http-camera") {
      if (!parseHttpCamera(value, &httpConfigs.emplace_back())) return usage();
    } else if (arg == "--search-camera") {
      config.searchCameras.emplace_back();
      if (!orvella::parseSearchCamera(value, &config.searchCameras.back())) return usage();
    } else if (arg == "--seconds") {
      seconds = atoi(value.c_str());
    } else {
      return usage();
    }
  }
  for (auto& camera : config.cameras) {
    camera.h264 = h264;
    camera.jpeg = h264.empty();
    camera.snapshot = snapshot;
  }
  for (auto& camera : httpConfigs) camera.jpegPath = snapshotPath;
  orvella::CamSim sim(config);
  if (!sim.ok()) {
    fprintf(stderr, "camsim: %s\n", sim.error().c_str());
    return 1;
  }
  std::vector<std::unique_ptr<orvella::SimHttpCamera>> httpCameras;
  for (const auto& c : httpConfigs) {
    httpCameras.push_back(std::make_unique<orvella::SimHttpCamera>(c));
    if (!httpCameras.back()->ok()) {
      fprintf(stderr, "camsim: cannot start the HTTP camera on port %u\n", c.port);
      return 1;
    }
  }
  std::signal(SIGINT, [](int) { g_stop = 1; });
  std::signal(SIGTERM, [](int) { g_stop = 1; });
  printf("camsim: %zu server(s), %zu device(s), %zu HTTP camera(s)\n", config.servers.size(),
         config.devices.size(), httpCameras.size());
  fflush(stdout);
  // Bounded: a day at most, or the given seconds.
  const int limit = seconds > 0 ? seconds * 10 : 24 * 3600 * 10;
  std::vector<size_t> logged(config.cameras.size(), 0);
  for (int i = 0; i < limit && !g_stop; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    for (size_t c = 0; logRequests && c < config.cameras.size(); ++c) {
      orvella::SimCamera* camera = sim.camera(config.cameras[c].did);
      const std::vector<std::string> requests =
          camera == nullptr ? std::vector<std::string>() : camera->requests();
      for (; logged[c] < requests.size(); ++logged[c])
        printf("%s: %s\n", config.cameras[c].did.c_str(), requests[logged[c]].c_str());
      fflush(stdout);
    }
  }
  return 0;
}
