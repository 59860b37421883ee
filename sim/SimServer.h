// A simulated P2P server on UDP 32100: answers hellos, P2P requests, relay-node logins, relay list
// requests and relay requests for the devices it knows, or refuses them, or stays silent.
#pragma once

#include <netinet/in.h>

#include <cstdint>
#include <functional>
#include <optional>

#include "p2p/P2PMessage.h"
#include "sim/SimLoop.h"

namespace orvella {

class SimDevice;
class SimRelay;

enum class ServerMode {
  Normal,     // knows the devices; an unknown ID is answered "invalid ID"
  Offline,    // every device is "not on line"
  InvalidId,  // every ID is "invalid"
  Refused,    // accepts P2P requests but refuses every relay request
  Silent,     // answers nothing
};

struct ServerConfig {
  ServerMode mode = ServerMode::Normal;
  // Network detection fixtures: report this public IPv4 address (host order) instead of the
  // sender's, and answer hellos from this address instead of the server's own.
  std::optional<uint32_t> reportedIp;
  std::optional<sockaddr_in> helloFrom;
  // Answers hellos this much later, so that its answers come after another server's.
  int helloDelayMs = 0;
};

class SimServer {
 public:
  using FindDevice = std::function<SimDevice*(const t_dev_id&)>;

  SimServer(SimLoop& loop, int index, const ServerConfig& config, FindDevice find, SimRelay& relay);
  bool listening() const { return m_sock >= 0; }

 private:
  void onDatagram(const uint8_t* data, int len, const sockaddr_in& from);
  void answer(const sockaddr_in& to, const std::function<int(p2p_message*)>& pack);
  // Through the faults, or straight and delayMs later when it is not 0.
  void send(int sock, const sockaddr_in& to, const std::function<int(p2p_message*)>& pack,
            int delayMs = 0);
  uint32_t verdict(SimDevice* device) const;

  SimLoop& m_loop;
  ServerConfig m_config;
  FindDevice m_find;
  SimRelay& m_relay;
  int m_sock = -1;
  int m_helloSock = -1;
};

}  // namespace orvella
