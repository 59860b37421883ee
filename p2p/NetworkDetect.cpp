/*
 * Judges the NAT by comparing the answers to hellos sent from one socket. NetworkDetect notes the
 * local address, then waits and sends again, normally until it has six answers or five silent
 * seconds. deal_nat_detect adjusts natType answer by answer, from the public address reported and
 * the address the answer came from. Both build on what info already holds, so the caller must
 * initialise it.
 */
#include "p2p/NetworkDetect.h"

#include <arpa/inet.h>
#include <errno.h>
#include <poll.h>
#include <sys/socket.h>

#include <cstring>
#include <string_view>

#include "p2p/P2PAlloc.h"
#include "p2p/P2PSend.h"
#include "p2p/P2PUtils.h"

namespace {

constexpr int kMaxAnswers = 6;
constexpr int kMaxSilentSeconds = 5;
constexpr int kAnswerWaitMs = 1000;
// An answer from here makes the NAT type PPPP_NAT_PROBE_ANSWERED.
constexpr uint32_t kProbeServerAddr = 0x0A0A0A0A;  // 10.10.10.10
constexpr uint16_t kProbeServerPort = 32200;

using IpField = char[16];

// The texts fill their 16 bytes without a terminating NUL when they are that long.
void putText(IpField& field, const sockaddr_in& addr) {
  char text[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &addr.sin_addr, text, sizeof text);
  memset(field, 0, sizeof field);
  memcpy(field, text, strnlen(text, sizeof field));
}

std::string_view fieldText(const IpField& field) { return {field, strnlen(field, sizeof field)}; }

bool sameRecord(const sockaddr_in& a, const sockaddr_in& b) {
  return a.sin_family == b.sin_family && a.sin_port == b.sin_port &&
         a.sin_addr.s_addr == b.sin_addr.s_addr;
}

}  // namespace

int deal_nat_detect(const p2p_message* answer, const sockaddr_in* firstSource, PPPP_NetInfo* info) {
  const uint8_t type = info->natType;
  // These two types are final: no later answer changes them.
  if (type == PPPP_NAT_PUBLIC_IS_SOURCE || type == PPPP_NAT_PROBE_ANSWERED) return 0;
  if (answer->len - P2P_HEAD_SIZE < _g_helloack_size) return 0;
  const uint8_t* record = answer->data + P2P_HEAD_SIZE;

  // Read before wanIP is filled below, to tell the first usable record from later ones. Text the
  // caller left in wanIP counts as known too.
  const bool wanKnown = info->wanIP[0] != 0;
  sockaddr_in firstPublic{};
  if (!wanKnown) {
    _Utils_rAddr2Addr(record, &firstPublic);
    putText(info->wanIP, firstPublic);
  }
  sockaddr_in pub{};
  _Utils_rAddr2Addr(record, &pub);

  if (answer->from.sin_addr.s_addr == htonl(kProbeServerAddr) &&
      answer->from.sin_port == htons(kProbeServerPort)) {
    info->natType = PPPP_NAT_PROBE_ANSWERED;
    return 0;
  }
  IpField pubText;
  putText(pubText, pub);
  if (wanKnown && fieldText(info->wanIP).find(fieldText(pubText)) == std::string_view::npos) {
    info->natType = PPPP_NAT_PUBLIC_IP_CHANGED;
    return 0;
  }
  if (pub.sin_port != firstPublic.sin_port && sameRecord(pub, *firstSource)) {
    info->natType = PPPP_NAT_PUBLIC_IS_SOURCE;
    return 0;
  }
  // PPPP_NAT_SOURCE_PORT_CHANGED is not taken back by a later answer from the first port, whereas
  // PPPP_NAT_PUBLIC_IP_CHANGED does give way to PPPP_NAT_STEADY.
  if (answer->from.sin_port != firstSource->sin_port) {
    info->natType = PPPP_NAT_SOURCE_PORT_CHANGED;
  } else if (type != PPPP_NAT_SOURCE_PORT_CHANGED) {
    info->natType = PPPP_NAT_STEADY;
  }
  return 0;
}

int NetworkDetect(PPPP_NetInfo* info, unsigned short udpPort, int serverCount,
                  const sockaddr_in* servers) {
  unsigned port = udpPort;
  const int sock = _Utils_GetSocket(&port, SO_BROADCAST);
  if (sock < 0) return PPPP_ERR_NO_SOCKET;
  sockaddr_in lan{};
  if (_Utils_getRlanAddr(sock, static_cast<uint16_t>(port), &lan) < 0) {
    _Utils_CloseSocket(sock);
    return PPPP_ERR_NO_SOCKET;
  }
  putText(info->lanIP, lan);

  // A failed hello does not end the run, as each silent second below brings another; only this
  // first one sets helloSent.
  if (Send_Pkt_Hello(sock, serverCount, servers) >= 0) info->helloSent = 1;

  int answers = 0, silent = 0, retries = 0;
  sockaddr_in firstSource{};
  while (answers < kMaxAnswers) {
    pollfd p{sock, POLLIN, 0};
    const int ready = poll(&p, 1, kAnswerWaitMs);
    if (ready < 0) continue;
    if (ready == 0) {
      // Silent seconds add up over the whole run and answers do not reset them. The fifth ends it
      // without another hello.
      if (++silent == kMaxSilentSeconds) break;
      Send_Pkt_Hello(sock, serverCount, servers);
      continue;
    }
    MsgPacketPtr msg(_msgPacket_get());
    if (!msg) break;
    for (;;) {
      // recvfrom overwrites fromLen with the length of the sender's address, so it is set again
      // before each try.
      msg->fromLen = sizeof msg->from;
      msg->len = static_cast<int>(recvfrom(sock, msg->data, sizeof msg->data, 0,
                                           reinterpret_cast<sockaddr*>(&msg->from), &msg->fromLen));
      if (msg->len >= 0) break;
      if (!_Utils_TransientRecvError(errno) || retries >= P2P_RECV_RETRIES) break;
      ++retries;
    }
    const bool otherError = msg->len < 0 && retries < P2P_RECV_RETRIES;
    if (!otherError) {
      info->serverAnswered = 1;
      info->helloAnswered = 1;
      // The first answer is compared with its own source, so only later ones can show a changed
      // port.
      if (answers == 0) firstSource = msg->from;
      deal_nat_detect(msg.get(), &firstSource, info);
      ++answers;
    }
  }
  _Utils_CloseSocket(sock);
  return 0;
}
