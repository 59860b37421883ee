// The protocol state machine of one P2P session: how it finds its way to a device and keeps the
// connection alive, or, as a relay node, introduces two ends and carries their traffic. It makes
// no system calls and never waits: datagrams, idle seconds and timer ticks come in from the
// session's threads, what it wants sent waits in its outbox until the caller takes it, and its one
// question to the rest of the library (is an address taken?) goes through the callback it is given.
// So tests can drive it directly and the session sends without holding its lock.
#pragma once

#include <netinet/in.h>
#include <sys/time.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "p2p/InitString.h"
#include "p2p/P2PAlloc.h"
#include "p2p/P2PMessage.h"
#include "p2p/PPPP_API.h"

// The session record; the fields from Skt to the reserved bytes are exactly PPPP_Session.
struct PPPP_extSession {
  char magic[4];
  t_dev_id devId;  // of the normalised DID
  uint16_t version;
  uint16_t natType;
  int32_t status;
  uint32_t heartbeat;
  int32_t reqAnswer;
  int32_t deadline;  // in idle seconds
  uint32_t tick;     // microseconds between timer ticks
  timeval created;
  uint32_t svrNmb;
  sockaddr_in svrAddr[P2P_MAX_SERVERS];
  PPPP_Session info;
};

// What the path a session connected by sets: the payload bytes of a data packet and the timer's
// tick.
struct P2PPathPace {
  unsigned payloadSize;
  uint32_t tickUsec;
};
inline constexpr P2PPathPace P2P_PACE_RELAYED{512, 200000};
inline constexpr P2PPathPace P2P_PACE_PRIVATE{1024, 50000};  // direct to a private address
inline constexpr P2PPathPace P2P_PACE_PUBLIC{768, 100000};   // direct to any other address

class CSessionEngine {
 public:
  // The timer's tick until the session connects.
  static constexpr uint32_t kStartTickUsec = 50000;
  // A connected session's timer ticks from one heartbeat to the next.
  static constexpr unsigned kTicksPerHeartbeat = 15;
  // Heartbeats in a row that the peer may leave unanswered; the next ends the session.
  static constexpr uint32_t kMaxMissedHeartbeats = 3;

  struct Outgoing {
    std::vector<uint8_t> bytes;
    sockaddr_in to;
  };
  // True when another connected session (on another socket) already talks to this address.
  using TakenFn = std::function<bool(const sockaddr_in& from)>;

  enum class Verdict {
    Handled,      // nothing more for the caller to do
    BecameReady,  // the session has just connected: size the send queues for the path
    ChannelData,  // a data message or acknowledgement of a connected session
  };

  CSessionEngine(const PPPP_extSession& initial, TakenFn taken);

  // First words to the servers: hello, then the request of the session's mode.
  void start();
  Verdict handle(const uint8_t* data, int len, const sockaddr_in& from);
  // One second without a datagram. Returns false once the receiver should stop (failed session).
  bool idleSecond();
  // A datagram arrived: while connected that keeps the idle-second count at 0.
  void datagramArrived();
  // The timer's heartbeat of a connected session, every kTicksPerHeartbeat ticks.
  void heartbeatTick();
  void resetHeartbeat() { m_rec.heartbeat = 0; }
  // Six LAN search broadcasts, meant to go out 100 microseconds apart.
  void lanSearch();
  // What the engine wants sent, oldest first; the outbox is empty afterwards.
  std::vector<Outgoing> takeOutgoing();

  const PPPP_extSession& record() const { return m_rec; }
  int status() const { return m_rec.status; }
  int mode() const { return m_rec.info.mode; }
  // Payload bytes per data packet on the path the session connected by.
  unsigned payloadSize() const { return m_payloadSize; }
  // A relay node's record of the two ends it joins; null before the first handshake and once
  // the session has ended.
  const PPPP_Relay* relay() const { return m_relay.get(); }

 private:
  // A message built by one of the packers, sent to one address or to every server.
  template <typename Pack>
  void sendTo(const sockaddr_in& to, Pack pack);
  template <typename Pack>
  void sendToServers(Pack pack);
  void queue(const uint8_t* data, int len, const sockaddr_in& to);
  void sendP2PRequest();
  void sendLogin();
  void sendRelayNodeLogin();
  void setReady(uint8_t kind, const sockaddr_in& remote);
  void fail(int code);
  bool connecting() const { return m_rec.status > PPPP_OK; }
  bool connected() const { return m_rec.status == PPPP_OK; }
  uint32_t serverCount() const;
  bool fromRemote(const sockaddr_in& from) const;
  void trust(const sockaddr_in& addr);
  bool trusted(const sockaddr_in& addr) const;
  // A peer showed our device ID: it may now connect us, and gets the ready message `pack` builds.
  void answerProof(const sockaddr_in& from, int (*pack)(p2p_message*, const t_dev_id&));
  void becomeReady(uint8_t kind, const sockaddr_in& from);
  void onRelayPortAnswer(const p2p_view& v, const sockaddr_in& from);
  void onAlive(const sockaddr_in& from);
  Verdict handleAsClient(const p2p_view& v, int decoded, const sockaddr_in& from);

  // Relay-node mode.
  void handleAsRelay(const p2p_view& v, const uint8_t* data, int len, const sockaddr_in& from);
  bool fromServer(const sockaddr_in& from) const;
  PPPP_Relay* relayRecord();
  void onHelloToAnswer(const p2p_view& v, const sockaddr_in& from);
  void forward(const p2p_view& v, const uint8_t* data, int len, const sockaddr_in& from);

  PPPP_extSession m_rec;
  TakenFn m_taken;
  std::vector<Outgoing> m_out;
  unsigned m_payloadSize = P2P_PACE_PUBLIC.payloadSize;  // set by the path once connected
  int m_punchOrders = 0;
  int m_requests = 0;
  int m_idleSeconds = 0;
  // Addresses that have shown this session's device ID, and relays this session contacted: the
  // only ones whose alive may connect a session that is still connecting.
  std::vector<sockaddr_in> m_trusted;
  RelayPtr m_relay;
  // The two ends the latest relay order of a server named: the only ones the node pairs.
  sockaddr_in m_orderedEnds[2] = {};
};
