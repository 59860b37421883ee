/*
 * Checks the ID, address, time and magic helpers as plain functions, then the UDP helpers and
 * packet senders over real sockets. The fixture remembers ports in opening order and closes its
 * sockets after the test. A typical test opens a client and a peer, sends over the local host,
 * then receives and decodes what arrived. The LAN address test also needs a second interface
 * holding 10.99.0.1.
 */
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "p2p/DataPacket.h"
#include "p2p/P2PMessage.h"
#include "p2p/P2PSend.h"
#include "p2p/P2PUtils.h"
#include "tests/p2p/P2PTestSupport.h"

namespace {

// Expects a result of 0 even for text the helper rejects, so a rejection shows only as an empty
// output.
std::string formatID(const char* text) {
  char out[P2P_DID_TEXT_SIZE] = {};
  EXPECT_EQ(_Utils_formatID(text, out), 0);
  return std::string(out, strnlen(out, sizeof out));
}

TEST(P2PUtils, DeviceIdsAreNormalised) {
  // A space between letters and digits separates groups, while one inside a number does not: 12 34
  // becomes 001234. Numbers are padded to six digits, seven are refused, and a fourth group is
  // ignored.
  const struct {
    const char* text;
    const char* normalised;
  } cases[] = {
      {"abcd 12345 efgh", "ABCD-012345-EFGH"},
      {"ABCD-012345-EFGH", "ABCD-012345-EFGH"},
      {"abcd-12345-EFGH", "ABCD-012345-EFGH"},
      {"  ab.cd-12 34-efgh-rest ignored", "ABCD-001234-EFGH"},
      {"ABCDEFGH-123456-ABCDEFG", "ABCDEFGH-123456-ABCDEFG"},
      {"ABCD-1234567-EFGH", ""},  // seven digits
      {"1234-ABCD", ""},          // no prefix
      {"ABCD-1234", ""},          // no suffix
      {"ABCD-EFGH", ""},          // no number
      {"ABCDEFGHI-123456-EFGH", ""},
      {"ABCD-123456-ABCDEFGHI", ""},
      {"ABCDEFGH-123456-ABCDEFGH", ""},  // 24 characters leave no room for the NUL
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(formatID(c.text), c.normalised) << c.text;
}

TEST(P2PUtils, NormalisedIdParsesIntoItsRecord) {
  t_dev_id id;
  // Filling the record first proves that the zeros after XY are written by the parser and not left
  // over.
  std::memset(&id, 0x5A, sizeof id);
  EXPECT_EQ(_Utils_str2did("ABCDEFGH-000042-XY", &id), 1);
  EXPECT_EQ(std::string(id.prefix, 8), "ABCDEFGH");
  EXPECT_EQ(id.serial, 42u);
  EXPECT_EQ(std::string(id.suffix, 8), std::string("XY\0\0\0\0\0\0", 8));
}

TEST(P2PUtils, PrivateAddresses) {
  // The rows sit on the edges of the ranges: 172.16 to 172.31 counts as private, 172.15 and 172.32
  // do not. Link-local 169.254 counts too, but loopback does not.
  const struct {
    const char* ip;
    int isPrivate;
  } cases[] = {{"10.0.0.1", 1},   {"172.16.0.1", 1},  {"172.31.255.255", 1}, {"172.32.0.1", 0},
               {"172.15.0.1", 0}, {"192.168.1.2", 1}, {"192.169.0.1", 0},    {"169.254.3.4", 1},
               {"8.8.8.8", 0},    {"127.0.0.1", 0},   {"11.0.0.1", 0}};
  for (const auto& c : cases) EXPECT_EQ(_Utils_ifPrivateIP(ipv4(c.ip, 0)), c.isPrivate) << c.ip;
}

TEST(P2PUtils, DifftimeAcrossASecond) {
  // Seconds and microseconds come in pairs, later time first: one second is 1000000, less 999800,
  // leaves 200.
  EXPECT_EQ(_Utils_difftime(5, 100, 4, 999900), 200);
  EXPECT_EQ(_Utils_difftime(4, 999900, 5, 100), -200);
}

TEST(P2PUtils, MagicIsFourCharactersFromZeroUpward) {
  // There is no room for a terminator, so the characters are read by count.
  char magic[4];
  _Utils_createMagic(magic);
  for (char c : magic) EXPECT_TRUE(c >= '0' && c < '0' + 75) << int(c);
}

class UdpSockets : public testing::Test {
 protected:
  // Port zero lets the system choose, and the helper writes the choice back, so the port is stored
  // only after the call. The slot number is the order of opening, which portOf relies on; there
  // are eight slots.
  int open(unsigned port = 0) {
    const int s = _Utils_GetSocket(&port, SO_BROADCAST);
    EXPECT_GE(s, 0);
    m_ports[m_count] = static_cast<uint16_t>(port);
    m_sockets[m_count++] = s;
    return s;
  }
  uint16_t portOf(int i) const { return m_ports[i]; }
  // Waits up to a second for one datagram and parses it.
  bool receive(int s, p2p_message* m, p2p_view* v) {
    pollfd p{s, POLLIN, 0};
    // Without the poll, the non-blocking socket could return before the datagram arrives. False
    // means either silence or a datagram that did not decode.
    if (poll(&p, 1, 1000) != 1) return false;
    m->fromLen = sizeof m->from;
    m->len = static_cast<int>(recvfrom(s, m->data, sizeof m->data, 0,
                                       reinterpret_cast<sockaddr*>(&m->from), &m->fromLen));
    return p2p_decode(m->data, m->len, v) == P2P_DECODE_OK;
  }
  // Counts the datagrams of `type` until a second passes without one (at most 16).
  int countReceived(int s, uint16_t type) {
    // An undecodable datagram ends the count as well, and other types use up the limit of 16.
    int received = 0;
    p2p_message m{};
    p2p_view v;
    for (int i = 0; i < 16 && receive(s, &m, &v); ++i) received += v.type == type;
    return received;
  }
  void TearDown() override {
    for (int i = 0; i < m_count; ++i) _Utils_CloseSocket(m_sockets[i]);
  }

 private:
  int m_sockets[8] = {};
  uint16_t m_ports[8] = {};
  int m_count = 0;
};

TEST_F(UdpSockets, PortZeroReportsTheChosenPortAndSocketIsNonBlocking) {
  unsigned port = 0;
  const int s = _Utils_GetSocket(&port, SO_BROADCAST);
  ASSERT_GE(s, 0);
  EXPECT_NE(port, 0u);
  sockaddr_in bound{};
  socklen_t len = sizeof bound;
  getsockname(s, reinterpret_cast<sockaddr*>(&bound), &len);
  EXPECT_EQ(ntohs(bound.sin_port), port);
  char b;
  EXPECT_LT(recv(s, &b, 1, 0), 0);  // returns at once
  EXPECT_EQ(errno, EAGAIN);

  // The same port again cannot be bound.
  unsigned again = port;
  EXPECT_EQ(_Utils_GetSocket(&again, SO_BROADCAST), -1);
  _Utils_CloseSocket(s);
}

TEST_F(UdpSockets, LanAddressIsTheSecondInterface) {
  // Inside the test's namespace: loopback first, then the veth end 10.99.0.1.
  const int s = open();
  // Starts with a wrong address and port, so the checks pass only if both are overwritten.
  sockaddr_in lan = ipv4("1.2.3.4", 9);
  EXPECT_EQ(_Utils_getRlanAddr(s, 4321, &lan), 2);
  EXPECT_EQ(dotted(lan), "10.99.0.1");
  EXPECT_EQ(ntohs(lan.sin_port), 4321);
}

TEST_F(UdpSockets, ServerSendersReachEveryServer) {
  const int client = open();
  const int a = open(), b = open();
  const sockaddr_in servers[2] = {ipv4("127.0.0.1", portOf(1)), ipv4("127.0.0.1", portOf(2))};
  t_dev_id id;
  _Utils_str2did("ABCD-123456-EFGH", &id);
  // The result is the size of one datagram, not the total for both servers.
  EXPECT_EQ(Send_Pkt_P2PReq(client, 2, servers, id, ipv4("10.99.0.1", portOf(0))), 40);
  for (int server : {a, b}) {
    p2p_message m{};
    p2p_view v;
    ASSERT_TRUE(receive(server, &m, &v));
    EXPECT_EQ(v.type, MSG_P2P_REQ);
    EXPECT_EQ(v.devId, id);
    EXPECT_EQ(ntohs(m.from.sin_port), portOf(0));
  }
}

TEST_F(UdpSockets, RepeatingSendersSendTheirCount) {
  const int client = open();
  const int peer = open();
  // Returns 4, the length of one message, although three are sent.
  EXPECT_EQ(Send_Pkt_RlyPkt(client, ipv4("127.0.0.1", portOf(1))), 4);
  EXPECT_EQ(countReceived(peer, MSG_RLY_PKT), 3);
}

TEST_F(UdpSockets, LanSearchIsBroadcast) {
  const int client = open();
  const int responder = open(P2P_LAN_SEARCH_PORT);
  EXPECT_EQ(Send_Pkt_LanSearch(client, ipv4("255.255.255.255", P2P_LAN_SEARCH_PORT), 6, 100), 4);
  EXPECT_EQ(countReceived(responder, MSG_LAN_SEARCH), 6);
}

TEST_F(UdpSockets, DataTravelsWithItsChannelAndNumber) {
  const int client = open();
  const int peer = open();
  data_Packet pkt{};
  pkt.sn = 7;
  pkt.len = 1024;
  std::memset(pkt.payload, 'z', pkt.len);
  EXPECT_EQ(Send_Pkt_Drw(client, ipv4("127.0.0.1", portOf(1)), 2, &pkt), 1032);
  EXPECT_EQ(Send_Pkt_Drw(client, ipv4("127.0.0.1", portOf(1)), 2, nullptr), -1);
  p2p_message m{};
  p2p_view v;
  ASSERT_TRUE(receive(peer, &m, &v));
  EXPECT_EQ(v.type, MSG_DRW);
  EXPECT_EQ(v.channel, 2);
  EXPECT_EQ(v.sn, 7);
  EXPECT_EQ(v.payloadLen, 1024);
}

TEST_F(UdpSockets, FailedSendIsReportedOnStandardOutput) {
  // The capture ends before the checks, since their failure messages also go to standard output.
  testing::internal::CaptureStdout();
  const int r = _Utils_SendUdpPkt("x", 1, -1, ipv4("127.0.0.1", 9));
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_LT(r, 0);
  EXPECT_EQ(out, "sendto error:[9] Bad file descriptor,THEN SENDLEN IS 1\n");
}

}  // namespace
