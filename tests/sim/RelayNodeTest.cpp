// A relay node made by this library (SuperDevCreate) carries a client's session with a simulated
// device end to end, and nobody else's datagrams.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include "SimFixture.h"
#include "p2p/DataPacket.h"
#include "p2p/P2PMessage.h"

namespace {

constexpr char kDid[] = "ABCD-123456-EFGH";

class RelayNodeTest : public SimTest {
 protected:
  void SetUp() override {
    orvella::SimConfig config;
    config.relayNodes = false;  // the only relay is the one made here
    config.devices = {relayDevice(kDid)};
    start(config);
    node = SuperDevCreate("RELAY-000009-NODE", 0);
    ASSERT_GE(node, 0);
    client = PPPP_Connect(kDid, 1, 0);
    ASSERT_GE(client, 0);
    device = sim->device(kDid);
  }

  int node = -1;
  int client = -1;
  orvella::SimDevice* device = nullptr;
};

TEST_F(RelayNodeTest, CarriesTheSessionUntilAnEndCloses) {
  int flag = 0;
  EXPECT_EQ(GetSuperDev(&flag), node);
  EXPECT_EQ(flag, 1);
  PPPP_Session seen{};
  ASSERT_EQ(PPPP_Check(client, &seen), 0);
  EXPECT_EQ(seen.connectionKind, 1);
  PPPP_Session relay{};
  ASSERT_EQ(PPPP_Check(node, &relay), 0) << "the pair is introduced";
  EXPECT_EQ(relay.mode, 2);
  EXPECT_EQ(ntohs(seen.remoteAddr.sin_port), ntohs(relay.localAddr.sin_port));

  const std::string up = "to the camera", down = "to the client";
  ASSERT_EQ(PPPP_Write(client, 0, up.data(), static_cast<int>(up.size())),
            static_cast<int>(up.size()));
  device->write(1, reinterpret_cast<const uint8_t*>(down.data()), down.size());
  EXPECT_EQ(readFromDevice(client, 1, down.size()), down);
  EXPECT_EQ(receivedByDevice(device, 0, up.size()), up);

  device->closeSession();
  EXPECT_EQ(waitForFailure(client, 5), PPPP_ERR_CLOSED_BY_PEER);
  EXPECT_EQ(waitForFailure(node, 5), PPPP_ERR_CLOSED_BY_PEER);
  EXPECT_EQ(PPPP_ForceClose(node), 0);
  EXPECT_EQ(GetSuperDev(&flag), -1);
  EXPECT_EQ(flag, 0);
}

TEST_F(RelayNodeTest, DataFromAnAddressOutsideThePairIsNotForwarded) {
  PPPP_Session seen{};
  ASSERT_EQ(PPPP_Check(client, &seen), 0);
  // A stranger sends the client's first expected packet on channel 2 to the relay.
  const int stranger = socket(AF_INET, SOCK_DGRAM, 0);
  ASSERT_GE(stranger, 0);
  data_Packet forged{};
  const std::string evil = "forged";
  forged.len = static_cast<uint32_t>(evil.size());
  std::copy(evil.begin(), evil.end(), forged.payload);
  p2p_message msg{};
  ASSERT_GT(pack_drw(&msg, 2, &forged), 0);
  ASSERT_EQ(sendto(stranger, msg.data, msg.len, 0,
                   reinterpret_cast<const sockaddr*>(&seen.remoteAddr), sizeof seen.remoteAddr),
            msg.len);
  close(stranger);

  // Sent after the forgery reached the relay's socket: the device's bytes are the first to come.
  const std::string good = "genuine";
  device->write(2, reinterpret_cast<const uint8_t*>(good.data()), good.size());
  EXPECT_EQ(readFromDevice(client, 2, good.size()), good);
}

}  // namespace
