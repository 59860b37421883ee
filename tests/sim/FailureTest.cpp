// How connects and connected sessions fail against simulated servers and devices: the codes and
// roughly when.
#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "SimFixture.h"
#include "p2p/P2PMessage.h"
#include "p2p/P2PUtils.h"

namespace {

using orvella::ServerMode;

// One row of the table below: the server mode and device to simulate, the code PPPP_Connect must
// return for them, and how long the call may take.
struct ConnectFailure {
  const char* name;
  ServerMode mode;
  orvella::DeviceConfig device;
  int code;
  // Both bounds are inclusive. The lower one catches a connect that gives up too early, the upper
  // one a connect that hangs on after it should have ended.
  double minSeconds, maxSeconds;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ConnectFailure. Without it a failing case would be printed as raw bytes.
void PrintTo(const ConnectFailure& c, std::ostream* os) { *os << c.name; }

// Takes its argument by value and returns the changed copy, so it can wrap another helper's result
// inside the table.
orvella::DeviceConfig muteDevice(orvella::DeviceConfig d) {
  d.mute = true;
  return d;
}

// SimTest brings the test base class and WithParamInterface adds just GetParam. TestWithParam
// would bring in a second ::testing::Test base.
class ConnectFailureTest : public SimTest, public ::testing::WithParamInterface<ConnectFailure> {};

TEST_P(ConnectFailureTest, EndsWithItsCodeAtItsTime) {
  orvella::SimConfig config;
  config.servers[0].mode = GetParam().mode;
  config.devices = {GetParam().device};
  start(config);
  // Taken after start(), so the time needed to set up the simulation does not count against the
  // bounds.
  const auto t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(PPPP_Connect("ABCD-123456-EFGH", 1, 0), GetParam().code);
  const double took = secondsSince(t0);
  EXPECT_GE(took, GetParam().minSeconds);
  EXPECT_LE(took, GetParam().maxSeconds);
  // A failed connect leaves no trace: the next one gets slot 0 again.
  EXPECT_EQ(PPPP_Check(0, nullptr), PPPP_ERR_INVALID_HANDLE);
}

// Idle seconds are whole seconds of silence after the last datagram, so a server that answers
// stretches each of them a little.
INSTANTIATE_TEST_SUITE_P(
    Codes, ConnectFailureTest,
    ::testing::Values(ConnectFailure{"NoAnswer", ServerMode::Silent,
                                     punchDevice("ABCD-123456-EFGH"), PPPP_ERR_TIME_OUT, 5.9, 7.5},
                      ConnectFailure{"PunchThenSilence", ServerMode::Normal,
                                     muteDevice(punchDevice("ABCD-123456-EFGH")),
                                     PPPP_ERR_PUNCH_FAILED, 5.9, 8.0},
                      ConnectFailure{"NotOnLine", ServerMode::Offline,
                                     punchDevice("ABCD-123456-EFGH"), PPPP_ERR_DEVICE_NOT_ONLINE,
                                     2.9, 4.5},
                      ConnectFailure{"InvalidId", ServerMode::InvalidId,
                                     punchDevice("ABCD-123456-EFGH"), PPPP_ERR_INVALID_ID, 2.9,
                                     4.5},
                      ConnectFailure{"RelayRefused", ServerMode::Refused,
                                     relayDevice("ABCD-123456-EFGH"), PPPP_ERR_REFUSED, 2.9, 4.5}),
    [](const auto& info) { return std::string(info.param.name); });

// The id has its digits and letters in the wrong places, so the connect fails on the text alone.
// Half a second is far below the 2.9 seconds that the quickest failure in the table above needs,
// which shows that no server was waited for.
TEST_F(SimTest, AnIdTheNormaliserRejectsFailsAtOnceWithoutTakingASlot) {
  orvella::SimConfig config;
  start(config);
  const auto t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(PPPP_Connect("1234-ABCD", 1, 0), PPPP_ERR_INVALID_ID);
  EXPECT_LT(secondsSince(t0), 0.5);
  EXPECT_EQ(PPPP_Check(0, nullptr), PPPP_ERR_INVALID_HANDLE);
}

// Base for tests that begin with a working LAN session. A test calls connectLan() first, because
// handle and device mean nothing before it.
class ConnectedTest : public SimTest {
 protected:
  // Returns void because ASSERT_GE leaves the function with a plain return when it fails.
  void connectLan() {
    orvella::SimConfig config;
    config.devices = {lanDevice("ABCD-123456-EFGH")};
    start(config);
    handle = PPPP_Connect("ABCD-123456-EFGH", 1, 0);
    ASSERT_GE(handle, 0);
    device = sim->device("ABCD-123456-EFGH");
  }
  // Slots count from 0, so -1 cannot be mistaken for one.
  int handle = -1;
  orvella::SimDevice* device = nullptr;
};

// The clock starts once the device has gone silent, and 3.0 seconds is four heartbeat periods of
// 15 ticks of 50 ms: 4 * 15 * 50 = 3000 ms. The wait of 10 seconds is much longer, so a session
// that ends late shows up as a wrong time.
TEST_F(ConnectedTest, PeerSilentOnALanPathEndsAboutThreeSecondsLater) {
  connectLan();
  device->goSilent();
  const auto t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(waitForFailure(handle, 10), PPPP_ERR_PEER_SILENT);
  EXPECT_NEAR(secondsSince(t0), 3.0, 0.8);
  // A failed session keeps its status for every call until it is closed.
  char c = 0;
  EXPECT_EQ(PPPP_Write(handle, 0, &c, 1), PPPP_ERR_PEER_SILENT);
  EXPECT_EQ(PPPP_ForceClose(handle), 0);
  EXPECT_EQ(PPPP_ForceClose(handle), 0) << "closing a free slot";
}

// Both ends keep an idle session up on its heartbeats; a client that goes away without a close, as
// a force-close does, is forgotten by the device about when its heartbeats would have run out.
class IdleSessionTest : public SimTest,
                        public ::testing::WithParamInterface<orvella::DeviceConfig> {};

TEST_P(IdleSessionTest, StaysUpOnHeartbeatsAndAClientThatLeftIsForgotten) {
  orvella::SimConfig config;
  config.devices = {GetParam()};
  start(config);
  const int handle = PPPP_Connect(GetParam().did.c_str(), 1, 0);
  ASSERT_GE(handle, 0);
  orvella::SimDevice* device = sim->device(GetParam().did);
  PPPP_Session info{};
  ASSERT_EQ(PPPP_Check(handle, &info), 0);
  // Four heartbeat periods of 15 ticks: 50 ms ticks on a LAN path, 100 ms on others.
  const double silence = _Utils_ifPrivateIP(info.remoteAddr) ? 3.0 : 6.0;

  // One second more than the silence that ends a session, so a session still up afterwards must
  // have been kept alive by heartbeats.
  std::this_thread::sleep_for(std::chrono::duration<double>(silence + 1));
  EXPECT_EQ(PPPP_Check(handle, &info), 0);
  EXPECT_TRUE(device->connected());

  EXPECT_EQ(PPPP_ForceClose(handle), 0);
  const auto t0 = std::chrono::steady_clock::now();
  // The device learns of the close through silence alone, so this waits for its whole limit and 5
  // seconds more: 8 seconds on a LAN path, 11 on others.
  EXPECT_TRUE(pollUntil([&] { return !device->connected(); }, silence + 5));
  // A device told of the close would drop the session almost at once. The bound is well below the
  // full silence because the device counts from the last packet it heard, which may be older than
  // the close.
  EXPECT_GT(secondsSince(t0), 1.0) << "the force-close told the device";
}

INSTANTIATE_TEST_SUITE_P(Paths, IdleSessionTest,
                         ::testing::Values(lanDevice("ABCD-123456-EFGH"),
                                           punchDevice("ABCD-123456-EFGH")),
                         [](const auto& info) { return info.param.lan ? "Lan" : "Punch"; });

// A LAN session would also end by silence after about three seconds, so the code matters here: it
// tells a close that was received from a peer that merely stopped.
TEST_F(ConnectedTest, CloseFromThePeerEndsTheSession) {
  connectLan();
  device->closeSession();
  EXPECT_EQ(waitForFailure(handle, 3), PPPP_ERR_CLOSED_BY_PEER);
}

// Channels run from 0 to 7, so 8 is the first number outside the range and 7, checked below, the
// last one inside.
TEST_F(ConnectedTest, ChannelEightHasNoQueue) {
  connectLan();
  char buf[4] = {};
  // In and out: the room in buf before a read, the bytes copied after it. The failed read leaves 0
  // here, which is why it is set to 4 again before the next read.
  int size = 4;
  unsigned w = 0, r = 0;
  EXPECT_EQ(PPPP_Read(handle, 8, buf, &size, 100), PPPP_ERR_NO_CHANNEL);
  EXPECT_EQ(size, 0);
  EXPECT_EQ(PPPP_Write(handle, 8, buf, 4), PPPP_ERR_NO_CHANNEL);
  EXPECT_EQ(PPPP_Check_Buffer(handle, 8, &w, &r), PPPP_ERR_NO_CHANNEL);
  // Either count may be left out by passing null.
  EXPECT_EQ(PPPP_Check_Buffer(handle, 7, nullptr, nullptr), 0);
  // Nothing waiting: a short read times out with nothing copied.
  size = 4;
  EXPECT_EQ(PPPP_Read(handle, 3, buf, &size, 100), PPPP_ERR_TIME_OUT);
  EXPECT_EQ(size, 0);
}

TEST_F(ConnectedTest, WriteToAStalledPeerGivesUpAfterThreeSeconds) {
  connectLan();
  device->stall();
  // 1 << 20 is 1,048,576 bytes, eight times the 131,072 that the queue holds, so this write cannot
  // fit while the peer takes nothing.
  std::vector<char> big(1 << 20, 'x');
  const auto t0 = std::chrono::steady_clock::now();
  // The write returns the error and not a partial count, although part of the data has been queued
  // by then.
  EXPECT_EQ(PPPP_Write(handle, 2, big.data(), static_cast<int>(big.size())),
            PPPP_ERR_SEND_QUEUE_FULL);
  EXPECT_NEAR(secondsSince(t0), 3.0, 0.5);
  unsigned queued = 0;
  EXPECT_EQ(PPPP_Check_Buffer(handle, 2, &queued, nullptr), 0);
  EXPECT_EQ(queued, 128u * 1024u) << "what was queued stays queued";
}

// Guards against a waiting write holding a lock that the session's other calls need.
TEST_F(ConnectedTest, AWriteWaitingOnAStalledPeerLetsTheSessionsOtherCallsGoOn) {
  connectLan();
  char c = 0;
  EXPECT_EQ(PPPP_Write(handle, 2, &c, -1), 0) << "a negative size queues nothing at once";
  device->stall();
  std::atomic<bool> writeDone{false};
  std::thread writer([&] {
    std::vector<char> big(1 << 20, 'x');
    PPPP_Write(handle, 2, big.data(), static_cast<int>(big.size()));
    writeDone = true;
  });
  unsigned queued = 0;
  // The writer fills the queue to its limit and then waits, so a full queue means it has reached
  // the state this test is about.
  EXPECT_TRUE(pollUntil(
      [&] { return PPPP_Check_Buffer(handle, 2, &queued, nullptr) == 0 && queued == 128u * 1024u; },
      5));
  // Must come straight after the poll. The queue stays full after a write gives up, so a buffer
  // check that had been blocked until then would still satisfy the poll, and this flag alone would
  // show it.
  EXPECT_FALSE(writeDone) << "the buffer check waited for the write to give up";
  // The writer uses locals of this test by reference, and destroying a thread that has not been
  // joined ends the program.
  writer.join();
}

TEST_F(SimTest, ConnectBreakEndsConnectingSessionsOnlyAndAConnectedOneKeepsWorking) {
  orvella::SimConfig config;
  config.devices = {lanDevice("ABCD-123456-EFGH")};
  start(config);
  const int connected = PPPP_Connect("ABCD-123456-EFGH", 1, 0);
  ASSERT_GE(connected, 0);

  std::atomic<int> broken{1};
  std::thread waiting([&] { broken = PPPP_Connect("WXYZ-000001-QRST", 0, 0); });  // never answers
  // A break before that connect has taken its slot would miss it.
  EXPECT_TRUE(pollUntil([&] { return PPPP_Check(connected + 1, nullptr) > 0; }, 5));
  const auto t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(PPPP_Connect_Break(), 0);
  waiting.join();
  EXPECT_EQ(broken, PPPP_ERR_CONNECT_BROKEN);
  EXPECT_LT(secondsSince(t0), 1.5);

  PPPP_Session info{};
  EXPECT_EQ(PPPP_Check(connected, &info), 0);
  const char msg[] = "still here";
  // sizeof counts the closing null too: 10 characters and 1 make 11 bytes, and the device must
  // receive the same 11.
  EXPECT_EQ(PPPP_Write(connected, 0, msg, sizeof msg), static_cast<int>(sizeof msg));
  auto* device = sim->device("ABCD-123456-EFGH");
  // The write returns once the bytes are queued, so their arrival is waited for, up to 300 * 10 ms
  // = 3 seconds.
  for (int i = 0; i < 300 && device->receivedSize(0) < sizeof msg; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(device->receivedSize(0), sizeof msg);
}

// The break frees the stopping camera's slot and another camera's connect takes it at once: the
// stopping connect ends, and the other camera's session stays its own.
TEST_F(SimTest, ABrokenConnectEndsEvenWhenAnotherCameraTakesItsSlotAtOnce) {
  orvella::SimConfig config;
  config.devices = {lanDevice("ABCD-123456-EFGH")};
  start(config);
  std::atomic<int> stopping{1};
  std::thread waiting([&] { stopping = PPPP_Connect("WXYZ-000001-QRST", 0, 0); });  // never answers
  ASSERT_TRUE(pollUntil([&] { return PPPP_Check(0, nullptr) > 0; }, 5));
  EXPECT_EQ(PPPP_Connect_Break(), 0);
  // Connects before the join, so the stopping connect may still be on its way out when its slot is
  // taken. Joining first would remove the race this test is for.
  const int other = PPPP_Connect("ABCD-123456-EFGH", 1, 0);
  waiting.join();
  EXPECT_EQ(other, 0) << "the freed slot";
  EXPECT_EQ(stopping, PPPP_ERR_CONNECT_BROKEN);
  PPPP_Session info{};
  // Checked after the join, when whatever the stopping connect did on its way out is done and
  // would show on this session.
  EXPECT_EQ(PPPP_Check(other, &info), 0);
}

TEST_F(SimTest, BreakingOneDevicesConnectLeavesTheOthersWaiting) {
  start(orvella::SimConfig{});
  const char* const dids[] = {"WXYZ-000001-QRST", "WXYZ-000002-QRST"};  // never answered
  std::atomic<int> results[2] = {1, 1};
  std::vector<std::thread> waiting;
  for (int i = 0; i < 2; ++i) {
    // The index is captured by value because the loop changes it while the thread runs. The arrays
    // outlive the threads and are captured by reference.
    waiting.emplace_back([&, i] { results[i] = PPPP_Connect(dids[i], 0, 0); });
    // Slot i: a break before the connect has taken its slot would miss it.
    ASSERT_TRUE(pollUntil([&] { return PPPP_Check(i, nullptr) > 0; }, 5));
  }
  // The id is given in lower case, so the break has to match ids in their normalised form and not
  // by their raw text.
  EXPECT_EQ(PPPP_Connect_Break_DID("wxyz-000001-qrst"), 0);
  waiting[0].join();
  EXPECT_EQ(results[0], PPPP_ERR_CONNECT_BROKEN);
  EXPECT_GT(PPPP_Check(1, nullptr), 0) << "the other device's connect still waits";
  EXPECT_EQ(PPPP_Connect_Break_DID("not an id"), PPPP_ERR_INVALID_ID);
  // Ends the connect that is left, so the second join does not have to wait for it to run out.
  EXPECT_EQ(PPPP_Connect_Break(), 0);
  waiting[1].join();
  EXPECT_EQ(results[1], PPPP_ERR_CONNECT_BROKEN);
}

// Handles 0 to 31 are all the slots there are. Connects to one and the same id do not share a
// slot, so 32 of them fill the table.
TEST_F(SimTest, AThirtyThirdConcurrentConnectFindsNoSlot) {
  orvella::SimConfig config;
  // A silent server keeps a connect waiting for about six seconds, as the NoAnswer case shows,
  // which holds the slots while the last one tries.
  config.servers[0].mode = ServerMode::Silent;
  start(config);
  std::vector<std::thread> waiting;
  std::atomic<int> broken{0};
  for (int i = 0; i < 32; ++i) {
    waiting.emplace_back([&] {
      if (PPPP_Connect("ABCD-123456-EFGH", 0, 0) == PPPP_ERR_CONNECT_BROKEN) ++broken;
    });
  }
  // Every slot in use before the 33rd tries.
  for (int i = 0; i < 500; ++i) {
    int used = 0;
    // The comparison adds 1 for each slot that is taken, whatever its state.
    for (int h = 0; h < 32; ++h) used += PPPP_Check(h, nullptr) != PPPP_ERR_INVALID_HANDLE;
    if (used == 32) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(PPPP_Connect("ABCD-123456-EFGH", 0, 0), PPPP_ERR_NO_FREE_SLOT);
  PPPP_Connect_Break();
  for (auto& t : waiting) t.join();
  EXPECT_EQ(broken, 32);
}

TEST_F(SimTest, AnAliveFromAStrangerDoesNotConnect) {
  orvella::SimConfig config;
  config.servers[0].mode = ServerMode::Silent;
  start(config);
  // Fixed, so that the stranger knows which port to send to. The other tests pass 0 for it.
  constexpr uint16_t kClientPort = 40123;
  std::atomic<int> result{1};
  std::thread connecting([&] { result = PPPP_Connect("ABCD-123456-EFGH", 0, kClientPort); });

  const int stranger = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(kClientPort);
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The packet is well formed, so its sender is the one thing that is wrong with it.
  p2p_message alive{};
  ASSERT_GT(pack_alive(&alive), 0);
  // Ten packets over one second: some arrive while the connect is running even if its thread was
  // slow to open the port, and the last is sent well before the connect times out.
  for (int i = 0; i < 10; ++i) {
    sendto(stranger, alive.data, alive.len, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  close(stranger);
  PPPP_Session info{};
  EXPECT_EQ(PPPP_Check(0, &info), PPPP_CONNECTING);
  connecting.join();
  EXPECT_EQ(result, PPPP_ERR_TIME_OUT);
}

}  // namespace
