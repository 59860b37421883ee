/*
 * Exercises CCircleBuf, a byte ring that carries video frames from a producer thread to a consumer
 * thread. A write stores its whole record or nothing, and a frame is a 28-byte VIDEO_BUF_HEAD
 * followed by its payload. The single-threaded tests place the positions by writing and reading
 * padding, then check wrapping, refusals and what a drop leaves behind. The threaded ones check
 * that frames stay whole and in order, and that a blocked wait ends on a read, a write, Reset,
 * Release, or a cleared flag followed by Wake.
 */
#include "core/CCircleBuf.h"

#include <gtest/gtest.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

// A failed Read gives a marker text instead of zero bytes, so a mismatch shows plainly that
// nothing was read.
std::string readString(CCircleBuf& ring, int n) {
  std::string out(n, '\0');
  return ring.Read(out.data(), n) == n ? out : std::string("<nothing>");
}

int writeString(CCircleBuf& ring, const std::string& s) {
  return ring.Write(s.data(), static_cast<int>(s.size()));
}

// Whether a thread of this process is asleep (in the kernel, waiting), from its stat line.
bool asleep(pid_t tid) {
  // The thread's name stands in parentheses and may itself hold blanks or a ')', so the state
  // letter is looked for after the last ')'. In "12 (a b) S 1" it is two characters further on. A
  // thread that has ended has no such file, the line stays empty and the answer is false.
  std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
  std::string line;
  std::getline(stat, line);
  const size_t name = line.rfind(')');
  return name != std::string::npos && line.compare(name + 2, 1, "S") == 0;
}

TEST(CCircleBuf, WriteAndReadAcrossTheEndKeepOrder) {
  // Each case moves the positions to `offset`, then writes `data` and reads it back.
  struct Case {
    const char* name;
    int size;
    int offset;
    std::string data;
  };
  // With offset 6, "wxyz" puts w and x at 6 and 7 and y and z at 0 and 1. The cases that fill all
  // 8 bytes leave the write position where the read position is, just as in an empty ring, so the
  // ring must still tell full from empty.
  const Case cases[] = {
      {"contiguous", 8, 0, "abc"},
      {"ends exactly at the end of storage", 8, 5, "xyz"},
      {"wraps past the end", 8, 6, "wxyz"},
      {"fills the whole ring from the middle", 8, 3, "12345678"},
      {"fills the whole ring from zero", 8, 0, "12345678"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CCircleBuf ring;
    ASSERT_EQ(ring.Create(c.size), 1);
    const std::string pad(c.offset, '.');
    if (c.offset > 0) {
      // Writing and reading the same number of bytes moves both positions on and leaves the ring
      // empty.
      ASSERT_EQ(writeString(ring, pad), c.offset);
      ASSERT_EQ(readString(ring, c.offset), pad);
    }
    ASSERT_EQ(writeString(ring, c.data), static_cast<int>(c.data.size()));
    EXPECT_EQ(ring.GetStock(), static_cast<int>(c.data.size()));
    EXPECT_EQ(readString(ring, static_cast<int>(c.data.size())), c.data);
    EXPECT_EQ(ring.GetStock(), 0);
    // The ring keeps working after the positions came round.
    ASSERT_EQ(writeString(ring, "pq"), 2);
    EXPECT_EQ(readString(ring, 2), "pq");
  }
}

TEST(CCircleBuf, FullAndShortCasesTakeNothing) {
  CCircleBuf ring;
  ASSERT_EQ(ring.Create(8), 1);
  ASSERT_EQ(writeString(ring, "abc"), 3);
  // Three of 8 bytes are held, so 5 are free. None of the six may be stored, which the last read
  // of this test confirms by finding "abc12345".
  EXPECT_EQ(writeString(ring, "123456"), 0) << "one byte more than the free space";
  EXPECT_EQ(writeString(ring, "12345"), 5) << "exactly the free space";
  EXPECT_EQ(ring.GetStock(), 8);
  EXPECT_EQ(writeString(ring, "!"), 0);

  char probe[9] = {};
  EXPECT_EQ(ring.Read(probe, 9), 0) << "more than held";
  EXPECT_EQ(ring.Read(probe, 0), 0);
  EXPECT_EQ(ring.GetStock(), 8);
  EXPECT_EQ(readString(ring, 8), "abc12345") << "failed reads left the bytes in place";
}

TEST(CCircleBuf, ResetReleaseAndCreateEdges) {
  CCircleBuf ring;
  EXPECT_EQ(writeString(ring, "a"), 0) << "before Create";
  EXPECT_EQ(ring.Create(0), 0);
  EXPECT_EQ(ring.Create(-5), 0);
  ASSERT_EQ(ring.Create(4), 1);
  // Filled to the brim, so the write after Reset succeeds only if all of the space came back.
  ASSERT_EQ(writeString(ring, "abcd"), 4);

  ring.Reset();
  EXPECT_EQ(ring.GetStock(), 0);
  char c;
  EXPECT_EQ(ring.Read(&c, 1), 0);
  ASSERT_EQ(writeString(ring, "wxyz"), 4) << "after Reset the whole ring is free again";

  EXPECT_EQ(ring.Create(-1), 0);
  EXPECT_EQ(readString(ring, 4), "wxyz") << "a refused Create keeps the old storage";

  // The storage is gone after this, so writes are refused just as before the first Create.
  ring.Release();
  EXPECT_EQ(writeString(ring, "a"), 0) << "after Release";
  EXPECT_EQ(ring.GetStock(), 0);
}

// A key frame's reader drops what the consumer fell behind on, but not the one record written just
// before it that the consumer had no moment to take.
TEST(CCircleBuf, DropBacklogKeepsOnlyTheRecordWrittenLast) {
  struct Case {
    const char* name;
    std::function<void(CCircleBuf&)> fill;
    std::string left;
  };
  // The last record stays only if it is all the ring holds. After "p1" and "p2" 4 bytes are held
  // but the last record has 2, so the consumer is behind and both go.
  const Case cases[] = {
      {"empty", [](CCircleBuf&) {}, ""},
      {"the consumer took all but the last",
       [](CCircleBuf& ring) {
         writeString(ring, "p1");
         writeString(ring, "p2");
         readString(ring, 4);
         writeString(ring, "p3!");
       },
       "p3!"},
      {"two records behind",
       [](CCircleBuf& ring) {
         writeString(ring, "p1");
         writeString(ring, "p2");
       },
       ""},
      {"a refused write leaves the last stored record",
       [](CCircleBuf& ring) {
         writeString(ring, "p1");
         readString(ring, 2);
         writeString(ring, "p2");
         // With "p2" held 10 of 12 bytes are free, so 11 are refused. The ring must go on
         // remembering a last record of 2 bytes: if it took 11, its idea of the backlog would be
         // wrong.
         writeString(ring, std::string(11, 'x'));
       },
       "p2"},
      {"a record across the end of storage",
       [](CCircleBuf& ring) {
         // Moves both positions to 10 of 12, so "wrapped" lies with 2 bytes at the end and 5 at
         // the start.
         writeString(ring, "0123456789");
         readString(ring, 10);
         writeString(ring, "wrapped");
       },
       "wrapped"},
  };
  for (const Case& c : cases) {
    CCircleBuf ring;
    ASSERT_EQ(ring.Create(12), 1);
    c.fill(ring);
    ring.DropBacklog();
    const int left = ring.GetStock();
    // Fills exactly what should be free: with 3 bytes left, 9 must fit. The read after it returns
    // the oldest bytes first, so it gets the kept record and none of the filling.
    EXPECT_EQ(writeString(ring, std::string(12 - left, 'n')), 12 - left) << c.name << ": room";
    EXPECT_EQ(left == 0 ? "" : readString(ring, left), c.left) << c.name;
  }
}

// What a key frame drops is told in frames, also where the ring's end cuts a frame in two.
TEST(CCircleBuf, DroppingTellsHowManyFramesWent) {
  // Has no return value because gtest's ASSERT macros return from the function they stand in
  // without one.
  auto write = [](CCircleBuf& ring, int frames) {
    for (int i = 0; i < frames; ++i) {
      VIDEO_BUF_HEAD head;
      // The length in the head must equal the payload's, or WriteFrame refuses the frame.
      head.len = 20;
      ASSERT_GT(ring.WriteFrame(head, std::string(20, 'f').data(), 20), 0);
    }
  };
  auto take = [](CCircleBuf& ring, int frames) {
    for (int i = 0; i < frames; ++i) {
      int length = 0;
      VIDEO_BUF_HEAD head;
      ASSERT_NE(ring.ReadOneFrame1(length, head), nullptr);
    }
  };
  CCircleBuf ring;
  ASSERT_EQ(ring.Create(200), 1);  // four frames of 48 bytes fit
  write(ring, 3);
  take(ring, 2);
  write(ring, 3);  // the third of these wraps round the end
  // One frame was left over and three came in, so 4 frames or 192 of 200 bytes are held. All four
  // are dropped and counted, including the newest, because the consumer was behind.
  EXPECT_EQ(ring.DropBacklog(), 4);
  EXPECT_EQ(ring.GetStock(), 0);
  write(ring, 1);
  EXPECT_EQ(ring.DropBacklog(), 0) << "the frame written last is no backlog";
  EXPECT_EQ(ring.GetStock(), 48);
  write(ring, 2);
  // DropFrames makes no exception for the newest frame: the one kept above and the two just
  // written make 3.
  EXPECT_EQ(ring.DropFrames(), 3);
  EXPECT_EQ(ring.DropFrames(), 0);
}

TEST(CCircleBuf, HeadAndBodyWriteIsOneRecord) {
  CCircleBuf ring;
  ASSERT_EQ(ring.Create(10), 1);
  // 4 + 8 bytes exceed the 10 there are. A head stored without its body would make a reader take
  // the following record's bytes for this one's payload.
  EXPECT_EQ(ring.Write("head", 4, "bodybody", 8), 0) << "head fits, body does not: nothing";
  EXPECT_EQ(ring.GetStock(), 0);
  EXPECT_EQ(ring.Write("head", 4, "body", 4), 8);
  EXPECT_EQ(readString(ring, 8), "headbody");
}

TEST(CCircleBuf, ReadOneFrame1ReturnsFramesInOrder) {
  CCircleBuf ring;
  ASSERT_EQ(ring.Create(200), 1);
  // Starts at -1 so that the 0 expected below proves that the length is also set when no frame is
  // returned.
  int length = -1;
  VIDEO_BUF_HEAD head;
  EXPECT_EQ(ring.ReadOneFrame1(length, head), nullptr) << "empty ring";
  EXPECT_EQ(length, 0);

  const std::string first = "first-frame", second = "second";
  // The initializers follow the order of the words in the head: the second is the timestamp, the
  // fourth the payload length, the fifth the frame type, the sixth the time zone and the seventh
  // the camera's timestamp. Seven words of 4 bytes make the 28 added below.
  VIDEO_BUF_HEAD h1{VIDEO_BUF_HEAD::kSessionMark, 1000, 0, 11, 0, -28800, 7};
  VIDEO_BUF_HEAD h2{VIDEO_BUF_HEAD::kSessionMark, 2000, 2, 6, 1, 0, 0};
  ASSERT_EQ(ring.WriteFrame(h1, first.data(), 11), 28 + 11);
  ASSERT_EQ(ring.WriteFrame(h2, second.data(), 6), 28 + 6);
  EXPECT_EQ(ring.WriteFrame(h2, second.data(), 5), 0) << "head length must match the payload";

  auto p1 = ring.ReadOneFrame1(length, head);
  ASSERT_NE(p1, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(p1.get()), length), first);
  EXPECT_EQ(head.timestamp, 1000u);
  EXPECT_EQ(head.timezone, -28800);
  EXPECT_EQ(head.camtimestamp, 7u);

  auto p2 = ring.ReadOneFrame1(length, head);
  ASSERT_NE(p2, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(p2.get()), length), second);
  EXPECT_EQ(head.frametype, 1u);
  EXPECT_EQ(ring.GetStock(), 0);
}

TEST(CCircleBuf, ReadOneFrame1DropsAHeadThatPromisesMoreThanHeld) {
  CCircleBuf ring;
  ASSERT_EQ(ring.Create(64), 1);
  // In 32 bits, 28 + 0xFFFFFFF0 wraps round to 12, which would seem to fit in the 32 bytes held.
  // The length has to be compared in a way that does not overflow.
  VIDEO_BUF_HEAD corrupt{VIDEO_BUF_HEAD::kSessionMark, 0, 0, 0xFFFFFFF0u, 0, 0, 0};
  uint8_t bytes[VIDEO_BUF_HEAD::kSize];
  corrupt.Store(bytes);
  // Stored as plain bytes, since WriteFrame would refuse a head whose length does not match its
  // payload.
  ASSERT_EQ(ring.Write(bytes, sizeof bytes, "tail", 4), 32);

  int length = -1;
  VIDEO_BUF_HEAD head;
  EXPECT_EQ(ring.ReadOneFrame1(length, head), nullptr);
  EXPECT_EQ(length, 0);
  EXPECT_EQ(ring.GetStock(), 4) << "the head is consumed, the bytes behind it stay";
}

TEST(CCircleBuf, ReadOneFrameDropsTheWholeFrameWhenGivenNoRoom) {
  CCircleBuf ring;
  ASSERT_EQ(ring.Create(100), 1);
  const std::string first = "no room", second = "second";
  ASSERT_EQ(ring.WriteFrame({VIDEO_BUF_HEAD::kSessionMark, 1, 0, 7, 0, 0, 0}, first.data(), 7), 35);
  ASSERT_EQ(ring.WriteFrame({VIDEO_BUF_HEAD::kSessionMark, 2, 0, 6, 1, 0, 0}, second.data(), 6),
            34);

  int length = -1;
  VIDEO_BUF_HEAD head;
  int asked = 0;
  // ReadOneFrame asks the callable for room, giving the payload's length. On nullptr the frame is
  // still consumed, so the next read starts at a head and not in the middle of a payload.
  EXPECT_EQ(ring.ReadOneFrame(length, head,
                              [&asked](int n) -> uint8_t* {
                                asked = n;
                                return nullptr;
                              }),
            nullptr);
  EXPECT_EQ(asked, 7);
  EXPECT_EQ(length, 0);

  uint8_t room[16];
  // The returned pointer is the caller's own buffer, so the payload was put there without another
  // allocation.
  ASSERT_EQ(ring.ReadOneFrame(length, head, [&room](int) { return room; }), room);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(room), length), second);
  EXPECT_EQ(head.timestamp, 2u);
  EXPECT_EQ(ring.GetStock(), 0);
}

TEST(CCircleBuf, HeadIsLittleEndianWords) {
  VIDEO_BUF_HEAD h{0x00FF00FF, 0x01020304, 5, 6, 3, -1, 9};
  uint8_t b[VIDEO_BUF_HEAD::kSize];
  h.Store(b);
  const uint8_t expectStart[] = {0xFF, 0x00, 0xFF, 0x00, 0x04, 0x03, 0x02, 0x01};
  EXPECT_EQ(memcmp(b, expectStart, sizeof expectStart), 0);
  // The time zone is the sixth word, bytes 20 to 23, and -1 is 0xFF in each of them.
  EXPECT_EQ(b[20], 0xFF);
  EXPECT_EQ(b[23], 0xFF);
  const auto back = VIDEO_BUF_HEAD::Load(b);
  EXPECT_EQ(back.timestamp, h.timestamp);
  EXPECT_EQ(back.timezone, -1);
  EXPECT_EQ(back.camtimestamp, 9u);
}

// A producer and a consumer that never wait on each other: every frame that was stored arrives
// whole and in order, whatever was dropped for lack of space.
TEST(CCircleBuf, ProducerAndConsumerThreadsSeeWholeFramesInOrder) {
  CCircleBuf ring;
  ASSERT_EQ(ring.Create(4096), 1);
  constexpr int kFrames = 3000;
  // Only the producer touches this until it is joined, so it needs no lock.
  std::vector<int> stored;
  std::atomic<bool> done{false};
  std::thread producer([&] {
    std::vector<uint8_t> payload(700);
    for (int i = 0; i < kFrames; ++i) {
      // Lengths run from 1 to 700 in a fixed pattern, so the consumer can work them out from the
      // frame number: for i = 19, 703 % 700 + 1 = 4. The changing sizes make frames cross the end
      // of storage at varying places.
      const int n = 1 + (i * 37) % 700;
      // The whole payload holds the frame number's low byte, so bytes mixed in from a neighbouring
      // frame show.
      std::fill(payload.begin(), payload.begin() + n, static_cast<uint8_t>(i));
      VIDEO_BUF_HEAD h{VIDEO_BUF_HEAD::kSessionMark,
                       static_cast<uint32_t>(i),
                       0,
                       static_cast<uint32_t>(n),
                       0,
                       0,
                       0};
      // A frame refused for lack of space is not noted, so `stored` is exactly what the consumer
      // must see.
      if (ring.WriteFrame(h, payload.data(), n) > 0) stored.push_back(i);
      if (i % 50 == 0) std::this_thread::yield();
    }
    done = true;
  });
  std::vector<int> seen;
  // If the time runs out, `seen` is short of `stored` and the comparison at the end fails, where
  // the test would otherwise loop on.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    const bool producerDone = done;  // read before the ring, so an empty ring then means the end
    int length = 0;
    VIDEO_BUF_HEAD head;
    auto payload = ring.ReadOneFrame1(length, head);
    if (!payload) {
      if (producerDone) break;
      std::this_thread::yield();
      continue;
    }
    const int i = static_cast<int>(head.timestamp);
    ASSERT_EQ(length, 1 + (i * 37) % 700);
    for (int k = 0; k < length; ++k) ASSERT_EQ(payload[k], static_cast<uint8_t>(i));
    seen.push_back(i);
  }
  producer.join();
  EXPECT_EQ(seen, stored);
  EXPECT_FALSE(stored.empty());
}

// Each way a wait for stock or room ends, acted on once the waiter sleeps in it. The waits' limit
// is beyond the test's own time-out, so a wake-up that is lost shows as a hung test.
TEST(CCircleBuf, WaitsEndWhenWhatTheyWaitForComesOrTheirThreadIsStopped) {
  using Act = std::function<void(CCircleBuf&, std::atomic<int>&)>;
  // The flag is cleared before the wake-up. The other way round, the waiter could wake, still find
  // the flag at 1 and go back to sleep.
  const Act stop = [](CCircleBuf& ring, std::atomic<int>& running) {
    running = 0;
    ring.Wake();
  };
  const Act release = [](CCircleBuf& ring, std::atomic<int>&) { ring.Release(); };
  struct Case {
    const char* name;
    bool forRoom;  // else for stock
    Act act;
  };
  const Case cases[] = {
      {"a read makes room", true,
       [](CCircleBuf& ring, std::atomic<int>&) { EXPECT_EQ(readString(ring, 8).size(), 8u); }},
      {"a frame read makes room", true,
       [](CCircleBuf& ring, std::atomic<int>&) {
         int length = 0;
         VIDEO_BUF_HEAD head;
         EXPECT_NE(ring.ReadOneFrame1(length, head), nullptr);
       }},
      {"a reset makes room", true, [](CCircleBuf& ring, std::atomic<int>&) { ring.Reset(); }},
      {"a released ring has nothing to wait for", true, release},
      {"a stopped writer", true, stop},
      {"a write brings the stock", false,
       [](CCircleBuf& ring, std::atomic<int>&) { EXPECT_EQ(writeString(ring, "12345678"), 8); }},
      {"a released ring ends a wait for stock", false, release},
      {"a stopped reader", false, stop},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CCircleBuf ring;
    ASSERT_EQ(ring.Create(64), 1);
    // One frame of 28 + 36 bytes fills all 64, so a wait for 8 bytes of room has to sleep. The
    // frame read can take it whole, while the plain read frees exactly 8. For the stock cases the
    // ring stays empty.
    if (c.forRoom) {
      const std::vector<uint8_t> payload(64 - VIDEO_BUF_HEAD::kSize, 7);
      VIDEO_BUF_HEAD head;
      head.len = static_cast<uint32_t>(payload.size());
      ASSERT_EQ(ring.WriteFrame(head, payload.data(), static_cast<int>(payload.size())), 64);
    }
    std::atomic<int> running{1};
    std::atomic<pid_t> waiterTid{0};
    std::thread waiter([&] {
      // The path in /proc needs the kernel's thread id, which std::thread does not give. Until it
      // is set, 0 tells the loop below that the thread has not started.
      waiterTid = static_cast<pid_t>(syscall(SYS_gettid));
      constexpr auto kBeyondTheTestsTimeOut = std::chrono::minutes(15);
      if (c.forRoom) {
        ring.WaitForRoom(8, kBeyondTheTestsTimeOut, running);
      } else {
        ring.WaitForStock(8, kBeyondTheTestsTimeOut, running);
      }
    });
    // Waits about 10 s at least before giving up, then acts anyway. Acting too early would test
    // only the look before the wait and not the wake-up.
    for (int i = 0; i < 10000 && (waiterTid == 0 || !asleep(waiterTid)); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    c.act(ring, running);
    // The join is the real check: it returns only once the wait has ended.
    waiter.join();
  }
}

// A stopper clears the flag and wakes the ring between the worker's last look at its flag and the
// start of its wait: the wait must end at once, not when its limit runs out (here beyond the test's
// own time-out, so a missed stop shows as a hung test).
TEST(CCircleBuf, AStopJustBeforeAWaitBeginsEndsItAtOnce) {
  constexpr auto kBeyondTheTestsTimeOut = std::chrono::minutes(15);
  CCircleBuf ring;
  ASSERT_EQ(ring.Create(64), 1);
  std::atomic<int> running{1};
  running = 0;
  // Nobody is waiting yet, so this wake-up reaches no one. The waits below can end only by looking
  // at the flag before they sleep.
  ring.Wake();
  // The form without a byte count answers false when the wait ended without stock.
  EXPECT_FALSE(ring.WaitForStock(kBeyondTheTestsTimeOut, running));
  ring.WaitForStock(8, kBeyondTheTestsTimeOut, running);
  // Leaves 8 of 64 bytes free, fewer than the 16 asked for next, so that only the cleared flag can
  // end the wait for room.
  EXPECT_EQ(writeString(ring, std::string(64 - 8, 'x')), 56);
  ring.WaitForRoom(16, kBeyondTheTestsTimeOut, running);
}

}  // namespace
