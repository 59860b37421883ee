// A relay node's decisions, driven without sockets on a virtual clock: its handshake with the
// servers and the two ends, the introduction, and what it forwards between the pair.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "P2PTestSupport.h"
#include "p2p/DataPacket.h"
#include "p2p/P2PUtils.h"
#include "p2p/SessionEngine.h"

namespace {

using Pack = std::function<int(p2p_message*)>;
// A datagram the node queued: its type and where it goes ("ip:port").
using Sends = std::vector<std::pair<uint16_t, std::string>>;

std::string endpoint(const sockaddr_in& a) {
  return dotted(a) + ":" + std::to_string(ntohs(a.sin_port));
}

const sockaddr_in kServer = ipv4("127.0.0.1", 32100);
const sockaddr_in kServer2 = ipv4("127.0.0.2", 32100);
const sockaddr_in kClient = ipv4("10.0.0.5", 4000);
const sockaddr_in kDevice = ipv4("10.0.0.7", 4001);
// Shares the client's port and differs only in host, so comparing ports alone would not pass the
// tests.
const sockaddr_in kStranger = ipv4("10.0.0.66", 4000);
const sockaddr_in kWan = ipv4("198.51.100.9", 5000);
constexpr uint8_t kMagic[4] = {'1', '2', '3', '4'};
// Differs from kMagic in the last byte only, which catches a comparison that stops early.
constexpr uint8_t kWrongMagic[4] = {'1', '2', '3', '5'};
// Text forms of kClient and kDevice as endpoint writes them; a change to either address must be
// made here too.
const std::string C = "10.0.0.5:4000", D = "10.0.0.7:4001";

t_dev_id didOf(const char* text) {
  t_dev_id id{};
  _Utils_str2did(text, &id);
  return id;
}

const t_dev_id kCamera = didOf("ABCD-123456-EFGH");
const t_dev_id kOther = didOf("WXYZ-000001-QRST");

// Builds a client's answer with mode 0 or a device's with mode 1. The closure copies the ID but
// only the pointer to the magic, so the magic must outlive it, as the constants above do.
Pack helloToAnswer(const uint8_t* magic, uint8_t mode, const t_dev_id& id = kCamera) {
  return [=](p2p_message* m) { return pack_helloToAck(m, magic, id, mode); };
}

// Tests pack a message, feed it to handle as if it came from a given address, then compare the
// queued messages and the status. Time passes only through idleSecond and heartbeatTick.
class RelayNodeEngineTest : public ::testing::Test {
 protected:
  // Replaces the engine completely, so table tests call it again to start each case afresh. The
  // deadline stays zero, and the login test relies on the node then waiting without limit.
  void SetUp() override {
    PPPP_extSession rec{};
    std::memcpy(rec.magic, kMagic, 4);
    rec.devId = didOf("RELAY-000001-NODE");
    rec.status = PPPP_CONNECTING;
    rec.tick = 50000;
    rec.svrNmb = 2;
    rec.svrAddr[0] = kServer;
    rec.svrAddr[1] = kServer2;
    rec.info.mode = 2;
    rec.info.connectionKind = 2;
    engine = std::make_unique<CSessionEngine>(rec, nullptr);
  }

  // A failed assertion leaves only this helper, not the calling test. The verdict from handle is
  // dropped, as these tests look at queued messages and status.
  void receive(const sockaddr_in& from, const Pack& pack) {
    p2p_message msg{};
    ASSERT_GT(pack(&msg), 0);
    engine->handle(msg.data, msg.len, from);
  }

  // Taking the queue empties it, so a call shows only what was queued since the last one. The type
  // is the first two bytes, high byte first: F1 then 91 gives 0xF191.
  Sends sent() {
    Sends s;
    for (const auto& out : engine->takeOutgoing())
      s.emplace_back(uint16_t(out.bytes[0] << 8 | out.bytes[1]), endpoint(out.to));
    return s;
  }

  // A server orders the node to join the client and the device.
  void order() {
    // The order makes the node send three relay packets to each end; the sent call throws them
    // away so that later checks do not see them.
    receive(kServer, [](p2p_message* m) { return pack_rlyTo(m, kClient, kDevice); });
    sent();
  }

  // Client first, then device: the pair is introduced.
  void introduce() {
    order();
    receive(kClient, helloToAnswer(kMagic, 0));
    receive(kDevice, helloToAnswer(kMagic, 1));
    // Status 0 means the pair is introduced. The ready messages this queued are then discarded.
    ASSERT_EQ(engine->status(), 0);
    sent();
  }

  std::unique_ptr<CSessionEngine> engine;
};

// Greetings to both servers go out before the logins. The logins repeat at idle seconds 45, 90 and
// 135, and the seconds between stay silent.
TEST_F(RelayNodeEngineTest, LogsInToEveryServerAndAgainEveryFortyFifthIdleSecondWithoutDeadline) {
  engine->start();
  EXPECT_EQ(sent(), (Sends{{MSG_HELLO, "127.0.0.1:32100"},
                           {MSG_HELLO, "127.0.0.2:32100"},
                           {MSG_SDEV_LGN, "127.0.0.1:32100"},
                           {MSG_SDEV_LGN, "127.0.0.2:32100"}}));
  for (int second = 1; second <= 135; ++second) {
    SCOPED_TRACE(second);
    ASSERT_TRUE(engine->idleSecond());
    const Sends expected = second % 45 == 0 ? Sends{{MSG_SDEV_LGN, "127.0.0.1:32100"},
                                                    {MSG_SDEV_LGN, "127.0.0.2:32100"}}
                                            : Sends{};
    ASSERT_EQ(sent(), expected);
    ASSERT_EQ(engine->status(), PPPP_CONNECTING);
  }
}

// Each case starts from a fresh node whose servers have answered its login with kWan and ordered
// it to join kClient and kDevice.
TEST_F(RelayNodeEngineTest, HandshakeIntroductionAndCloseInEveryOrder) {
  // One message and what must follow it: the exact queue in order, and the status afterwards,
  // which is 2 while the pair is forming and 0 once it is introduced.
  struct Step {
    const char* what;
    sockaddr_in from;
    Pack pack;
    Sends sends;
    int status;
  };
  // The client is told first, whichever end completed the pair.
  const Sends readyToBoth = {{MSG_RLY_RDY, C}, {MSG_RLY_RDY, D}};
  const Sends sixRelayPackets = {{MSG_RLY_PKT, C}, {MSG_RLY_PKT, C}, {MSG_RLY_PKT, C},
                                 {MSG_RLY_PKT, D}, {MSG_RLY_PKT, D}, {MSG_RLY_PKT, D}};
  const Pack relayOrder = [](p2p_message* m) { return pack_rlyTo(m, kClient, kDevice); };
  // In the port case the stranger gets its port answer, yet its later messages with the right
  // magic but another device ID change nothing, and the real device still completes the pair.
  // After the introduction, a repeated answer or a port request is met with silence.
  const struct {
    const char* name;
    std::vector<Step> steps;
  } cases[] = {
      {"relay hello and port",
       {{"relay hello", kClient, pack_rlyHello, {{MSG_RLY_HELLO_ACK, C}}, 2},
        {"relay port", kClient, pack_rlyPort, {{MSG_RLY_PORT_ACK, C}}, 2}}},
      {"orders from a server only",
       {{"server's order", kServer2, relayOrder, sixRelayPackets, 2},
        {"stranger's order", kStranger, relayOrder, {}, 2}}},
      {"client then device",
       {{"client", kClient, helloToAnswer(kMagic, 0), {}, 2},
        {"device", kDevice, helloToAnswer(kMagic, 1), readyToBoth, 0}}},
      {"device then client",
       {{"device", kDevice, helloToAnswer(kMagic, 1), {}, 2},
        {"client", kClient, helloToAnswer(kMagic, 0), readyToBoth, 0}}},
      {"a stranger with the wrong magic is ignored",
       {{"device", kDevice, helloToAnswer(kMagic, 1), {}, 2},
        {"stranger", kStranger, helloToAnswer(kWrongMagic, 0), {}, 2},
        {"client", kClient, helloToAnswer(kMagic, 0), readyToBoth, 0}}},
      {"a stranger who asked for the port cannot join while the pair forms",
       {{"client", kClient, helloToAnswer(kMagic, 0), {}, 2},
        {"stranger's port", kStranger, pack_rlyPort, {{MSG_RLY_PORT_ACK, "10.0.0.66:4000"}}, 2},
        {"stranger as device", kStranger, helloToAnswer(kMagic, 1, kOther), {}, 2},
        {"stranger as client", kStranger, helloToAnswer(kMagic, 0, kOther), {}, 2},
        {"device", kDevice, helloToAnswer(kMagic, 1), readyToBoth, 0}}},
      {"no second introduction",
       {{"client", kClient, helloToAnswer(kMagic, 0), {}, 2},
        {"device", kDevice, helloToAnswer(kMagic, 1), readyToBoth, 0},
        {"device again", kDevice, helloToAnswer(kMagic, 1), {}, 0},
        {"relay port", kClient, pack_rlyPort, {}, 0}}},
      {"close from the client",
       {{"client", kClient, helloToAnswer(kMagic, 0), {}, 2},
        {"device", kDevice, helloToAnswer(kMagic, 1), readyToBoth, 0},
        {"close", kClient, pack_close, {{MSG_CLOSE, D}}, PPPP_ERR_CLOSED_BY_PEER}}},
      {"close from the device",
       {{"device", kDevice, helloToAnswer(kMagic, 1), {}, 2},
        {"client", kClient, helloToAnswer(kMagic, 0), readyToBoth, 0},
        {"stranger's close", kStranger, pack_close, {}, 0},
        {"close", kDevice, pack_close, {{MSG_CLOSE, C}}, PPPP_ERR_CLOSED_BY_PEER}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    receive(kServer, [](p2p_message* m) { return pack_sdevLgnAck(m, kCamera, kWan); });
    order();
    for (const Step& step : c.steps) {
      SCOPED_TRACE(step.what);
      receive(step.from, step.pack);
      EXPECT_EQ(sent(), step.sends);
      EXPECT_EQ(engine->status(), step.status);
    }
  }
}

// A server's login answer: the address record alone, as some servers send it.
int packAddressOnlyLoginAnswer(p2p_message* m) {
  // Two type bytes, then the length of the body that follows, here a single address.
  const uint8_t head[4] = {0xF1, 0x91, 0x00, P2P_ADDR_SIZE};
  std::memcpy(m->data, head, sizeof head);
  _Utils_Addr2rAddr(kWan, m->data + sizeof head);
  // The receive helper passes m->len to the engine, so the length must be set as well as returned.
  // It counts header and body.
  m->len = static_cast<int>(sizeof head) + P2P_ADDR_SIZE;
  return m->len;
}

// Either server's answer supplies the port, 5000 from kWan, in both layouts. After a stranger's
// answer the port stays 0, while the reply still carries the node's magic.
TEST_F(RelayNodeEngineTest, PortAnswerCarriesTheMagicAndThePortOnlyAServerReported) {
  const struct {
    const char* name;
    sockaddr_in answeredBy;
    Pack answer;
    uint16_t port;
  } cases[] = {
      {"server, device ID and address", kServer2,
       [](p2p_message* m) { return pack_sdevLgnAck(m, kCamera, kWan); }, 5000},
      {"server, address alone", kServer, packAddressOnlyLoginAnswer, 5000},
      {"stranger", kStranger, [](p2p_message* m) { return pack_sdevLgnAck(m, kCamera, kWan); }, 0},
      {"stranger, address alone", kStranger, packAddressOnlyLoginAnswer, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    receive(c.answeredBy, c.answer);
    receive(kClient, pack_rlyPort);
    // Takes the raw queue because the check needs the message bytes. A size of one also shows that
    // the login answer itself queued nothing.
    const auto out = engine->takeOutgoing();
    ASSERT_EQ(out.size(), 1u);
    p2p_view v{};
    ASSERT_EQ(p2p_decode(out[0].bytes.data(), static_cast<int>(out[0].bytes.size()), &v),
              P2P_DECODE_OK);
    EXPECT_EQ(v.type, MSG_RLY_PORT_ACK);
    EXPECT_EQ(std::memcmp(v.magic, kMagic, 4), 0);
    EXPECT_EQ(v.port, c.port);
  }
}

TEST_F(RelayNodeEngineTest, ForwardsOnlyThePairsSessionTraffic) {
  introduce();
  const uint16_t sns[1] = {7};
  data_Packet pkt{};
  pkt.len = 3;
  const Pack data = [&](p2p_message* m) { return pack_drw(m, 1, &pkt); };
  const Pack ack = [&](p2p_message* m) { return pack_drwAck(m, 1, sns, 1); };
  const Pack ready = [](p2p_message* m) { return pack_rlyRdy(m, kCamera); };
  // The rows run on one engine, so its counters add up across them. The row with port 4002 shows
  // that the port must match as well as the host.
  const struct {
    const char* what;
    sockaddr_in from;
    Pack pack;
    Sends sends;
  } cases[] = {
      {"data from the client", kClient, data, {{MSG_DRW, D}}},
      {"data from the device", kDevice, data, {{MSG_DRW, C}}},
      {"acknowledgement", kDevice, ack, {{MSG_DRW_ACK, C}}},
      {"alive", kClient, pack_alive, {{MSG_ALIVE, D}}},
      {"alive answer", kDevice, pack_aliveAck, {{MSG_ALIVE_ACK, C}}},
      {"relay ready", kDevice, ready, {{MSG_RLY_RDY, C}}},
      {"data from a stranger", kStranger, data, {}},
      {"data from the client's host on another port", ipv4("10.0.0.5", 4002), data, {}},
      {"alive from a stranger", kStranger, pack_alive, {}},
      {"a handshake message", kClient, pack_rlyHello, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    p2p_message msg{};
    // Packed here instead of through receive, so the original bytes are at hand to compare with
    // the forwarded copy.
    ASSERT_GT(c.pack(&msg), 0);
    engine->handle(msg.data, msg.len, c.from);
    const auto out = engine->takeOutgoing();
    Sends got;
    for (const auto& o : out) {
      got.emplace_back(uint16_t(o.bytes[0] << 8 | o.bytes[1]), endpoint(o.to));
      EXPECT_EQ(o.bytes, bytesOf(msg.data, msg.len)) << "forwarded unchanged";
    }
    EXPECT_EQ(got, c.sends);
    EXPECT_EQ(engine->status(), 0);
  }
  // The client's data and alive make 2; the device's data, acknowledgement, alive answer and ready
  // make 4. Messages that were not forwarded add nothing.
  EXPECT_EQ(engine->relay()->countA, 2);
  EXPECT_EQ(engine->relay()->countB, 4);
}

TEST_F(RelayNodeEngineTest, FourthHeartbeatWithoutTrafficClosesBothEnds) {
  introduce();
  EXPECT_EQ(engine->record().tick, 200000u) << "the ends' relayed pace";
  for (int i = 0; i < 3; ++i) engine->heartbeatTick();
  // Traffic from one end is enough to reset the count. The message is also forwarded to the
  // client, so the queue is emptied before the next check.
  receive(kDevice, pack_aliveAck);
  sent();
  for (int i = 0; i < 3; ++i) engine->heartbeatTick();
  EXPECT_EQ(sent(), Sends{}) << "a node sends no alive of its own";
  EXPECT_EQ(engine->status(), 0);
  engine->heartbeatTick();
  EXPECT_EQ(sent(), (Sends{{MSG_CLOSE, C}, {MSG_CLOSE, D}}));
  EXPECT_EQ(engine->status(), PPPP_ERR_PEER_SILENT);
  EXPECT_FALSE(engine->idleSecond());
  EXPECT_EQ(engine->relay(), nullptr) << "freed as the receiver stops";
}

}  // namespace
