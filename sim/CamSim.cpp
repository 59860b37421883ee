/*
 * Builds the simulated network from a configuration and runs it on one event loop. The constructor
 * opens sockets and creates the relay, devices, servers, search responders and cameras before it
 * starts the loop, so no handler runs on a half-built set. A failure is recorded and construction
 * goes on, so callers must check ok() before using the object.
 */
#include "sim/CamSim.h"

#include "p2p/P2PUtils.h"

namespace orvella {

CamSim::CamSim(const SimConfig& config) : m_loop(config.faults) {
  std::vector<sockaddr_in> servers;
  for (size_t i = 0; i < config.servers.size() && i < 3; ++i)
    servers.push_back(simAddr(INADDR_LOOPBACK + static_cast<uint32_t>(i), P2P_SERVER_PORT));
  m_relay = std::make_unique<SimRelay>(m_loop, servers, config.relayNodes);
  for (const auto& d : config.devices) {
    char normalised[P2P_DID_TEXT_SIZE] = {};
    // An empty result marks an ID that could not be normalised.
    _Utils_formatID(d.did.c_str(), normalised);
    if (normalised[0] == 0) fail("malformed device ID " + d.did);
    m_devices.push_back(std::make_unique<SimDevice>(m_loop, d));
  }
  for (size_t i = 0; i < servers.size(); ++i) {
    m_servers.push_back(std::make_unique<SimServer>(
        m_loop, static_cast<int>(i), config.servers[i],
        [this](const t_dev_id& id) { return find(id); }, *m_relay));
    if (!m_servers.back()->listening()) fail("cannot open a server's socket");
  }
  // The servers listen now: the relay node's first login reaches them.
  m_relay->start();
  const int lan = m_loop.open(
      INADDR_ANY, P2P_LAN_SEARCH_PORT,
      [this](const uint8_t* data, int len, const sockaddr_in& from) {
        p2p_view v{};
        if (p2p_decode(data, len, &v) != P2P_DECODE_OK || v.type != MSG_LAN_SEARCH) return;
        // One search datagram is passed to every device; undecodable data and other message types
        // are dropped above.
        for (auto& d : m_devices) d->onLanSearch(from);
      },
      true);
  if (lan < 0) fail("cannot open the LAN search socket");
  for (const auto& c : config.searchCameras) {
    m_searchResponders.push_back(std::make_unique<SimSearchResponder>(m_loop, c));
    if (!m_searchResponders.back()->listening()) fail("cannot open a LAN responder's socket");
  }
  for (const auto& c : config.cameras) {
    // Cameras keep a reference to their device, so the devices must exist first; a camera without
    // one is skipped.
    SimDevice* d = device(c.did);
    if (d == nullptr) {
      fail("no device for camera " + c.did);
      continue;
    }
    m_cameras.emplace_back(d, std::make_unique<SimCamera>(*d, c));
  }
  m_loop.start();
}

// The loop stops first so that no event reaches a camera while it is destroyed, and the cameras go
// before the devices they refer to.
CamSim::~CamSim() {
  m_loop.stop();
  m_cameras.clear();
}

void CamSim::fail(const std::string& why) {
  if (m_error.empty()) m_error = why;
}

SimDevice* CamSim::find(const t_dev_id& id) {
  for (auto& d : m_devices)
    if (d->devId() == id) return d.get();
  return nullptr;
}

SimDevice* CamSim::device(const std::string& did) {
  char normalised[P2P_DID_TEXT_SIZE] = {};
  _Utils_formatID(did.c_str(), normalised);
  t_dev_id id{};
  _Utils_str2did(normalised, &id);
  return normalised[0] ? find(id) : nullptr;
}

}  // namespace orvella

namespace orvella {

// If several cameras share a device, the first one configured is returned.
SimCamera* CamSim::camera(const std::string& did) {
  SimDevice* d = device(did);
  for (auto& [device, camera] : m_cameras)
    if (device == d && d != nullptr) return camera.get();
  return nullptr;
}

}  // namespace orvella
