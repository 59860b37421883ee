/*
 * Tests CDataQueue as a receive queue and as a send queue, and the acknowledgement list CDataSN.
 * The receive tests post numbered packets and read them back as text, so order, gaps and repeats
 * show in the string. Packets come from _dataPacket_get and belong to the queue once postData
 * returns 1, 2 or 3. After -1 the test still owns the packet and frees it.
 */
#include "p2p/DataQueue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <future>
#include <string>
#include <vector>

#include "p2p/DataSN.h"
#include "p2p/P2PAlloc.h"

namespace {

// A packet whose payload is "<sn>;" so reads show which packets they came from.
data_Packet* packetOf(uint16_t sn) {
  // The length leaves out the NUL: number 12 gives "12;" with len 3.
  data_Packet* p = _dataPacket_get();
  p->sn = sn;
  const std::string text = std::to_string(sn) + ";";
  p->len = static_cast<uint32_t>(text.size());
  std::memcpy(p->payload, text.data(), text.size());
  return p;
}

std::string readAll(CDataQueue& q, int n = 4096) {
  std::string out(static_cast<size_t>(n), '\0');
  unsigned short next = 0;
  // readData returns how many bytes it could not supply, so with n = 4096 and 4090 missing the
  // text is 6 long. One call is made, so n also limits the result.
  const int missing = q.readData(out.data(), n, &next);
  out.resize(static_cast<size_t>(n - missing));
  return out;
}

TEST(DataQueue, ReordersAndFreesDuplicatesAndAlreadyReadCopies) {
  CDataQueue q(CDataQueue::kCapacity, 1024);
  EXPECT_EQ(q.postData(packetOf(2)), 1);
  EXPECT_EQ(readAll(q), "") << "packet 0 is still missing";
  EXPECT_EQ(q.postData(packetOf(0)), 1);
  EXPECT_EQ(q.postData(packetOf(1)), 1);
  // The results tell the cases apart: 1 for a new packet, 3 for one still waiting in the queue,
  // and 2 below for one already read.
  EXPECT_EQ(q.postData(packetOf(1)), 3);
  EXPECT_EQ(q.getRealSize(), 6u);
  EXPECT_EQ(readAll(q), "0;1;2;");
  EXPECT_EQ(q.postData(packetOf(0)), 2);
  EXPECT_EQ(q.getRealSize(), 0u);
}

TEST(DataQueue, PartialReadsKeepTheirPlace) {
  CDataQueue q(CDataQueue::kCapacity, 1024);
  q.postData(packetOf(0));
  q.postData(packetOf(1));
  // One byte of the four is taken. The next read finishes packet 0 and goes on into packet 1.
  EXPECT_EQ(readAll(q, 1), "0");
  EXPECT_EQ(q.getRealSize(), 3u);
  EXPECT_EQ(readAll(q, 3), ";1;");
}

TEST(DataQueue, NumbersWrapFromFFFFToZeroWithoutAGap) {
  CDataQueue q(CDataQueue::kCapacity, 1024);
  // Posts and reads 65534 packets, so that the reader next expects 0xFFFE.
  for (unsigned sn = 0; sn < 0xFFFE; ++sn) {
    ASSERT_EQ(q.postData(packetOf(static_cast<uint16_t>(sn))), 1);
    ASSERT_EQ(readAll(q), std::to_string(sn) + ";");
  }
  // Packets 1 and 0 come before the two they follow. They must count as 3 and 2 ahead of 0xFFFE,
  // not as long past, while 0xFFFD was just read and is old.
  EXPECT_EQ(q.postData(packetOf(1)), 1);
  EXPECT_EQ(q.postData(packetOf(0)), 1);
  EXPECT_EQ(q.postData(packetOf(0xFFFE)), 1);
  EXPECT_EQ(q.postData(packetOf(0xFFFF)), 1);
  EXPECT_EQ(q.postData(packetOf(0xFFFD)), 2);
  EXPECT_EQ(readAll(q), "65534;65535;0;1;");

  // And the sending side numbers its packets on across the wrap.
  CDataQueue send(CDataQueue::kCapacity, 1);
  std::vector<uint16_t> numbers(CDataQueue::kCapacity);
  // With a packet size of 1 every byte uses up a number, and 128 of the 200 offered bytes fit. 512
  // rounds of 128 use all 65536 numbers once, so the packet written after them must be number 0.
  for (unsigned round = 0; round < 0x10000 / CDataQueue::kCapacity; ++round) {
    ASSERT_EQ(send.writeData(std::string(200, 'x').data(), 200), CDataQueue::kCapacity);
    for (unsigned i = 0; i < CDataQueue::kCapacity; ++i) {
      numbers[i] = static_cast<uint16_t>(round * CDataQueue::kCapacity + i);
    }
    int count = CDataQueue::kCapacity;
    // The queue must be emptied each round, or the next write would find no room.
    ASSERT_EQ(send.cleanDatas(numbers.data(), &count), 0);
    ASSERT_EQ(count, CDataQueue::kCapacity);
  }
  send.writeData("y", 1);
  data_Packet copy;
  ASSERT_NE(send.getData(0, &copy), nullptr);
  EXPECT_EQ(copy.sn, 0);
}

// Past the wrap a late repeat of a number read just before it is old: it must neither come back
// nor disturb the packet the reader is part-way through.
TEST(DataQueue, ARepeatFromBeforeTheWrapNeverDisturbsThePacketBeingRead) {
  // These lie 1, 256, 257 and 32767 numbers behind packet 0, the last just under half the number
  // range.
  for (const unsigned stale : {0xFFFFu, 0xFF00u, 0xFEFFu, 0x8001u}) {
    SCOPED_TRACE(stale);
    CDataQueue q(CDataQueue::kCapacity, 1024);
    for (unsigned sn = 0; sn <= 0xFFFF; ++sn) {
      ASSERT_EQ(q.postData(packetOf(static_cast<uint16_t>(sn))), 1);
      ASSERT_EQ(readAll(q), std::to_string(sn) + ";");
    }
    data_Packet* p = _dataPacket_get();
    p->sn = 0;
    p->len = 8;
    std::memcpy(p->payload, "ABCDEFGH", 8);
    ASSERT_EQ(q.postData(p), 1);
    // Stops in the middle of packet 0, so the repeat arrives while four of its bytes are unread.
    EXPECT_EQ(readAll(q, 4), "ABCD");
    EXPECT_EQ(q.postData(packetOf(static_cast<uint16_t>(stale))), 2);
    EXPECT_EQ(q.getRealSize(), 4u);
    EXPECT_EQ(readAll(q, 4), "EFGH");
  }
}

// Packet 5 missing, 128 later packets queued: the reader must wait for 5, never skip it.
TEST(DataQueue, FullQueueWithAGapStillAdmitsTheMissingPacket) {
  CDataQueue q(CDataQueue::kCapacity, 1024);
  for (uint16_t sn = 0; sn < 5; ++sn) q.postData(packetOf(sn));
  EXPECT_EQ(readAll(q), "0;1;2;3;4;");
  // Numbers 6 to 133 fill all 128 places while 5 is missing.
  for (uint16_t sn = 6; sn < 6 + CDataQueue::kCapacity; ++sn)
    ASSERT_EQ(q.postData(packetOf(sn)), 1);

  data_Packet* late = packetOf(200);
  EXPECT_EQ(q.postData(late), -1) << "a full queue refuses other packets";
  _dataPacket_free(late);
  std::string buf(8, '?');
  unsigned short next = 0;
  // All 8 bytes are reported missing, and next names the packet being waited for.
  EXPECT_EQ(q.readData(buf.data(), 8, &next), 8);
  EXPECT_EQ(next, 5);
  EXPECT_EQ(buf, std::string(8, '?')) << "nothing was handed out past the gap";

  // Number 5 is let in although the queue is full; refusing it would block the reader for good.
  EXPECT_EQ(q.postData(packetOf(5)), 1);
  std::string expected;
  for (int sn = 5; sn < 6 + CDataQueue::kCapacity; ++sn) expected += std::to_string(sn) + ";";
  EXPECT_EQ(readAll(q), expected);
}

// The pause callback captures nothing, so it reaches the queue and reports back through these.
CDataQueue* g_farGapQueue = nullptr;
bool g_enteredWhilePaused = false;

TEST(DataQueue, FarGapPausesWithoutHoldingTheQueue) {
  CDataQueue q(CDataQueue::kCapacity, 1024);
  g_farGapQueue = &q;
  q.setFarGapPause([] {
    // Another thread must get into the queue during the pause.
    auto other = std::async(std::launch::async, [] { return g_farGapQueue->getRealSize(); });
    // getRealSize runs on another thread and can finish in time only if the paused read lets it
    // in.
    g_enteredWhilePaused = other.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
  });
  // The reader expects 0, so 129 leaves a gap larger than the queue's 128 places. The read below
  // then runs the pause.
  q.postData(packetOf(129));
  EXPECT_EQ(readAll(q), "");
  EXPECT_TRUE(g_enteredWhilePaused);
}

TEST(DataQueue, SendSideCutsCleansAndEstimates) {
  CDataQueue q(CDataQueue::kCapacity, 1024);
  std::string bytes(3000, 'a');
  EXPECT_EQ(q.writeData(bytes.data(), 3000), 3000);
  data_Packet copy;
  std::vector<uint32_t> lengths;
  for (int i = 0; q.getData(i, &copy) != nullptr; ++i) {
    EXPECT_EQ(copy.sn, i);
    lengths.push_back(copy.len);
  }
  EXPECT_EQ(lengths, (std::vector<uint32_t>{1024, 1024, 952}));
  // Size is counted in whole packets: 3072 for the 3000 bytes written.
  EXPECT_EQ(q.getSize(), 3u * 1024);

  // Number 7 was never sent. Packets 0 and 1 are freed whatever the order of the list, and count
  // drops from 3 to the 2 that were found.
  const uint16_t acked[] = {1, 7, 0};
  int count = 3;
  EXPECT_EQ(q.cleanDatas(acked, &count), 1);
  EXPECT_EQ(count, 2);
  ASSERT_NE(q.getData(0, &copy), nullptr);
  EXPECT_EQ(copy.sn, 2);

  std::string big(CDataQueue::kCapacity * 1024, 'b');
  // Packet 2 still holds one of the 128 places, so 127 full packets fit and the write is cut
  // short.
  EXPECT_EQ(q.writeData(big.data(), static_cast<int>(big.size())), 127 * 1024);
  EXPECT_EQ(q.writeData("c", 1), 0) << "a full send queue takes nothing";
}

TEST(DataSN, HoldsSixtyFourNumbersAndHandsThemOverOnce) {
  CDataSN list;
  // Post returns two for each number held, so 2 after the first and 126 after the 63rd.
  for (uint16_t i = 0; i < 63; ++i) ASSERT_EQ(list.Post(i), 2 * (i + 1));
  const uint16_t more[] = {100, 101, 102};
  // One place is left, so 100 goes in and 101 and 102 are turned away.
  EXPECT_EQ(list.addSN(more, 3), 1);
  EXPECT_EQ(list.Post(7), CDataSN::kCapacity) << "full";
  uint16_t out[CDataSN::kMaxNumbers];
  EXPECT_EQ(list.GetBuf(out), 64);
  EXPECT_EQ(out[62], 62);
  EXPECT_EQ(out[63], 100);
  // The first GetBuf emptied the list, so no number is handed out twice.
  EXPECT_EQ(list.GetBuf(out), 0);
  list.Release();
  // After Release the list takes no more numbers and answers -1.
  EXPECT_EQ(list.Post(1), -1);
}

}  // namespace
