/*
 * Turns each P2P message into one or more UDP datagrams by pairing a pack_ function with one of
 * two templates, buildAndSend for a single address and buildAndSendToServers for an address list.
 * The packer runs first on a local record, and a negative result ends the call before the socket
 * is used. The finished bytes then go to _Utils_SendUdpPkt as often as the template asks. Nothing
 * is kept between calls.
 */
#include "p2p/P2PSend.h"

#include "p2p/P2PMessage.h"
#include "p2p/P2PUtils.h"

namespace {

// Every copy is attempted even after a failed one, and only the last result survives: results of
// -1 then 20 return 20. With `times` at 0 or below nothing is sent and the result is -1.
int sendTimes(const p2p_message& msg, int sock, const sockaddr_in& to, int times,
              unsigned pauseMicroseconds) {
  int sent = -1;
  for (int i = 0; i < times; ++i) {
    // The pause falls between copies, so three copies take two pauses and no delay follows the
    // last. It blocks the calling thread.
    if (i > 0 && pauseMicroseconds > 0) _Utils_XQSleep(0, pauseMicroseconds);
    sent = _Utils_SendUdpPkt(msg.data, msg.len, sock, to);
  }
  return sent;
}

// Builds with `packer` in a fresh record, then sends to one address `times` times.
template <typename Packer>
int buildAndSend(Packer packer, int sock, const sockaddr_in& to, int times = 1,
                 unsigned pauseMicroseconds = 0) {
  p2p_message msg{};
  // Only a negative packer result counts as failure; zero goes on to the send.
  if (packer(&msg) < 0) return -1;
  return sendTimes(msg, sock, to, times, pauseMicroseconds);
}

// Builds with `packer` in a fresh record, then sends once to each server.
template <typename Packer>
int buildAndSendToServers(Packer packer, int sock, int n, const sockaddr_in* servers) {
  // The message is packed once, so all servers receive identical bytes.
  p2p_message msg{};
  if (packer(&msg) < 0) return -1;
  // This stays the result when n is 0 or negative, so a caller cannot tell an empty server list
  // from a failed build.
  int sent = -1;
  // One server's failure does not stop the loop, but it is hidden if a later send succeeds.
  for (int i = 0; i < n; ++i) sent = _Utils_SendUdpPkt(msg.data, msg.len, sock, servers[i]);
  return sent;
}

}  // namespace

int Send_Pkt_Hello(int sock, int n, const sockaddr_in* servers) {
  return buildAndSendToServers(pack_hello, sock, n, servers);
}

int Send_Pkt_P2PReq(int sock, int n, const sockaddr_in* servers, const t_dev_id& id,
                    const sockaddr_in& lan) {
  // Capturing by reference works because the template calls the packer before it returns and does
  // not store it; the same holds for the other lambdas here.
  return buildAndSendToServers([&](p2p_message* m) { return pack_p2pReq(m, id, lan); }, sock, n,
                               servers);
}

int Send_Pkt_ListReq(int sock, int n, const sockaddr_in* servers, const t_dev_id& id) {
  return buildAndSendToServers([&](p2p_message* m) { return pack_listReq(m, id); }, sock, n,
                               servers);
}

int Send_Pkt_RlyReq(int sock, int n, const sockaddr_in* servers, const t_dev_id& id,
                    uint16_t relayPort, const sockaddr_in& relay, const uint8_t* ticket) {
  // `ticket` is passed on without a null check, so it has to meet whatever pack_rlyReq expects.
  return buildAndSendToServers(
      [&](p2p_message* m) { return pack_rlyReq(m, id, relayPort, relay, ticket); }, sock, n,
      servers);
}

int Send_Pkt_DevLgn(int sock, int n, const sockaddr_in* servers, const t_dev_id& id,
                    uint16_t natType, uint16_t version, const sockaddr_in& lan) {
  return buildAndSendToServers(
      [&](p2p_message* m) { return pack_devLgn(m, id, natType, version, lan); }, sock, n, servers);
}

int Send_Pkt_SDevLgn(int sock, int n, const sockaddr_in* servers, const t_dev_id& id) {
  return buildAndSendToServers([&](p2p_message* m) { return pack_sdevLgn(m, id); }, sock, n,
                               servers);
}

int Send_Pkt_LanSearch(int sock, const sockaddr_in& to, int times, unsigned pauseMicroseconds) {
  return buildAndSend(pack_lanSearch, sock, to, times, pauseMicroseconds);
}

int Send_Pkt_RlyPkt(int sock, const sockaddr_in& to) {
  // No pause is given, so the copies go out back to back.
  return buildAndSend(pack_rlyPkt, sock, to, P2P_RELAY_PACKET_COPIES);
}

int Send_Pkt_PunchPkt(int sock, const sockaddr_in& to, const t_dev_id& id) {
  return buildAndSend([&](p2p_message* m) { return pack_punchPkt(m, id); }, sock, to);
}

int Send_Pkt_P2PRdy(int sock, const sockaddr_in& to, const t_dev_id& id) {
  return buildAndSend([&](p2p_message* m) { return pack_p2pRdy(m, id); }, sock, to);
}

int Send_Pkt_RlyRdy(int sock, const sockaddr_in& to, const t_dev_id& id) {
  return buildAndSend([&](p2p_message* m) { return pack_rlyRdy(m, id); }, sock, to);
}

int Send_Pkt_HelloToAck(int sock, const sockaddr_in& to, const uint8_t* order, const t_dev_id& id,
                        uint8_t mode) {
  return buildAndSend([&](p2p_message* m) { return pack_helloToAck(m, order, id, mode); }, sock,
                      to);
}

int Send_Pkt_RlyHello(int sock, const sockaddr_in& to) {
  return buildAndSend(pack_rlyHello, sock, to);
}

int Send_Pkt_RlyPort(int sock, const sockaddr_in& to) {
  return buildAndSend(pack_rlyPort, sock, to);
}

int Send_Pkt_RlyHelloAck(int sock, const sockaddr_in& to) {
  return buildAndSend(pack_rlyHelloAck, sock, to);
}

int Send_Pkt_RlyPortAck(int sock, const sockaddr_in& to, const uint8_t* ticket, uint16_t port) {
  return buildAndSend([&](p2p_message* m) { return pack_rlyPortAck(m, ticket, port); }, sock, to);
}

int Send_Pkt_Alive(int sock, const sockaddr_in& to) { return buildAndSend(pack_alive, sock, to); }

int Send_Pkt_AliveAck(int sock, const sockaddr_in& to) {
  return buildAndSend(pack_aliveAck, sock, to);
}

int Send_Pkt_Close(int sock, const sockaddr_in& to) { return buildAndSend(pack_close, sock, to); }

int Send_Pkt_Drw(int sock, const sockaddr_in& to, uint8_t channel, const data_Packet* pkt) {
  // A packet that pack_drw rejects gives -1 with nothing sent, the same value a failed send can
  // give.
  return buildAndSend([&](p2p_message* m) { return pack_drw(m, channel, pkt); }, sock, to);
}

int Send_Pkt_DrwAck(int sock, const sockaddr_in& to, uint8_t channel, const uint16_t* sns,
                    int count) {
  // `sns` and `count` are not checked here; only a negative result from pack_drwAck prevents the
  // send.
  return buildAndSend([&](p2p_message* m) { return pack_drwAck(m, channel, sns, count); }, sock,
                      to);
}
