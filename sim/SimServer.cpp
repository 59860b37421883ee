/*
 * Plays the meeting point between clients, devices and relay nodes. onDatagram() decodes each
 * datagram, and the configured mode together with the device lookup decides the result through
 * verdict(). Accepted P2P and relay requests are followed by messages to the other parties, so
 * that both ends learn whom to contact. Every reply is built by a pack function handed to send(),
 * which passes it to the loop at once or for later. Login and list requests go to the shared
 * SimRelay, whichever server they reach.
 */
#include "sim/SimServer.h"

#include <arpa/inet.h>

#include "sim/SimDevice.h"
#include "sim/SimRelay.h"

namespace orvella {

namespace {

// The result sent for a relay request in Refused mode.
constexpr uint32_t kRefusal = 0x01000000;

}  // namespace

SimServer::SimServer(SimLoop& loop, int index, const ServerConfig& config, FindDevice find,
                     SimRelay& relay)
    : m_loop(loop), m_config(config), m_find(std::move(find)), m_relay(relay) {
  auto handler = [this](const uint8_t* d, int n, const sockaddr_in& from) {
    onDatagram(d, n, from);
  };
  // Each server has its own loopback address on the same port: index 2 listens on 127.0.0.3.
  m_sock = m_loop.open(0x7F000001 + index, P2P_SERVER_PORT, handler);
  m_helloSock = m_sock;
  if (config.helloFrom) {
    m_helloSock = m_loop.open(ntohl(config.helloFrom->sin_addr.s_addr),
                              ntohs(config.helloFrom->sin_port), handler);
  }
}

void SimServer::send(int sock, const sockaddr_in& to, const std::function<int(p2p_message*)>& pack,
                     int delayMs) {
  p2p_message msg{};
  // Nothing goes out when the socket failed to open or the message could not be packed.
  if (sock < 0 || pack(&msg) <= 0) return;
  if (delayMs > 0)
    m_loop.sendLater(delayMs, sock, msg.data, msg.len, to);
  else
    m_loop.send(sock, msg.data, msg.len, to);
}

void SimServer::answer(const sockaddr_in& to, const std::function<int(p2p_message*)>& pack) {
  send(m_sock, to, pack);
}

uint32_t SimServer::verdict(SimDevice* device) const {
  switch (m_config.mode) {
    case ServerMode::Offline:
      return P2P_RESULT_NOT_ONLINE;
    case ServerMode::InvalidId:
      return P2P_RESULT_INVALID_ID;
    default:
      // Normal and Refused come here, so Accepted implies a device that is not null; the callers
      // rely on this before they use the pointer.
      return device ? P2P_RESULT_ACCEPTED : P2P_RESULT_INVALID_ID;
  }
}

void SimServer::onDatagram(const uint8_t* data, int len, const sockaddr_in& from) {
  if (m_config.mode == ServerMode::Silent) return;
  p2p_view v{};
  if (p2p_decode(data, len, &v) != P2P_DECODE_OK) return;
  switch (v.type) {
    case MSG_HELLO: {
      sockaddr_in seen = from;
      // Only the address is replaced; the port stays the one the hello came from.
      if (m_config.reportedIp) seen.sin_addr.s_addr = htonl(*m_config.reportedIp);
      send(
          m_helloSock, from, [&](p2p_message* m) { return pack_helloAck(m, seen); },
          m_config.helloDelayMs);
      break;
    }
    case MSG_P2P_REQ: {
      SimDevice* device = m_find(v.devId);
      const uint32_t result = verdict(device);
      answer(from, [&](p2p_message* m) { return pack_p2pReqAck(m, result); });
      if (result != P2P_RESULT_ACCEPTED || !device->config().punch) break;
      const sockaddr_in deviceAddr = device->address();
      // Each side is told the other's address, so that both can punch at the same time.
      answer(from, [&](p2p_message* m) { return pack_punchTo(m, deviceAddr); });
      answer(deviceAddr, [&](p2p_message* m) { return pack_punchTo(m, from); });
      break;
    }
    case MSG_SDEV_LGN:
      if (v.hasAddr) break;  // another server's answer
      m_relay.loggedIn(from);
      answer(from, [&](p2p_message* m) { return pack_sdevLgnAck(m, v.devId, from); });
      break;
    case MSG_LIST_REQ: {
      // nodeFor() reserves the node for this client and device, so it is called once, outside the
      // pack function.
      const std::optional<sockaddr_in> node = m_relay.nodeFor(from, v.devId);
      answer(from, [&](p2p_message* m) {
        return node ? pack_listReqAck(m, &*node, 1) : pack_listReqAck(m, nullptr, 0);
      });
      break;
    }
    case MSG_RLY_REQ: {
      SimDevice* device = m_find(v.devId);
      uint32_t result = verdict(device);
      if (m_config.mode == ServerMode::Refused) result = kRefusal;
      answer(from, [&](p2p_message* m) { return pack_rlyReqAck(m, result); });
      if (result != P2P_RESULT_ACCEPTED || !device->config().relay) break;
      // The client names the node it chose. The node is told the pair, then both ends are sent to
      // it with the client's magic.
      const sockaddr_in relay = v.addr[0];
      const sockaddr_in deviceAddr = device->address();
      answer(relay, [&](p2p_message* m) { return pack_rlyTo(m, from, deviceAddr); });
      answer(from, [&](p2p_message* m) { return pack_helloTo(m, relay, v.magic); });
      answer(deviceAddr, [&](p2p_message* m) { return pack_helloTo(m, relay, v.magic); });
      break;
    }
    default:
      break;
  }
}

}  // namespace orvella
