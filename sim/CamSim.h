// Every outside party of a P2P session in one object: 1 to 3 servers on 127.0.0.1 to 127.0.0.3
// port 32100, relay nodes, the LAN search responder on port 32108, any number of devices and
// the cameras that answer LAN device searches on port 8600, all on one event thread with seeded
// faults on every datagram.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "sim/FaultyLink.h"
#include "sim/SimCamera.h"
#include "sim/SimDevice.h"
#include "sim/SimLoop.h"
#include "sim/SimRelay.h"
#include "sim/SimSearchResponder.h"
#include "sim/SimServer.h"

namespace orvella {

struct SimConfig {
  std::vector<ServerConfig> servers{ServerConfig{}};  // 1 to 3
  std::vector<DeviceConfig> devices;
  std::vector<SearchCameraConfig> searchCameras;
  std::vector<CameraConfig> cameras;  // each behind the device of its DID
  // Whether the simulator runs relay nodes of its own; without, only relay nodes that log in to
  // its servers from elsewhere carry relayed sessions.
  bool relayNodes = true;
  Faults faults;
};

class CamSim {
 public:
  explicit CamSim(const SimConfig& config);
  ~CamSim();
  CamSim(const CamSim&) = delete;
  CamSim& operator=(const CamSim&) = delete;

  // False when a socket could not be opened (another simulator already runs here), or a device
  // or camera ID is not a device ID; error() says which.
  bool ok() const { return m_error.empty(); }
  const std::string& error() const { return m_error; }
  // The device of that ID (any spelling), or null.
  SimDevice* device(const std::string& did);
  // The camera behind that device, or null.
  SimCamera* camera(const std::string& did);

 private:
  SimDevice* find(const t_dev_id& id);
  void fail(const std::string& why);  // keeps the first reason

  SimLoop m_loop;
  std::unique_ptr<SimRelay> m_relay;
  std::vector<std::unique_ptr<SimServer>> m_servers;
  std::vector<std::unique_ptr<SimDevice>> m_devices;
  std::vector<std::unique_ptr<SimSearchResponder>> m_searchResponders;
  std::vector<std::pair<SimDevice*, std::unique_ptr<SimCamera>>> m_cameras;
  std::string m_error;
};

}  // namespace orvella
