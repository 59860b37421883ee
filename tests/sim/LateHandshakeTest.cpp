// A device reached on two paths at once: late handshake packets from the other path must leave the
// connected session alone, on the device and in the library.
#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

#include "SimFixture.h"
#include "p2p/DataPacket.h"
#include "p2p/P2PMessage.h"
#include "p2p/P2PUtils.h"

namespace {

constexpr const char* kDid = "ABCD-123456-EFGH";

// A client driven by hand from one UDP socket, which the device sees under two addresses: over
// loopback and over the namespace's LAN address.
class HandClient {
 public:
  HandClient() {
    m_sock = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in any{};
    any.sin_family = AF_INET;
    bind(m_sock, reinterpret_cast<sockaddr*>(&any), sizeof any);
  }
  ~HandClient() { close(m_sock); }
  HandClient(const HandClient&) = delete;
  HandClient& operator=(const HandClient&) = delete;

  template <typename Pack>
  void send(const sockaddr_in& to, Pack pack) {
    p2p_message msg{};
    ASSERT_GT(pack(&msg), 0);
    sendto(m_sock, msg.data, msg.len, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
  }
  void sendData(const sockaddr_in& to, uint16_t sn, const std::string& bytes) {
    data_Packet pkt{};
    pkt.sn = sn;
    pkt.len = static_cast<uint32_t>(bytes.size());
    std::memcpy(pkt.payload, bytes.data(), bytes.size());
    send(to, [&](p2p_message* m) { return pack_drw(m, 0, &pkt); });
  }
  struct Got {
    std::string payload;
    uint16_t sn = 0;
    sockaddr_in from{};
  };
  // The next datagram of that type within `ms` milliseconds; false if none came.
  bool expect(uint16_t type, int ms, Got* got = nullptr) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (int i = 0; i < 1000 && std::chrono::steady_clock::now() < until; ++i) {
      pollfd p{m_sock, POLLIN, 0};
      if (poll(&p, 1, 10) <= 0) continue;
      uint8_t buf[1440];
      sockaddr_in src{};
      socklen_t srcLen = sizeof src;
      const auto n =
          recvfrom(m_sock, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&src), &srcLen);
      p2p_view v{};
      if (n <= 0 || p2p_decode(buf, static_cast<int>(n), &v) != P2P_DECODE_OK || v.type != type)
        continue;
      if (got)
        *got = Got{std::string(reinterpret_cast<const char*>(v.payload), v.payloadLen), v.sn, src};
      return true;
    }
    return false;
  }

 private:
  int m_sock = -1;
};

sockaddr_in at(const char* ip, uint16_t port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  inet_pton(AF_INET, ip, &a.sin_addr);
  return a;
}

TEST_F(SimTest, ALateHandshakeFromTheClientsOtherAddressKeepsTheDevicesSession) {
  orvella::SimConfig config;
  config.devices = {lanPunchDevice(kDid)};
  start(config);
  auto* device = sim->device(kDid);
  const uint16_t port = ntohs(device->address().sin_port);
  const sockaddr_in loopback = at("127.0.0.1", port);
  const sockaddr_in lan = at("10.99.0.1", port);
  t_dev_id id{};
  _Utils_str2did(kDid, &id);

  HandClient client;
  client.send(loopback, [&](p2p_message* m) { return pack_p2pRdy(m, id); });
  ASSERT_TRUE(client.expect(MSG_ALIVE, 2000)) << "the device connected";
  device->write(0, reinterpret_cast<const uint8_t*>("first"), 5);
  HandClient::Got got;
  ASSERT_TRUE(client.expect(MSG_DRW, 2000, &got));
  EXPECT_EQ(got.payload, "first");

  // The other path's handshake arrives after the session is up: ignored, not answered.
  client.send(lan, [&](p2p_message* m) { return pack_punchPkt(m, id); });
  client.send(lan, [&](p2p_message* m) { return pack_p2pRdy(m, id); });
  client.send(lan, [&](p2p_message* m) { return pack_rlyRdy(m, id); });
  EXPECT_FALSE(client.expect(MSG_P2P_RDY, 300)) << "a connected device answered a punch packet";

  // The session goes on where it was: the client's data arrives, the device's numbers continue.
  client.sendData(loopback, 0, "hello");
  EXPECT_EQ(receivedByDevice(device, 0, 5), "hello");
  client.send(loopback, [](p2p_message* m) {
    const uint16_t sn = 0;
    return pack_drwAck(m, 0, &sn, 1);
  });
  device->write(0, reinterpret_cast<const uint8_t*>("second"), 6);
  // Copies of "first" may still be on their way.
  for (int i = 0; i < 20 && got.payload != "second"; ++i)
    if (!client.expect(MSG_DRW, 2000, &got)) break;
  EXPECT_EQ(got.payload, "second");
  EXPECT_EQ(got.sn, 1) << "the device started its numbers again";
  EXPECT_EQ(got.from.sin_addr.s_addr, loopback.sin_addr.s_addr) << "the device changed paths";
}

// The library against a device found both by LAN search and by punching, with the seeded faults
// duplicating, reordering and delaying handshake packets so that the paths race in many orders.
class RacingPathsTest : public SimTest, public ::testing::WithParamInterface<uint64_t> {};

TEST_P(RacingPathsTest, BytesFlowBothWaysWhicheverPathWins) {
  orvella::SimConfig config;
  config.devices = {lanPunchDevice(kDid)};
  config.faults.seed = GetParam();
  config.faults.duplicate = 0.3;
  config.faults.reorder = 0.2;
  config.faults.delayMs = 2;
  start(config);
  auto* device = sim->device(kDid);
  const int handle = PPPP_Connect(kDid, 1, 0);
  ASSERT_GE(handle, 0);

  const std::string up = "to the camera";
  ASSERT_EQ(PPPP_Write(handle, 0, up.data(), static_cast<int>(up.size())),
            static_cast<int>(up.size()));
  const std::string down = "to the client";
  device->write(0, reinterpret_cast<const uint8_t*>(down.data()), down.size());
  EXPECT_EQ(readFromDevice(handle, 0, down.size()), down);
  EXPECT_EQ(receivedByDevice(device, 0, up.size()), up);
  PPPP_ForceClose(handle);
}

INSTANTIATE_TEST_SUITE_P(Seeds, RacingPathsTest, ::testing::Values(1, 2, 3, 4, 5, 6));

}  // namespace
