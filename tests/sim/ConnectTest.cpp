// Connecting to simulated devices on each path, and moving bytes both ways over a lossy link.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <thread>
#include <vector>

#include "SimFixture.h"

namespace {

struct PathCase {
  const char* name;
  orvella::DeviceConfig device;
  // The expected connectionKind: 0 for the LAN and punch cases, 1 for the relayed ones.
  int kind;
  int servers = 1;
};

// GoogleTest finds this function by the argument's type. Without it, a failure would print the raw
// bytes of the struct.
void PrintTo(const PathCase& c, std::ostream* os) { *os << c.name; }

// WithParamInterface adds only the parameter; the test base itself comes in through SimTest, which
// plain TEST_F tests use as well.
class ConnectPathTest : public SimTest, public ::testing::WithParamInterface<PathCase> {};

TEST_P(ConnectPathTest, ConnectsWithTheExpectedKindAndCarriesBytesBothWays) {
  orvella::SimConfig config;
  config.servers.resize(static_cast<size_t>(GetParam().servers));
  config.devices = {GetParam().device};
  start(config);

  // LanSearch passes its ID in lower case, yet info.did below must read "ABCD-123456-EFGH" in
  // every case, so the client has to normalise it.
  const int handle = PPPP_Connect(GetParam().device.did.c_str(), 1, 0);
  ASSERT_GE(handle, 0);
  PPPP_Session info{};
  ASSERT_EQ(PPPP_Check(handle, &info), 0);
  EXPECT_EQ(info.connectionKind, GetParam().kind);
  EXPECT_STREQ(info.did, "ABCD-123456-EFGH");

  const std::string hello = "hello camera";
  ASSERT_EQ(PPPP_Write(handle, 0, hello.data(), static_cast<int>(hello.size())),
            static_cast<int>(hello.size()));
  auto* device = sim->device(GetParam().device.did);
  const std::string back = "hello client";
  // The two directions use different channels, 0 up and 2 down, so neither text can be mistaken
  // for an echo of the other.
  device->write(2, reinterpret_cast<const uint8_t*>(back.data()), back.size());
  EXPECT_EQ(readFromDevice(handle, 2, back.size()), back);
  EXPECT_EQ(receivedByDevice(device, 0, hello.size()), hello);
  EXPECT_EQ(PPPP_ForceClose(handle), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, ConnectPathTest,
    ::testing::Values(PathCase{"LanSearch", lanDevice("abcd-123456-efgh"), 0},
                      PathCase{"PunchOrder", punchDevice("ABCD-123456-EFGH"), 0},
                      PathCase{"LanAndPunch", lanPunchDevice("ABCD-123456-EFGH"), 0},
                      PathCase{"Relay", relayDevice("ABCD-123456-EFGH"), 1},
                      // Each server answers the relay list, so the relay hears several port
                      // requests of one client: both ends must still meet on one relay end.
                      PathCase{"RelayThreeServers", relayDevice("ABCD-123456-EFGH"), 1, 3}),
    [](const auto& info) { return std::string(info.param.name); });

// The same seed gives the same bytes on every platform, as the standard fixes the output of
// mt19937. Each byte is the low eight bits of one number.
std::vector<char> pattern(size_t n, uint32_t seed) {
  std::vector<char> v(n);
  std::mt19937 rng(seed);
  for (auto& c : v) c = static_cast<char>(rng());
  return v;
}

// The constructor must not throw for a bad configuration; the fault shows in ok() and is named,
// with the ID, in error(). The third case has two well-formed IDs that simply do not match.
TEST(CamSimTest, AnIdThatIsNoDeviceIdIsAClearError) {
  const struct {
    const char* name;
    std::string device, camera;
    const char* error;
  } cases[] = {
      {"seven digits", "ORVL-0001010-BENCH", "ORVL-0001010-BENCH",
       "malformed device ID ORVL-0001010-BENCH"},
      {"no suffix", "ORVL-000101", "ORVL-000101", "malformed device ID ORVL-000101"},
      {"camera without its device", "ORVL-000101-BENCH", "ORVL-000102-BENCH",
       "no device for camera ORVL-000102-BENCH"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    orvella::SimConfig config;
    config.devices = {lanDevice(c.device.c_str())};
    orvella::CameraConfig camera;
    camera.did = c.camera;
    config.cameras = {camera};
    const orvella::CamSim sim(config);
    EXPECT_FALSE(sim.ok());
    EXPECT_EQ(sim.error(), c.error);
  }
}

// The simulator has no devices here, so a search could not succeed anyway. The exact error code
// shows that the ID itself was rejected.
TEST_F(SimTest, ConnectingToAMalformedIdFailsAtOnceAsAnInvalidId) {
  start(orvella::SimConfig{});
  for (const char* did : {"ORVL-0001010-BENCH", "ORVL-000101", "", "-123456-"}) {
    EXPECT_EQ(PPPP_Connect(did, 1, 0), PPPP_ERR_INVALID_ID) << did;
  }
}

struct TransferCase {
  const char* name;
  orvella::DeviceConfig device;
  // The amount for one channel in one direction; the whole test moves ten times as much, over five
  // channels both ways.
  size_t bytes;
  int servers = 1;
};

void PrintTo(const TransferCase& c, std::ostream* os) { *os << c.name; }

class TransferTest : public SimTest, public ::testing::WithParamInterface<TransferCase> {};

// One writer and one reader thread per channel run on the same handle at once, while the link
// drops packets. Both ends must finally hold exactly the bytes that were sent.
TEST_P(TransferTest, EachWayOnChannelsZeroToFourWithFivePercentLoss) {
  const size_t bytes = GetParam().bytes;
  constexpr int kChannels = 5;
  orvella::SimConfig config;
  config.servers.resize(static_cast<size_t>(GetParam().servers));
  config.devices = {GetParam().device};
  config.faults.loss = 0.05;
  config.faults.seed = 7;
  start(config);
  const int handle = PPPP_Connect("ABCD-123456-EFGH", 1, 0);
  ASSERT_GE(handle, 0);
  auto* device = sim->device("ABCD-123456-EFGH");

  std::vector<std::vector<char>> up, down;
  for (int ch = 0; ch < kChannels; ++ch) {
    // Seeds 100 to 104 go up and 200 to 204 come down, so every stream differs and bytes that land
    // on the wrong channel are noticed.
    up.push_back(pattern(bytes, 100 + ch));
    down.push_back(pattern(bytes, 200 + ch));
    device->write(ch, reinterpret_cast<const uint8_t*>(down[ch].data()), bytes);
  }

  std::vector<std::thread> threads;
  // Sized before the threads start. Each thread writes only its own element, so no lock is needed
  // and the buffers do not move.
  std::vector<int> writeResult(kChannels), readResult(kChannels);
  std::vector<std::vector<char>> got(kChannels, std::vector<char>(bytes));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(3);
  for (int ch = 0; ch < kChannels; ++ch) {
    // ch is copied because the loop changes it while the threads run. The other variables are
    // taken by reference and outlive the threads, which are joined below.
    threads.emplace_back([&, ch] {
      size_t done = 0;
      int r = 0;
      // A write that waits out its 3 s leaves an unknown part queued and cannot be repeated, so
      // each write waits until the queue has room for all of it (128 packets of 512 bytes or more).
      while (done < bytes && std::chrono::steady_clock::now() < deadline) {
        unsigned unsent = 0;
        unsigned unread = 0;
        r = PPPP_Check_Buffer(handle, static_cast<unsigned char>(ch), &unsent, &unread);
        // At most 32 KiB may be waiting when the next piece of up to 16 KiB is added. That makes
        // 48 KiB, within the 64 KiB that 128 packets of 512 bytes hold.
        if (r == 0 && unsent > (32 << 10)) {
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
          continue;
        }
        const int n = static_cast<int>(std::min<size_t>(16 << 10, bytes - done));
        if (r == 0) r = PPPP_Write(handle, static_cast<unsigned char>(ch), up[ch].data() + done, n);
        // Anything but the full count ends the loop, since a partly queued piece cannot be sent
        // again without doubling bytes.
        if (r != n) break;
        done += n;
      }
      writeResult[ch] = done == bytes ? 0 : r;
    });
    threads.emplace_back([&, ch] {
      size_t done = 0;
      int r = 0;
      while (done < bytes && std::chrono::steady_clock::now() < deadline) {
        // Goes in as the room left, at most 64 KiB, and comes back as the number of bytes read, so
        // a read cannot run past the end of got[ch].
        int size = static_cast<int>(std::min<size_t>(64 << 10, bytes - done));
        r = PPPP_Read(handle, static_cast<unsigned char>(ch), got[ch].data() + done, &size, 100000);
        // Added before the result is looked at, because a read that times out may still have
        // delivered part of the data.
        done += size;
        if (r != 0 && r != PPPP_ERR_TIME_OUT) break;
      }
      readResult[ch] = done == bytes ? 0 : r;
    });
  }
  for (auto& t : threads) t.join();
  for (int ch = 0; ch < kChannels; ++ch) {
    SCOPED_TRACE(ch);
    EXPECT_EQ(writeResult[ch], 0);
    EXPECT_EQ(readResult[ch], 0);
    EXPECT_TRUE(got[ch] == down[ch]) << "client received other bytes";
  }
  for (int ch = 0; ch < kChannels; ++ch) {
    // A finished write only means that the bytes were queued, so the device gets up to 6000 × 10
    // ms, about 60 seconds per channel, to receive the rest.
    for (int i = 0; i < 6000 && device->receivedSize(ch) < bytes; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const std::vector<uint8_t> received = device->received(ch);
    // Stops at the first difference or at the end of the shorter range. A short but correct prefix
    // would pass this step, which is why the size is compared too.
    const auto [differs, _] =
        std::mismatch(received.begin(), received.end(), up[ch].begin(), up[ch].end(),
                      [](uint8_t a, char b) { return a == static_cast<uint8_t>(b); });
    EXPECT_TRUE(received.size() == bytes && differs == received.end())
        << "device received other bytes on channel " << ch << ": " << received.size()
        << " bytes, the first wrong at " << (differs - received.begin());
  }
  PPPP_ForceClose(handle);
}

// The relayed path is paced for a camera's stream, not for bulk: fewer bytes. Its handshake takes
// more lossy steps than the others; as the application does, it asks three servers at once.
INSTANTIATE_TEST_SUITE_P(
    Paths, TransferTest,
    ::testing::Values(TransferCase{"FourMiBLan", lanDevice("ABCD-123456-EFGH"), 4 << 20},
                      TransferCase{"ThirtyTwoKiBRelayed", relayDevice("ABCD-123456-EFGH"), 32 << 10,
                                   3}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
