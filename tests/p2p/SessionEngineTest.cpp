// The session's connect decisions and message handling, driven without sockets or real time.
#include "p2p/SessionEngine.h"

#include <gtest/gtest.h>

#include <vector>

#include "P2PTestSupport.h"
#include "p2p/DataPacket.h"
#include "p2p/P2PUtils.h"

namespace {

struct Sent {
  uint16_t type;
  sockaddr_in to;
};

constexpr char kDid[] = "ABCD-123456-EFGH";

// Feeds packed messages to one session and reads back its queue, status, record and verdict. The
// device and the stranger share a port and differ in host.
class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PPPP_extSession rec{};
    _Utils_str2did(kDid, &rec.devId);
    rec.status = PPPP_CONNECTING;
    // The session lasts through five idle seconds without an answer and fails on the sixth.
    rec.deadline = 5;
    rec.tick = 50000;
    rec.svrNmb = 2;
    rec.svrAddr[0] = ipv4("127.0.0.1", 32100);
    rec.svrAddr[1] = ipv4("127.0.0.2", 32100);
    rec.info.connectionKind = 2;
    // The callback reads taken when it is called, so a test can set it after SetUp to mark an
    // address as used by another session.
    engine = std::make_unique<CSessionEngine>(
        rec, [this](const sockaddr_in& from) { return dotted(from) == taken; });
    m_sent.clear();
  }

  // What the engine has queued so far and not yet drained, in order.
  std::vector<Sent>& sent() {
    // Appends to m_sent, so repeated calls keep returning the same entries until drain clears
    // them. That is why a test can check the size and then look at the first entry.
    for (const auto& out : engine->takeOutgoing())
      m_sent.push_back({uint16_t(out.bytes[0] << 8 | out.bytes[1]), out.to});
    return m_sent;
  }

  // Types sent since the last call, in order.
  std::vector<uint16_t> drain() {
    // Goes through sent, so messages still in the engine's queue are included before the list is
    // cleared.
    std::vector<uint16_t> types;
    for (auto& s : sent()) types.push_back(s.type);
    m_sent.clear();
    return types;
  }

  // A template, so it takes both lambdas and plain pack functions. It uses EXPECT because ASSERT
  // cannot be used in a function that returns a value.
  template <typename Pack>
  CSessionEngine::Verdict receive(const sockaddr_in& from, Pack pack) {
    p2p_message msg{};
    EXPECT_GT(pack(&msg), 0);
    return engine->handle(msg.data, msg.len, from);
  }

  t_dev_id own() const { return engine->record().devId; }

  std::unique_ptr<CSessionEngine> engine;
  std::vector<Sent> m_sent;
  std::string taken;
  const sockaddr_in device = ipv4("10.0.0.7", 4000);
  const sockaddr_in stranger = ipv4("10.0.0.66", 4000);
};

using Types = std::vector<uint16_t>;

// With a deadline of 5, seconds 1 and 2 repeat the device request with status 2, seconds 3 to 5
// ask for relays with status 1, and second 6 sends nothing and times out.
TEST_F(EngineTest, WithoutAnswersRequestsTwiceThenAsksForARelayThenTimesOutAtIdleSecondSix) {
  engine->start();
  EXPECT_EQ(drain(), (Types{MSG_HELLO, MSG_HELLO, MSG_P2P_REQ, MSG_P2P_REQ}));
  const struct {
    Types sent;
    int status;
  } seconds[] = {
      {{MSG_P2P_REQ, MSG_P2P_REQ}, 2},   {{MSG_P2P_REQ, MSG_P2P_REQ}, 2},
      {{MSG_LIST_REQ, MSG_LIST_REQ}, 1}, {{MSG_LIST_REQ, MSG_LIST_REQ}, 1},
      {{MSG_LIST_REQ, MSG_LIST_REQ}, 1}, {{}, PPPP_ERR_TIME_OUT},
  };
  int second = 0;
  for (auto& s : seconds) {
    SCOPED_TRACE(++second);
    EXPECT_TRUE(engine->idleSecond());
    EXPECT_EQ(drain(), s.sent);
    EXPECT_EQ(engine->status(), s.status);
  }
  EXPECT_FALSE(engine->idleSecond());  // the receiver stops at the next idle second
}

// A recognised refusal has set the status by second three, and later seconds do not replace it. An
// unlisted value lets the session go on to the relay phase. A punch order does too, but changes
// the final error from a time-out to a failed punch.
TEST_F(EngineTest, ServerAnswersDecideTheStatusAtIdleSecondThree) {
  const struct {
    const char* name;
    uint32_t answer;
    int punchOrders;
    int statusAtThree;
    int statusAtSix;
  } cases[] = {
      {"not on line", 0xFE000000, 0, PPPP_ERR_DEVICE_NOT_ONLINE, PPPP_ERR_DEVICE_NOT_ONLINE},
      {"invalid ID", 0xFF000000, 0, PPPP_ERR_INVALID_ID, PPPP_ERR_INVALID_ID},
      {"ID refused", 0xFD000000, 0, PPPP_ERR_ID_REFUSED, PPPP_ERR_ID_REFUSED},
      {"unlisted answer ignored", 0x01000000, 0, PPPP_CONNECTING_RELAY, PPPP_ERR_TIME_OUT},
      {"punched then silence", 0, 1, PPPP_CONNECTING_RELAY, PPPP_ERR_PUNCH_FAILED},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    engine->start();
    receive(ipv4("127.0.0.1", 32100), [&](p2p_message* m) { return pack_p2pReqAck(m, c.answer); });
    for (int i = 0; i < c.punchOrders; ++i)
      receive(ipv4("127.0.0.1", 32100), [&](p2p_message* m) { return pack_punchTo(m, device); });
    for (int s = 1; s <= 3; ++s) engine->idleSecond();
    EXPECT_EQ(engine->status(), c.statusAtThree);
    for (int s = 4; s <= 6; ++s) engine->idleSecond();
    EXPECT_EQ(engine->status(), c.statusAtSix);
  }
}

TEST_F(EngineTest, PunchOrderPunchesAndPeerReadyConnectsDirectly) {
  receive(ipv4("127.0.0.1", 32100), [&](p2p_message* m) { return pack_punchTo(m, device); });
  ASSERT_EQ(sent().size(), 1u);
  EXPECT_EQ(sent()[0].type, MSG_PUNCH_PKT);
  EXPECT_EQ(dotted(sent()[0].to), "10.0.0.7");
  drain();

  EXPECT_EQ(receive(device, [&](p2p_message* m) { return pack_p2pRdy(m, own()); }),
            CSessionEngine::Verdict::BecameReady);
  EXPECT_EQ(drain(), (Types{MSG_ALIVE}));
  EXPECT_EQ(engine->status(), 0);
  // Kind 0 is a direct connection and 1 a relayed one; SetUp started it at 2.
  EXPECT_EQ(engine->record().info.connectionKind, 0);
  EXPECT_EQ(engine->payloadSize(), 1024u);  // a private address: LAN sizes
  EXPECT_EQ(engine->record().tick, 50000u);
}

TEST_F(EngineTest, MessagesNamingAnotherDeviceAreIgnored) {
  t_dev_id other = own();
  other.suffix[7] = 'X';  // differs in the last of the 20 bytes only
  // With the session's own ID, these messages would be answered or would connect it.
  receive(device, [&](p2p_message* m) { return pack_punchPkt(m, other); });
  receive(device, [&](p2p_message* m) { return pack_p2pRdy(m, other); });
  receive(device, [&](p2p_message* m) { return pack_rlyRdy(m, other); });
  EXPECT_TRUE(sent().empty());
  EXPECT_EQ(engine->status(), PPPP_CONNECTING);
}

TEST_F(EngineTest, AliveConnectsOnlyFromAnAddressThatShowedTheDeviceId) {
  receive(stranger, pack_alive);
  EXPECT_EQ(engine->status(), PPPP_CONNECTING) << "an alive names no device";

  // The punch packet carries the device ID, which makes its sender known. It is answered, but the
  // session stays connecting until the alive comes.
  receive(device, [&](p2p_message* m) { return pack_punchPkt(m, own()); });
  EXPECT_EQ(drain(), (Types{MSG_P2P_RDY}));
  receive(stranger, pack_alive);
  EXPECT_EQ(engine->status(), PPPP_CONNECTING);
  EXPECT_EQ(receive(device, pack_alive), CSessionEngine::Verdict::BecameReady);
  EXPECT_EQ(engine->record().info.connectionKind, 0);
  EXPECT_EQ(dotted(engine->record().info.remoteAddr), "10.0.0.7");
}

TEST_F(EngineTest, AFailedSessionStaysFailedWhateverAliveComes) {
  // Makes the address known first; otherwise the later alive would be ignored for that reason and
  // prove nothing.
  receive(device, [&](p2p_message* m) { return pack_punchPkt(m, own()); });
  for (int s = 0; s < 6; ++s) engine->idleSecond();
  ASSERT_LT(engine->status(), 0);
  const int failed = engine->status();
  EXPECT_EQ(receive(device, pack_alive), CSessionEngine::Verdict::Handled);
  EXPECT_EQ(engine->status(), failed);
}

// Walks the relay path one message at a time: the relay list brings a hello, its acknowledgement a
// port request, and the port answer two relay requests. The server's order then sends the session
// to the pair's port, where a ready message completes the connection.
TEST_F(EngineTest, RelayPhaseReachesTheRelayAndItsAliveOrReadyConnectsRelayed) {
  const sockaddr_in server = ipv4("127.0.0.1", 32100);
  const sockaddr_in relay = ipv4("198.51.100.9", 5000);
  engine->start();
  for (int s = 1; s <= 3; ++s) engine->idleSecond();
  ASSERT_EQ(engine->status(), PPPP_CONNECTING_RELAY);
  drain();

  receive(server, [&](p2p_message* m) { return pack_listReqAck(m, &relay, 1); });
  EXPECT_EQ(drain(), (Types{MSG_RLY_HELLO}));
  receive(stranger, pack_alive);
  EXPECT_EQ(engine->status(), PPPP_CONNECTING_RELAY) << "only the relay we contacted";
  receive(relay, pack_rlyHelloAck);
  EXPECT_EQ(drain(), (Types{MSG_RLY_PORT}));
  const uint8_t ticket[4] = {1, 2, 3, 4};
  receive(relay, [&](p2p_message* m) { return pack_rlyPortAck(m, ticket, 6000); });
  EXPECT_EQ(drain(), (Types{MSG_RLY_REQ, MSG_RLY_REQ}));
  // Same host as the relay, but port 6000, the one its port answer named, instead of 5000.
  const sockaddr_in pairAddr = ipv4("198.51.100.9", 6000);
  receive(server, [&](p2p_message* m) { return pack_helloTo(m, pairAddr, ticket); });
  ASSERT_EQ(sent().size(), 1u);
  EXPECT_EQ(sent()[0].type, MSG_HELLO_TO_ACK);
  EXPECT_EQ(ntohs(sent()[0].to.sin_port), 6000);
  drain();

  EXPECT_EQ(receive(pairAddr, [&](p2p_message* m) { return pack_rlyRdy(m, own()); }),
            CSessionEngine::Verdict::BecameReady);
  EXPECT_EQ(engine->record().info.connectionKind, 1);
  // A relayed session uses half the LAN payload, 512 against 1024, and a tick of 200000 instead of
  // 50000.
  EXPECT_EQ(engine->payloadSize(), 512u);
  EXPECT_EQ(engine->record().tick, 200000u);
}

TEST_F(EngineTest, RelayRequestRefusalEndsTheSession) {
  engine->start();
  for (int s = 1; s <= 3; ++s) engine->idleSecond();
  // The refusal takes effect on arrival, without waiting for another idle second.
  receive(ipv4("127.0.0.1", 32100), [&](p2p_message* m) { return pack_rlyReqAck(m, 0x01000000); });
  EXPECT_EQ(engine->status(), PPPP_ERR_REFUSED);
}

TEST_F(EngineTest, DatagramsFromAnAddressAnotherSessionUsesAreDroppedWhileConnecting) {
  // The same ready message connects the session when the address is free, so only this setting
  // makes the difference.
  taken = "10.0.0.7";
  receive(device, [&](p2p_message* m) { return pack_p2pRdy(m, own()); });
  EXPECT_EQ(engine->status(), PPPP_CONNECTING);
  EXPECT_TRUE(sent().empty());
}

// Starts its tests after a direct connection to device. The alive sent on becoming ready is
// drained, so it does not show up in their checks.
class ConnectedEngineTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    receive(device, [&](p2p_message* m) { return pack_p2pRdy(m, own()); });
    ASSERT_EQ(engine->status(), 0);
    drain();
  }
};

// Three unanswered heartbeats are tolerated; the fourth sends a close instead of another alive.
// The answer after the first three starts the count again, so three more pass.
TEST_F(ConnectedEngineTest, FourthHeartbeatWithoutAnswerClosesWithPeerSilent) {
  for (int i = 0; i < 3; ++i) engine->heartbeatTick();
  EXPECT_EQ(drain(), (Types{MSG_ALIVE, MSG_ALIVE, MSG_ALIVE}));
  receive(device, pack_aliveAck);
  for (int i = 0; i < 3; ++i) engine->heartbeatTick();
  EXPECT_EQ(engine->status(), 0) << "the alive answer reset the count";
  drain();
  engine->heartbeatTick();
  EXPECT_EQ(drain(), (Types{MSG_CLOSE}));
  EXPECT_EQ(engine->status(), PPPP_ERR_PEER_SILENT);
}

TEST_F(ConnectedEngineTest, CloseCountsOnlyFromTheRemoteAddress) {
  receive(stranger, pack_close);
  EXPECT_EQ(engine->status(), 0);
  // The remote's close is answered with a close before the session ends.
  receive(device, pack_close);
  EXPECT_EQ(drain(), (Types{MSG_CLOSE}));
  EXPECT_EQ(engine->status(), PPPP_ERR_CLOSED_BY_PEER);
}

TEST_F(ConnectedEngineTest, DataAcknowledgementsAlivesAndAliveAnswersCountOnlyFromTheRemote) {
  data_Packet packet{};
  packet.len = 1;
  const uint16_t sns[1] = {0};
  p2p_message data{}, ack{};
  ASSERT_GT(pack_drw(&data, 1, &packet), 0);
  ASSERT_GT(pack_drwAck(&ack, 1, sns, 1), 0);
  for (const p2p_message* m : {&data, &ack}) {
    SCOPED_TRACE(m == &data ? "data" : "acknowledgement");
    const struct {
      sockaddr_in from;
      CSessionEngine::Verdict verdict;
    } senders[] = {
        {stranger, CSessionEngine::Verdict::Handled},
        {ipv4("10.0.0.7", 4001), CSessionEngine::Verdict::Handled},  // the remote's host only
        {device, CSessionEngine::Verdict::ChannelData},
    };
    for (const auto& s : senders) EXPECT_EQ(engine->handle(m->data, m->len, s.from), s.verdict);
  }
  // Three heartbeats bring the count to its limit. Had either of the stranger's messages reset it,
  // the next heartbeat would not close the session.
  for (int i = 0; i < 3; ++i) engine->heartbeatTick();
  receive(stranger, pack_aliveAck);
  receive(stranger, pack_alive);
  engine->heartbeatTick();
  EXPECT_EQ(engine->status(), PPPP_ERR_PEER_SILENT) << "a stranger kept it alive";
}

TEST_F(ConnectedEngineTest, TheLosingPathsLateHandshakeLeavesTheFirstRemote) {
  const sockaddr_in otherPath = ipv4("127.0.0.1", 4000);
  receive(otherPath, [&](p2p_message* m) { return pack_punchPkt(m, own()); });
  receive(otherPath, [&](p2p_message* m) { return pack_p2pRdy(m, own()); });
  receive(otherPath, [&](p2p_message* m) { return pack_rlyRdy(m, own()); });
  EXPECT_TRUE(sent().empty()) << "a connected session answers no handshake";
  // An alive from another address still gets an answer at that address, but the verdict is not
  // BecameReady and the remote stays the first one.
  EXPECT_EQ(receive(otherPath, pack_alive), CSessionEngine::Verdict::Handled);
  ASSERT_EQ(sent().size(), 1u);
  EXPECT_EQ(sent()[0].type, MSG_ALIVE_ACK);
  EXPECT_EQ(dotted(sent()[0].to), "127.0.0.1");
  EXPECT_EQ(engine->status(), 0);
  EXPECT_EQ(engine->record().info.connectionKind, 0);
  EXPECT_EQ(dotted(engine->record().info.remoteAddr), "10.0.0.7");
}

TEST_F(ConnectedEngineTest, AliveIsAnsweredAndDataGoesToTheChannels) {
  receive(device, pack_alive);
  EXPECT_EQ(drain(), (Types{MSG_ALIVE_ACK}));
  const uint16_t sns[1] = {0};
  // An acknowledgement gets the same verdict as data.
  EXPECT_EQ(receive(device, [&](p2p_message* m) { return pack_drwAck(m, 0, sns, 1); }),
            CSessionEngine::Verdict::ChannelData);
}

}  // namespace
