#include "sim/SimRelay.h"

#include <arpa/inet.h>

namespace orvella {

namespace {

constexpr uint32_t kRelayIp = 0x7F000001;  // 127.0.0.1

bool samePeer(const sockaddr_in& a, const sockaddr_in& b) {
  return a.sin_addr.s_addr == b.sin_addr.s_addr && a.sin_port == b.sin_port;
}

void sendPacked(SimLoop& loop, int sock, const sockaddr_in& to, int (*pack)(p2p_message*)) {
  p2p_message msg{};
  if (pack(&msg) > 0) loop.send(sock, msg.data, msg.len, to);
}

}  // namespace

SimRelay::SimRelay(SimLoop& loop) : m_loop(loop) {
  m_sock = m_loop.open(kRelayIp, 0, [this](const uint8_t* d, int n, const sockaddr_in& from) {
    onMain(d, n, from);
  });
}

sockaddr_in SimRelay::address() const { return simAddr(kRelayIp, m_loop.portOf(m_sock)); }

void SimRelay::onMain(const uint8_t* data, int len, const sockaddr_in& from) {
  p2p_view v{};
  if (p2p_decode(data, len, &v) != P2P_DECODE_OK) return;
  if (v.type == MSG_RLY_HELLO) {
    sendPacked(m_loop, m_sock, from, pack_rlyHelloAck);
  } else if (v.type == MSG_RLY_PORT) {
    // Each session gets a pair of its own, so each has its own address. The client hears one
    // relay ready and keeps the end it came from: had each of its asks opened another pair, the
    // device could settle on an end the client never uses.
    uint32_t ticket = 0;
    for (const auto& [t, pair] : m_pairs) {
      if (samePeer(pair->requester, from) && !(pair->hasClient && pair->hasDevice)) ticket = t;
    }
    if (ticket == 0) {
      ticket = m_nextTicket++;
      auto pair = std::make_unique<Pair>();
      Pair* raw = pair.get();
      pair->requester = from;
      pair->sock =
          m_loop.open(kRelayIp, 0, [this, raw](const uint8_t* d, int n, const sockaddr_in& src) {
            onPair(*raw, d, n, src);
          });
      if (pair->sock < 0) return;
      m_pairs[ticket] = std::move(pair);
    }
    const uint8_t t[4] = {uint8_t(ticket >> 24), uint8_t(ticket >> 16), uint8_t(ticket >> 8),
                          uint8_t(ticket)};
    const uint16_t port = m_loop.portOf(m_pairs[ticket]->sock);
    p2p_message msg{};
    if (pack_rlyPortAck(&msg, t, port) > 0) m_loop.send(m_sock, msg.data, msg.len, from);
  }
}

void SimRelay::onPair(Pair& pair, const uint8_t* data, int len, const sockaddr_in& from) {
  p2p_view v{};
  if (p2p_decode(data, len, &v) != P2P_DECODE_OK) return;
  if (v.type == MSG_HELLO_TO_ACK) {
    if (v.mode == 1) {
      pair.hasDevice = true;
      pair.device = from;
    } else {
      pair.hasClient = true;
      pair.client = from;
    }
    pair.devId = v.devId;
    if (pair.hasClient && pair.hasDevice) {
      p2p_message msg{};
      if (pack_rlyRdy(&msg, pair.devId) <= 0) return;
      m_loop.send(pair.sock, msg.data, msg.len, pair.client);
      m_loop.send(pair.sock, msg.data, msg.len, pair.device);
    }
    return;
  }
  if (!pair.hasClient || !pair.hasDevice) return;
  // Session traffic goes to the other end, whatever it is.
  if (samePeer(from, pair.client)) {
    m_loop.send(pair.sock, data, len, pair.device);
  } else if (samePeer(from, pair.device)) {
    m_loop.send(pair.sock, data, len, pair.client);
  }
}

}  // namespace orvella
