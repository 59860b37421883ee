/*
 * Turns datagrams, idle seconds and heartbeat ticks into changes of m_rec.status and messages
 * queued in m_out. A client first asks the servers for a direct path, then for relays; a device
 * logs in and answers either way; a relay node pairs two ends and forwards between them. Status
 * above PPPP_OK means connecting, PPPP_OK connected, and a negative status is final, since the
 * steps that connect a session require it to be connecting still. start comes first, and the
 * outbox has to be taken after each call that may queue. There is no locking here, so the caller
 * must let in one thread at a time.
 */
#include "p2p/SessionEngine.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "p2p/P2PUtils.h"

namespace {

constexpr int kLoginEvery = 45;  // idle seconds
// Idle seconds in which a client sends its P2P request again before it asks for a relay.
constexpr int kRequestRounds = 2;

bool sameAddr(const sockaddr_in& a, const sockaddr_in& b) {
  return a.sin_addr.s_addr == b.sin_addr.s_addr && a.sin_port == b.sin_port;
}

// Port 0 marks an address that has not been filled in yet.
bool known(const sockaddr_in& a) { return a.sin_port != 0; }

}  // namespace

CSessionEngine::CSessionEngine(const PPPP_extSession& initial, TakenFn taken)
    : m_rec(initial), m_taken(std::move(taken)) {}

void CSessionEngine::queue(const uint8_t* data, int len, const sockaddr_in& to) {
  m_out.push_back({std::vector<uint8_t>(data, data + len), to});
}

std::vector<CSessionEngine::Outgoing> CSessionEngine::takeOutgoing() {
  std::vector<Outgoing> out;
  out.swap(m_out);
  return out;
}

template <typename Pack>
void CSessionEngine::sendTo(const sockaddr_in& to, Pack pack) {
  p2p_message msg{};
  // A packer that returns 0 or less queues nothing, and the caller is not told.
  if (pack(&msg) > 0) queue(msg.data, msg.len, to);
}

template <typename Pack>
void CSessionEngine::sendToServers(Pack pack) {
  p2p_message msg{};
  if (pack(&msg) <= 0) return;
  for (uint32_t i = 0; i < serverCount(); ++i) queue(msg.data, msg.len, m_rec.svrAddr[i]);
}

uint32_t CSessionEngine::serverCount() const {
  // The cap keeps loops over the servers inside svrAddr, even if the record's count is larger than
  // the array.
  return std::min<uint32_t>(m_rec.svrNmb, P2P_MAX_SERVERS);
}

void CSessionEngine::sendP2PRequest() {
  sendToServers([&](p2p_message* m) { return pack_p2pReq(m, m_rec.devId, m_rec.info.localAddr); });
}

void CSessionEngine::sendLogin() {
  sendToServers([&](p2p_message* m) {
    return pack_devLgn(m, m_rec.devId, m_rec.natType, m_rec.version, m_rec.info.localAddr);
  });
}

void CSessionEngine::sendRelayNodeLogin() {
  sendToServers([&](p2p_message* m) { return pack_sdevLgn(m, m_rec.devId); });
}

void CSessionEngine::start() {
  // Hello goes out in every mode; its answer gives a client or device its wanAddr. A relay node
  // learns that address from its login answer instead.
  sendToServers(pack_hello);
  if (mode() == PPPP_SESSION_CLIENT) {
    sendP2PRequest();
  } else if (mode() == PPPP_SESSION_RELAY_NODE) {
    sendRelayNodeLogin();
  } else {
    sendLogin();
  }
}

void CSessionEngine::lanSearch() {
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(P2P_LAN_SEARCH_PORT);
  to.sin_addr.s_addr = htonl(INADDR_BROADCAST);
  for (int i = 0; i < P2P_LAN_SEARCH_COPIES; ++i) sendTo(to, pack_lanSearch);
}

void CSessionEngine::trust(const sockaddr_in& addr) {
  if (!trusted(addr)) m_trusted.push_back(addr);
}

bool CSessionEngine::trusted(const sockaddr_in& addr) const {
  for (const auto& a : m_trusted)
    if (sameAddr(a, addr)) return true;
  return false;
}

void CSessionEngine::fail(int code) {
  // The first failure wins: a status that is already negative keeps its code, so a later error
  // cannot hide the cause.
  if (m_rec.status >= PPPP_OK) m_rec.status = code;
}

void CSessionEngine::setReady(uint8_t kind, const sockaddr_in& remote) {
  m_rec.status = PPPP_OK;
  m_rec.info.connectionKind = kind;
  m_rec.info.remoteAddr = remote;
  m_rec.heartbeat = 0;
  m_idleSeconds = 0;
  // Relayed is tested first, so a relay at a private address still gets the relayed pace. The tick
  // also sets the heartbeat period of 15 ticks: 3 s relayed (15 x 200 ms), 0.75 s private and 1.5
  // s public.
  const P2PPathPace& pace = kind == PPPP_CONNECTION_RELAYED ? P2P_PACE_RELAYED
                            : _Utils_ifPrivateIP(remote)    ? P2P_PACE_PRIVATE
                                                            : P2P_PACE_PUBLIC;
  m_payloadSize = pace.payloadSize;
  m_rec.tick = pace.tickUsec;
}

void CSessionEngine::answerProof(const sockaddr_in& from,
                                 int (*pack)(p2p_message*, const t_dev_id&)) {
  // This does not connect the session yet. It only lets the sender's later alive do so in onAlive,
  // which ignores untrusted addresses.
  trust(from);
  sendTo(from, [&](p2p_message* m) { return pack(m, m_rec.devId); });
}

void CSessionEngine::becomeReady(uint8_t kind, const sockaddr_in& from) {
  setReady(kind, from);
  // The alive lets the other end connect too: it trusted this address when it sent its ready
  // message.
  sendTo(from, pack_alive);
}

void CSessionEngine::onRelayPortAnswer(const p2p_view& v, const sockaddr_in& from) {
  sockaddr_in relay = from;
  // Same host, other port: if the relay answers from port 7000 and v.port is 8000, port 8000 is
  // trusted, because the session's later traffic comes from there. The servers get both, v.port
  // and the address that answered.
  relay.sin_port = htons(v.port);
  trust(relay);
  sendToServers([&](p2p_message* m) { return pack_rlyReq(m, m_rec.devId, v.port, from, v.magic); });
}

void CSessionEngine::onAlive(const sockaddr_in& from) {
  if (connected()) {
    sendTo(from, pack_aliveAck);
    // Anyone is answered, but only the remote's alive keeps the session up.
    if (fromRemote(from)) m_rec.heartbeat = 0;
    return;
  }
  // An alive names no device: only a peer that already showed our ID, or our relay, may use it,
  // and only to connect a session still connecting: a failed one stays failed.
  if (!connecting() || !trusted(from)) return;
  setReady(m_rec.status == PPPP_CONNECTING ? PPPP_CONNECTION_DIRECT : PPPP_CONNECTION_RELAYED,
           from);
}

CSessionEngine::Verdict CSessionEngine::handle(const uint8_t* data, int len,
                                               const sockaddr_in& from) {
  // Kept so that BecameReady is returned only by the call in which the status turns to PPPP_OK,
  // not for later datagrams of a connected session.
  const int before = m_rec.status;
  if (mode() == PPPP_SESSION_RELAY_NODE) {
    p2p_view v{};
    if (p2p_decode(data, len, &v) == P2P_DECODE_OK) handleAsRelay(v, data, len, from);
    return before != PPPP_OK && connected() ? Verdict::BecameReady : Verdict::Handled;
  }
  // While connecting, a datagram from an address that another connected session talks to is
  // dropped before it is decoded, so it cannot connect this session as well. Once connected,
  // fromRemote does the filtering.
  if (connecting() && m_taken && m_taken(from)) return Verdict::Handled;
  p2p_view v{};
  const int decoded = p2p_decode(data, len, &v);
  if (decoded == P2P_DECODE_DROP) return Verdict::Handled;
  return handleAsClient(v, decoded, from);
}

CSessionEngine::Verdict CSessionEngine::handleAsClient(const p2p_view& v, int decoded,
                                                       const sockaddr_in& from) {
  const bool device = mode() == PPPP_SESSION_DEVICE;
  const int before = m_rec.status;

  // A punch order is counted whatever its size; every other short message is ignored.
  if (v.type == MSG_PUNCH_TO && (m_rec.status == PPPP_CONNECTING || device)) ++m_punchOrders;
  if (decoded != P2P_DECODE_OK) return Verdict::Handled;

  switch (v.type) {
    case MSG_HELLO_ACK:
      m_rec.info.wanAddr = v.addr[0];
      break;
    case MSG_P2P_REQ_ACK:
      if (m_rec.status == PPPP_CONNECTING) {
        int mapped = p2p_result_status(v.result);
        // The answer is only noted here; idleSecond acts on it after the request rounds, so a
        // direct path can still succeed meanwhile. PPPP_ERR_REFUSED is not noted, which leaves the
        // earlier value standing.
        if (mapped != PPPP_ERR_REFUSED) m_rec.reqAnswer = mapped;
      }
      break;
    case MSG_DEV_LGN_ACK:
      if (connecting() && v.result != P2P_RESULT_ACCEPTED) fail(p2p_result_status(v.result));
      break;
    case MSG_PUNCH_TO:
      if (m_rec.status == PPPP_CONNECTING || device)
        sendTo(v.addr[0], [&](p2p_message* m) { return pack_punchPkt(m, m_rec.devId); });
      break;
    case MSG_PUNCH_PKT:
      if (connecting() && v.devId == m_rec.devId) answerProof(from, pack_p2pRdy);
      break;
    case MSG_P2P_RDY:
      if (connecting() && v.devId == m_rec.devId) becomeReady(PPPP_CONNECTION_DIRECT, from);
      break;
    case MSG_LIST_REQ_ACK:
      // The relay path runs one message at a time: each listed relay gets a hello, its answer is
      // met with a port request, and the port answer makes onRelayPortAnswer ask the servers for
      // that relay. Devices take part whatever their status, as they never enter
      // PPPP_CONNECTING_RELAY themselves.
      if (m_rec.status == PPPP_CONNECTING_RELAY || device) {
        for (int i = 0; i < v.listCount; ++i) {
          sockaddr_in relay = p2p_view_relay(v, i);
          trust(relay);
          sendTo(relay, pack_rlyHello);
        }
      }
      break;
    case MSG_RLY_HELLO_ACK:
      if (m_rec.status == PPPP_CONNECTING_RELAY || device) sendTo(from, pack_rlyPort);
      break;
    case MSG_RLY_PORT_ACK:
      if (m_rec.status == PPPP_CONNECTING_RELAY || device) onRelayPortAnswer(v, from);
      break;
    case MSG_RLY_REQ_ACK:
      if ((m_rec.status == PPPP_CONNECTING_RELAY || device) && v.result != P2P_RESULT_ACCEPTED)
        fail(p2p_result_status(v.result));
      break;
    case MSG_HELLO_TO:
      if (m_rec.status == PPPP_CONNECTING_RELAY || device) {
        trust(v.addr[0]);
        sendTo(v.addr[0], [&](p2p_message* m) {
          // The ticket is handed back unchanged, and the mode tells the relay node which end is
          // answering.
          return pack_helloToAck(m, v.magic, m_rec.devId, m_rec.info.mode);
        });
      }
      break;
    case MSG_HELLO_TO_ACK:
      if (connecting() && v.devId == m_rec.devId) answerProof(from, pack_rlyRdy);
      break;
    case MSG_RLY_RDY:
      if (connecting() && v.devId == m_rec.devId) becomeReady(PPPP_CONNECTION_RELAYED, from);
      break;
    case MSG_ALIVE:
      onAlive(from);
      break;
    case MSG_ALIVE_ACK:
      if (fromRemote(from)) m_rec.heartbeat = 0;
      break;
    case MSG_CLOSE:
      // The close is answered once. The status is negative afterwards, so fromRemote rejects a
      // repeated close and two ends cannot go on answering each other.
      if (fromRemote(from)) {
        sendTo(from, pack_close);
        m_rec.status = PPPP_ERR_CLOSED_BY_PEER;
      }
      break;
    case MSG_DRW:
    case MSG_DRW_ACK:
      if (fromRemote(from)) {
        // Data proves the peer is alive just as an alive answer does, so a busy session does not
        // time out.
        m_rec.heartbeat = 0;
        return Verdict::ChannelData;
      }
      break;
    default:
      break;
  }
  return before != PPPP_OK && connected() ? Verdict::BecameReady : Verdict::Handled;
}

bool CSessionEngine::fromRemote(const sockaddr_in& from) const {
  // Only the connected peer (the relay end when relayed) speaks for the session: anyone else's
  // data, acknowledgements, alives or alive answers would feed the channels or keep a dead peer
  // alive.
  return connected() && sameAddr(from, m_rec.info.remoteAddr);
}

void CSessionEngine::datagramArrived() {
  // While connecting the count keeps growing, so answers from servers do not postpone the
  // deadline.
  if (connected()) m_idleSeconds = 0;
}

bool CSessionEngine::idleSecond() {
  ++m_idleSeconds;
  if (m_rec.status < PPPP_OK) {
    m_relay.reset();  // the receiver stops: nothing is forwarded any more
    return false;
  }
  if (connected()) return true;
  if (mode() == PPPP_SESSION_RELAY_NODE) {
    // A relay node waits for its pair as long as it runs.
    if (m_idleSeconds % kLoginEvery == 0) sendRelayNodeLogin();
    return true;
  }
  if (mode() != PPPP_SESSION_CLIENT) {
    // The comparison is strict: with a deadline of 45, idle second 45 still sends a login and
    // second 46 fails.
    if (m_idleSeconds > m_rec.deadline) {
      fail(PPPP_ERR_TIME_OUT);
    } else if (m_idleSeconds % kLoginEvery == 0) {
      m_rec.status = PPPP_CONNECTING;
      sendLogin();
    }
    return true;
  }
  if (m_idleSeconds > m_rec.deadline) {
    // A punch order shows that the servers did send this session towards a peer, so the failure is
    // reported as one of punching rather than a plain timeout.
    fail(m_punchOrders > 0 ? PPPP_ERR_PUNCH_FAILED : PPPP_ERR_TIME_OUT);
  } else {
    // Idle seconds 1 and 2 repeat the request. From second 3 on, an accepted request switches to
    // the relay phase and asks for the relay list each second until the deadline; any other noted
    // answer ends the session with its code.
    if (m_requests < kRequestRounds) {
      m_rec.status = PPPP_CONNECTING;
      sendP2PRequest();
    } else if (m_rec.reqAnswer == PPPP_OK) {
      m_rec.status = PPPP_CONNECTING_RELAY;
      sendToServers([&](p2p_message* m) { return pack_listReq(m, m_rec.devId); });
    } else {
      fail(m_rec.reqAnswer);
    }
    ++m_requests;
  }
  // True even if this call has just failed the session: the next idle second sees the negative
  // status and stops the receiver.
  return true;
}

void CSessionEngine::heartbeatTick() {
  if (!connected()) return;
  // Three silent heartbeats are allowed and the fourth ends the session, about 12 s on a relayed
  // path (4 x 3 s). Only a client sends alives; a device just counts and relies on hearing them.
  if (++m_rec.heartbeat > kMaxMissedHeartbeats) {
    if (mode() == PPPP_SESSION_RELAY_NODE) {
      // Neither end has been heard: both learn that their relay is gone.
      sendTo(m_relay->addrA, pack_close);
      sendTo(m_relay->addrB, pack_close);
    } else {
      sendTo(m_rec.info.remoteAddr, pack_close);
    }
    m_rec.status = PPPP_ERR_PEER_SILENT;
  } else if (mode() == PPPP_SESSION_CLIENT) {
    sendTo(m_rec.info.remoteAddr, pack_alive);
  }
}

bool CSessionEngine::fromServer(const sockaddr_in& from) const {
  for (uint32_t i = 0; i < serverCount(); ++i)
    if (sameAddr(from, m_rec.svrAddr[i])) return true;
  return false;
}

PPPP_Relay* CSessionEngine::relayRecord() {
  if (!m_relay) {
    m_relay.reset(_rly_get());
    // Without a record the answer is ignored and the node goes on waiting; a later answer tries
    // again.
    if (!m_relay) return nullptr;
    std::memcpy(m_relay->magic, m_rec.magic, sizeof m_relay->magic);
    m_relay->sock = m_rec.info.socket;
  }
  return m_relay.get();
}

void CSessionEngine::handleAsRelay(const p2p_view& v, const uint8_t* data, int len,
                                   const sockaddr_in& from) {
  if (connected()) {
    forward(v, data, len, from);
    return;
  }
  if (!connecting()) return;
  switch (v.type) {
    case MSG_SDEV_LGN:
      // Only a server's answer carries the address; it alone may set what the node advertises.
      if (v.hasAddr && fromServer(from)) m_rec.info.wanAddr = v.addr[0];
      break;
    case MSG_RLY_HELLO:
      sendTo(from, pack_rlyHelloAck);
      break;
    case MSG_RLY_PORT: {
      uint8_t ticket[sizeof m_rec.magic];
      std::memcpy(ticket, m_rec.magic, sizeof ticket);
      // Sent in host order, as onRelayPortAnswer at the asking end converts it back with htons.
      const uint16_t port = ntohs(m_rec.info.wanAddr.sin_port);
      sendTo(from, [&](p2p_message* m) { return pack_rlyPortAck(m, ticket, port); });
      break;
    }
    case MSG_RLY_TO:
      // Orders come from the servers only: anyone else could aim the node's packets anywhere.
      if (!fromServer(from)) break;
      for (size_t e = 0; e < std::size(m_orderedEnds); ++e) {
        // A new order replaces both ends, so answers from the ends of an earlier one are refused
        // from then on.
        m_orderedEnds[e] = v.addr[e];
        for (int i = 0; i < P2P_RELAY_PACKET_COPIES; ++i) sendTo(v.addr[e], pack_rlyPkt);
      }
      break;
    case MSG_HELLO_TO_ACK:
      onHelloToAnswer(v, from);
      break;
    default:
      break;
  }
}

void CSessionEngine::onHelloToAnswer(const p2p_view& v, const sockaddr_in& from) {
  // The ticket goes to whoever asks for the relay port: only the ends a server's order named may
  // join, or a stranger could take an end's place and speak to the other.
  if (!sameAddr(from, m_orderedEnds[0]) && !sameAddr(from, m_orderedEnds[1])) return;
  PPPP_Relay* r = relayRecord();
  if (!r) return;
  // A client's answer names the end that asked for the relay (A), a device's the other (B).
  const bool client = v.mode == PPPP_SESSION_CLIENT;
  const char* magic = reinterpret_cast<const char*>(v.magic);
  if (!rly_update(r, v.devId, client ? &from : nullptr, client ? nullptr : &from, magic)) return;
  // Each answer fills in one end. After the first, the other port is still 0 and the node keeps
  // waiting; the second completes the pair.
  if (!known(r->addrA) || !known(r->addrB)) return;
  m_rec.status = PPPP_OK;
  m_rec.info.connectionKind = PPPP_CONNECTION_RELAYED;
  m_rec.info.remoteAddr = r->addrA;
  m_rec.heartbeat = 0;
  m_idleSeconds = 0;
  // The ends heartbeat at their relayed pace; so does the node.
  m_rec.tick = P2P_PACE_RELAYED.tickUsec;
  // Each end gets the device ID recorded for it, because an end accepts the ready message only if
  // the ID matches its own.
  sendTo(r->addrA, [&](p2p_message* m) { return pack_rlyRdy(m, r->devIdA); });
  sendTo(r->addrB, [&](p2p_message* m) { return pack_rlyRdy(m, r->devIdB); });
}

void CSessionEngine::forward(const p2p_view& v, const uint8_t* data, int len,
                             const sockaddr_in& from) {
  switch (v.type) {
    case MSG_DRW:
    case MSG_DRW_ACK:
    case MSG_ALIVE:
    case MSG_ALIVE_ACK:
    case MSG_RLY_RDY:
    case MSG_CLOSE:
      break;
    default:
      return;
  }
  // The record exists here: onHelloToAnswer creates it before it sets the node connected, and
  // idleSecond frees it only once the status is negative.
  PPPP_Relay& r = *m_relay;
  // Only the pair this node introduced: anyone else's datagram is dropped.
  const sockaddr_in* to;
  if (sameAddr(from, r.addrA)) {
    to = &r.addrB;
    ++r.countA;
  } else if (sameAddr(from, r.addrB)) {
    to = &r.addrA;
    ++r.countB;
  } else {
    return;
  }
  // The bytes pass through unchanged, and are queued before a close alters the status, so the
  // other end still receives the close.
  queue(data, len, *to);
  if (v.type == MSG_CLOSE) {
    m_rec.status = PPPP_ERR_CLOSED_BY_PEER;
  } else if (v.type != MSG_RLY_RDY) {
    m_rec.heartbeat = 0;
  }
}
