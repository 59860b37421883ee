// The simulated relay node: hands out a port per pair of ends, introduces the two ends once both
// have answered their hello-to order, then forwards their session traffic. A client asks for a
// port once per server that listed the relay; all its asks before the introduction get the same
// pair, so that both ends meet on the one port the client keeps.
#pragma once

#include <netinet/in.h>

#include <map>
#include <memory>

#include "p2p/P2PMessage.h"
#include "sim/SimLoop.h"

namespace orvella {

class SimRelay {
 public:
  explicit SimRelay(SimLoop& loop);
  sockaddr_in address() const;

 private:
  struct Pair {
    int sock = -1;
    bool hasClient = false, hasDevice = false;
    sockaddr_in client{}, device{};
    sockaddr_in requester{};  // who asked for the port
    t_dev_id devId{};
  };
  void onMain(const uint8_t* data, int len, const sockaddr_in& from);
  void onPair(Pair& pair, const uint8_t* data, int len, const sockaddr_in& from);

  SimLoop& m_loop;
  int m_sock = -1;
  uint32_t m_nextTicket = 1;
  std::map<uint32_t, std::unique_ptr<Pair>> m_pairs;
};

}  // namespace orvella
