// The relay nodes of the simulated P2P service. Each node is a session of the P2P library's
// relay-node mode and joins one pair: a client and the device it asked for. Nodes become known
// to the servers by logging in; one node of the simulator's own always waits, logged in, for the
// next pair. All of a client's relay list requests for a device get the node it was given first,
// so that with several servers both ends still meet on one node.
#pragma once

#include <netinet/in.h>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include "p2p/P2PMessage.h"
#include "sim/SimLoop.h"

class CXQP2PSession;

namespace orvella {

class SimRelay {
 public:
  // `servers`: where the simulator's own nodes log in. Without `ownNodes` only nodes that log in
  // from elsewhere are listed.
  SimRelay(SimLoop& loop, std::vector<sockaddr_in> servers, bool ownNodes);
  ~SimRelay();
  SimRelay(const SimRelay&) = delete;
  SimRelay& operator=(const SimRelay&) = delete;

  // Starts the first waiting node once the servers listen. Before the loop starts.
  void start();
  // Loop thread. A relay node logged in from `node`.
  void loggedIn(const sockaddr_in& node);
  // Loop thread. The node to list for a client's relay list request, if any is logged in.
  std::optional<sockaddr_in> nodeFor(const sockaddr_in& client, const t_dev_id& device);

 private:
  struct Node {
    Node();
    Node(Node&&) noexcept;
    Node& operator=(Node&&) noexcept;
    ~Node();
    sockaddr_in address{};
    std::unique_ptr<CXQP2PSession> session;  // the simulator's own; null for a node of elsewhere
    bool given = false;
    sockaddr_in client{};
    t_dev_id device{};
    std::chrono::steady_clock::time_point startedAt;
    std::chrono::steady_clock::time_point givenAt;
  };
  void startNode();
  // A node a client may be given: logged in, and, if ours, its public port known.
  bool listable(const Node& node) const;
  int status(const Node& node) const;
  void retireEnded();

  SimLoop& m_loop;
  std::vector<sockaddr_in> m_servers;
  bool m_ownNodes;
  int m_started = 0;
  std::vector<Node> m_nodes;  // loop thread only
};

}  // namespace orvella
