#include "sim/SimRelay.h"

#include <arpa/inet.h>
#include <sys/socket.h>

#include <cstdio>

#include "p2p/XQP2PSession.h"

namespace orvella {

namespace {

constexpr unsigned short kVersion = 0x0902;
// A node given to a pair that never met (a refused relay request, a silent device) is retired
// after this long, so that a long run does not pile up waiting nodes.
constexpr auto kUnmetPairLimit = std::chrono::seconds(30);
// A waiting node whose login or its answers were all lost would stay unlisted until its next
// login, 45 seconds on: it is replaced after this long.
constexpr auto kLoginWait = std::chrono::seconds(2);

// Every party of the simulation lives on one host, where a client's one socket shows up under each
// local address with the same port.
bool sameClient(const sockaddr_in& a, const sockaddr_in& b) { return a.sin_port == b.sin_port; }

uint16_t portOfSocket(int sock) {
  sockaddr_in a{};
  socklen_t len = sizeof a;
  if (getsockname(sock, reinterpret_cast<sockaddr*>(&a), &len) != 0) return 0;
  return ntohs(a.sin_port);
}

}  // namespace

SimRelay::Node::Node() = default;
SimRelay::Node::Node(Node&&) noexcept = default;
SimRelay::Node& SimRelay::Node::operator=(Node&&) noexcept = default;
SimRelay::Node::~Node() = default;

SimRelay::SimRelay(SimLoop& loop, std::vector<sockaddr_in> servers, bool ownNodes)
    : m_loop(loop), m_servers(std::move(servers)), m_ownNodes(ownNodes) {
  m_loop.every(1000, [this] { retireEnded(); });
}

SimRelay::~SimRelay() = default;

void SimRelay::start() {
  if (m_ownNodes) startNode();
}

void SimRelay::startNode() {
  char did[32];
  snprintf(did, sizeof did, "RELAY-%06d-NODE", ++m_started % 1000000);
  Node node;
  node.startedAt = std::chrono::steady_clock::now();
  node.session = std::make_unique<CXQP2PSession>(PPPP_SESSION_RELAY_NODE, did, 0, 0, kVersion,
                                                 static_cast<unsigned>(m_servers.size()),
                                                 m_servers.data(), nullptr, nullptr);
  PPPP_extSession rec{};
  node.session->GetSessionExtInfo(&rec);
  node.address = simAddr(INADDR_LOOPBACK, portOfSocket(rec.info.socket));
  m_nodes.push_back(std::move(node));
}

int SimRelay::status(const Node& node) const {
  return node.session ? node.session->GetStatus() : PPPP_CONNECTING;
}

bool SimRelay::listable(const Node& node) const {
  if (node.given) return false;
  if (!node.session) return true;
  PPPP_extSession rec{};
  node.session->GetSessionExtInfo(&rec);
  return rec.status > 0 && rec.info.wanAddr.sin_port != 0;
}

void SimRelay::loggedIn(const sockaddr_in& node) {
  // Our own nodes are known by their port, whichever local address they showed.
  for (const Node& n : m_nodes)
    if (n.address.sin_port == node.sin_port) return;
  Node outside;
  outside.address = node;
  m_nodes.push_back(std::move(outside));
}

std::optional<sockaddr_in> SimRelay::nodeFor(const sockaddr_in& client, const t_dev_id& device) {
  for (const Node& n : m_nodes)
    if (n.given && sameClient(n.client, client) && n.device == device && status(n) > 0)
      return n.address;
  for (Node& n : m_nodes) {
    if (!listable(n)) continue;
    n.given = true;
    n.client = client;
    n.device = device;
    n.givenAt = std::chrono::steady_clock::now();
    const sockaddr_in address = n.address;
    if (n.session) startNode();  // the next pair's node
    return address;
  }
  return std::nullopt;
}

void SimRelay::retireEnded() {
  const auto now = std::chrono::steady_clock::now();
  bool waiting = false;
  for (size_t i = 0; i < m_nodes.size();) {
    const Node& n = m_nodes[i];
    const int s = status(n);
    const bool unmet = n.given && s > 0 && now - n.givenAt > kUnmetPairLimit;
    const bool unheard = !n.given && !listable(n) && now - n.startedAt > kLoginWait;
    if (n.session && (s < 0 || unmet || unheard)) {
      m_nodes.erase(m_nodes.begin() + static_cast<long>(i));
    } else {
      waiting = waiting || (n.session && !n.given);
      ++i;
    }
  }
  if (m_ownNodes && !waiting) startNode();
}

}  // namespace orvella
