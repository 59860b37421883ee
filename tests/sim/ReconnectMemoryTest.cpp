// Sessions connected, used and closed again and again must give back all they took: a reconnecting
// camera otherwise grows the program by one session's storage each time.
#include <gtest/gtest.h>
#include <malloc.h>

#include <atomic>
#include <string>

#include "SimFixture.h"
#include "p2p/XQP2PSession.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#include <sanitizer/allocator_interface.h>
#define ORVELLA_SANITIZER_HEAP 1
#endif
#endif

namespace {

// Bytes the program holds from the heap now.
size_t liveHeapBytes() {
#ifdef ORVELLA_SANITIZER_HEAP
  return __sanitizer_get_current_allocated_bytes();
#else
  return mallinfo2().uordblks;
#endif
}

class ReconnectMemoryTest : public SimTest {
 protected:
  // Counts the sessions the device opens.
  void countSessions(const char* did) {
    sim->device(did)->setSessionHandler([this] { ++m_sessions; });
  }
  // Connects, has the device send `bytes` to the client on one channel, reads them and closes.
  void oneSession(const char* did, size_t bytes) {
    const int before = m_sessions;
    const int handle = PPPP_Connect(did, 1, 0);
    ASSERT_GE(handle, 0);
    // The client may be connected before the device hears of it; what the device writes until
    // then is still the last client's and goes with that session.
    ASSERT_TRUE(pollUntil([&] { return m_sessions > before; }, 10));
    const std::string sent(bytes, 'v');
    sim->device(did)->write(2, reinterpret_cast<const uint8_t*>(sent.data()), sent.size());
    EXPECT_EQ(readFromDevice(handle, 2, bytes).size(), bytes);
    EXPECT_EQ(PPPP_ForceClose(handle), 0);
  }

  std::atomic<int> m_sessions{0};
};

TEST_F(ReconnectMemoryTest, ManySessionsOneAfterAnotherHoldNoMoreThanTheFirstFew) {
  const char* const did = "ABCD-123456-EFGH";
  orvella::SimConfig config;
  config.devices = {punchDevice(did)};
  start(config);
  countSessions(did);

  // The first sessions warm up what stays for the program's life (the allocator's own caches).
  // What is in flight when one is measured varies by a few packets; a leak grows with the count.
  constexpr int kSessions = 40;
  for (int i = 0; i < 3; ++i) oneSession(did, 8 * 1024);
  const size_t warm = liveHeapBytes();
  for (int i = 0; i < kSessions; ++i) oneSession(did, 8 * 1024);
  const size_t after = liveHeapBytes();
  EXPECT_LT(after, warm + kSessions / 2 * sizeof(CXQP2PSession))
      << kSessions << " more sessions kept " << (after - warm) << " bytes";
}

}  // namespace
