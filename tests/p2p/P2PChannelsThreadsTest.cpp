// The channel sets with their entry points called from separate threads, as a session calls them:
// a writer, a reader, an Enc thread and a driver for Recv, Timer, Resp and Send per side. Mainly
// for ThreadSanitizer; the link itself is lossless here.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "p2p/P2PChannels.h"

namespace {

constexpr int kChannel = 0;
// 2 MiB, which makes 2048 full packets of 1024 bytes each way.
constexpr int kBytes = 2 << 20;  // per direction

// The shifted term changes every 512 bytes, so packets swapped or repeated do not match. For side
// 0, byte 0 is 0 and byte 512 is 1, although 512 * 31 alone would give 0 again in the low eight
// bits.
char patternByte(int side, int i) { return static_cast<char>((i * 31 + side * 7) ^ (i >> 9)); }

struct Side {
  CP2PChannels channels;
  std::mutex inboxMutex;
  // Datagrams on their way to this side. The peer's writer and driver threads append and this
  // side's driver empties it, always under inboxMutex.
  std::vector<std::vector<uint8_t>> inbox;
  // Counts the bytes of this side's own stream that the peer's reader has taken; corrupt is
  // likewise set by the peer's reader.
  std::atomic<int> read{0};
  std::atomic<bool> corrupt{false};
};

TEST(P2PChannelsThreads, BothWaysWithEveryEntryPointOnItsOwnThread) {
  Side sides[2];
  std::atomic<bool> running{true};
  auto sinkTo = [&](Side& to) {
    return [&to](const uint8_t* data, int len) {
      std::lock_guard lock(to.inboxMutex);
      to.inbox.emplace_back(data, data + len);
    };
  };
  const CP2PChannels::Sink sinks[2] = {sinkTo(sides[1]), sinkTo(sides[0])};
  for (Side& s : sides) s.channels.setSesstionDataQueue(1024);

  std::vector<std::thread> threads;
  // The time limit turns a stalled transfer into a failed byte count at the end instead of a test
  // that never returns.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  auto live = [&] { return running && std::chrono::steady_clock::now() < deadline; };
  for (int side = 0; side < 2; ++side) {
    Side& me = sides[side];
    Side& peer = sides[1 - side];
    threads.emplace_back([&, side] {  // writer, as the interface writes: then two packets at once
      std::vector<char> buf(kBytes);
      for (int i = 0; i < kBytes; ++i) buf[static_cast<size_t>(i)] = patternByte(side, i);
      // WriteData reports how many bytes it took, and the next round offers the rest from there.
      for (int written = 0; written < kBytes && live();) {
        const int n = me.channels.WriteData(kChannel, buf.data() + written, kBytes - written);
        if (n > 0) me.channels.SendData(2, sinks[side]);
        written += n;
        std::this_thread::yield();
      }
    });
    threads.emplace_back([&, side] {  // reader of what the peer writes
      std::vector<char> buf(8192);
      while (peer.read < kBytes && live()) {
        unsigned short next = 0;
        // Never asks beyond the end of the stream, so the last request can also be met in full.
        const int want = std::min<int>(8192, kBytes - peer.read);
        // ReadData returns the bytes still missing, so the difference is what arrived.
        const int got = want - me.channels.ReadData(kChannel, buf.data(), want, &next);
        for (int i = 0; i < got; ++i) {
          if (buf[static_cast<size_t>(i)] != patternByte(1 - side, peer.read + i)) {
            peer.corrupt = true;
          }
        }
        peer.read += got;
        if (got == 0) std::this_thread::sleep_for(std::chrono::microseconds(100));
      }
    });
    threads.emplace_back([&] {  // Enc
      while (live()) {
        if (!me.channels.EncProcess()) std::this_thread::sleep_for(std::chrono::microseconds(100));
      }
    });
    threads.emplace_back([&, side] {  // Recv, Timer, Resp and Send passes
      int loops = 0;
      while (live()) {
        std::vector<std::vector<uint8_t>> arrived;
        {
          // The lock covers only the swap. Were it held while the sinks below lock the peer's
          // inbox, the two drivers could each wait for the other's lock for ever.
          std::lock_guard lock(me.inboxMutex);
          arrived.swap(me.inbox);
        }
        bool wakeSend = false;
        bool wakeResp = false;
        for (const auto& d : arrived) {
          const auto wake = me.channels.Receive(d.data(), static_cast<int>(d.size()));
          wakeSend |= wake == CP2PChannels::Wake::Send;
          wakeResp |= wake == CP2PChannels::Wake::Resp;
        }
        // With a sleep of at least 200 microseconds per loop, 50 loops make a tick of 10
        // milliseconds or more. Every tick also runs the Resp pass, so that acknowledgements short
        // of a full batch still go out.
        if (++loops % 50 == 0) {
          wakeSend |= me.channels.TimerTick();
          wakeResp = true;
        }
        if (wakeResp) me.channels.doRespData(sinks[side]);
        if (wakeSend) me.channels.doSendData(sinks[side]);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
    });
  }
  while (live() && (sides[0].read < kBytes || sides[1].read < kBytes)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // Must come before the joins, because the Enc and driver threads watch only live() and would
  // otherwise run until the deadline.
  running = false;
  for (auto& t : threads) t.join();
  for (Side& s : sides) {
    EXPECT_EQ(s.read, kBytes);
    EXPECT_FALSE(s.corrupt);
  }
}

}  // namespace
