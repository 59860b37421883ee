/*
 * Exercises the containers and records that hold peer-to-peer traffic: a bounded message queue, a
 * session list with a fixed capacity, a network information record and a relay record. Messages,
 * session nodes and relays come from getter functions. A queue or list that accepts one takes it
 * over, while a refused one stays with the test, which frees it or posts it again. One test runs
 * two posters against a reader; the others run on a single thread and check return values step by
 * step.
 */
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "p2p/MsgQueue.h"
#include "p2p/NetInfo.h"
#include "p2p/P2PAlloc.h"
#include "p2p/SessionQueue.h"
#include "tests/p2p/P2PTestSupport.h"

namespace {

TEST(CMsgQueue, KeepsOrderAndRefusesWhenFull) {
  CMsgQueue queue(2);
  p2p_message* a = _msgPacket_get();
  p2p_message* b = _msgPacket_get();
  p2p_message* c = _msgPacket_get();
  // A successful post returns the new length, hence 1 and 2 for a queue of two.
  EXPECT_EQ(queue.postMsg(a), 1);
  EXPECT_EQ(queue.postMsg(b), 2);
  EXPECT_EQ(queue.postMsg(c), -1);  // still the caller's
  EXPECT_EQ(queue.popUp(), a);
  // One of the two places was freed by the pop, so the message refused before now fits and the
  // length is 2 again.
  EXPECT_EQ(queue.postMsg(c), 2);
  EXPECT_EQ(queue.popUp(), b);
  EXPECT_EQ(queue.popUp(), c);
  EXPECT_EQ(queue.popUp(), nullptr);
  // A popped message belongs to whoever popped it, so the test must free all three itself.
  _msgPacket_free(a);
  _msgPacket_free(b);
  _msgPacket_free(c);

  // Messages left queued are freed with the queue (the leak checker watches).
  EXPECT_EQ(queue.postMsg(_msgPacket_get()), 1);
}

// Two receiving threads post while one reader pops, as a session's threads do: a message the full
// queue refuses stays its poster's, who posts it again, and every message is popped once.
TEST(CMsgQueue, HandsMessagesAcrossThreadsWithoutLossOrDuplicates) {
  // 128 places against 4,000 messages: posters can meet a full queue whenever the reader falls
  // behind.
  CMsgQueue queue(128);
  constexpr int kPerPoster = 2000;
  auto poster = [&](int id) {
    for (int i = 0; i < kPerPoster; ++i) {
      p2p_message* m = _msgPacket_get();
      // The length field serves as the message's identity: poster 0 uses 0 to 1999 and poster 1
      // uses 2000 to 3999, so no two messages share a slot in seen.
      m->len = id * kPerPoster + i;
      // Success returns a length of at least 1, so zero or less means refused. The cap on tries
      // turns a stuck queue into a failed count instead of a hang, and the message is freed
      // because the poster still owns it.
      for (int tries = 0; queue.postMsg(m) <= 0; ++tries) {
        if (tries == 10000000) {
          _msgPacket_free(m);
          return;
        }
        std::this_thread::yield();
      }
    }
  };
  // Only the reader touches seen and popped while it runs, so they need no lock; the test reads
  // popped after joining it.
  std::vector<bool> seen(2 * kPerPoster, false);
  int popped = 0;
  std::thread reader([&] {
    // The bound counts empty polls as well as pops, so a lost message ends the loop and shows up
    // in the count below.
    for (int spins = 0; spins < 100000000 && popped < 2 * kPerPoster; ++spins) {
      p2p_message* m = queue.popUp();
      if (!m) {
        std::this_thread::yield();
        continue;
      }
      EXPECT_FALSE(seen[m->len]);
      seen[m->len] = true;
      ++popped;
      _msgPacket_free(m);
    }
  });
  std::thread a(poster, 0), b(poster, 1);
  a.join();
  b.join();
  reader.join();
  EXPECT_EQ(popped, 2 * kPerPoster);
  EXPECT_EQ(queue.popUp(), nullptr);
}

// Fills in what the list goes by: the handle for removal, the socket and remote address for the
// peer lookup.
PPPP_Session_Node* node(int handle, int socket, const sockaddr_in& remote) {
  PPPP_Session_Node* n = _sessionNode_get();
  n->handle = handle;
  n->session.socket = socket;
  n->session.remoteAddr = remote;
  return n;
}

TEST(CSessionQueue, FindsAPeerUsedByAnotherSocketOnly) {
  CSessionQueue list(32);
  const sockaddr_in camera = ipv4("192.168.1.20", 40000);
  EXPECT_EQ(list.postSession(node(0, 10, camera)), 1);
  EXPECT_EQ(list.postSession(node(1, 11, ipv4("192.168.1.21", 40000))), 2);

  // 0 means that another socket already talks to this peer, -1 that none does. The port counts as
  // well as the address, so 40001 does not match 40000.
  EXPECT_EQ(list.checkSessionExistByPeerAddr(99, camera), 0);
  EXPECT_EQ(list.checkSessionExistByPeerAddr(10, camera), -1);  // its own socket
  EXPECT_EQ(list.checkSessionExistByPeerAddr(99, ipv4("192.168.1.20", 40001)), -1);

  EXPECT_EQ(list.removeSession(0), 0);
  EXPECT_EQ(list.removeSession(0), -1);
  EXPECT_EQ(list.checkSessionExistByPeerAddr(99, camera), -1);
  EXPECT_EQ(list.count(), 1);
}

TEST(CSessionQueue, RefusesBeyondCapacityAndUnlinksFromAnyPosition) {
  CSessionQueue list(3);
  for (int h = 0; h < 3; ++h) EXPECT_EQ(list.postSession(node(h, h, ipv4("10.0.0.1", 1))), h + 1);
  PPPP_Session_Node* extra = node(3, 3, ipv4("10.0.0.1", 1));
  // A full list answers 0, where the message queue answers -1; the node stays with the caller, who
  // frees it.
  EXPECT_EQ(list.postSession(extra), 0);
  _sessionNode_free(extra);

  EXPECT_EQ(list.removeSession(1), 0);  // middle
  EXPECT_EQ(list.removeSession(2), 0);  // last
  // Posting right after the last node was unlinked checks that the list's end was moved back: one
  // node is left, so the new length is 2.
  EXPECT_EQ(list.postSession(node(4, 4, ipv4("10.0.0.2", 1))), 2);
  EXPECT_EQ(list.removeSession(0), 0);  // first
  // Socket -1 belongs to no node, so a match proves that the newest node can still be reached
  // after the first was removed.
  EXPECT_EQ(list.checkSessionExistByPeerAddr(-1, ipv4("10.0.0.2", 1)), 0);
}

TEST(CNetInfo, StartsAtNatTypeEightAndSetsOnlyNonZeroFlags) {
  CNetInfo info;
  PPPP_NetInfo out;
  // Filled with ones, so the zeros expected below must have been written by the call.
  std::memset(&out, 0xFF, sizeof out);
  ASSERT_EQ(info.getNetInf(&out), 1);
  EXPECT_EQ(out.natType, 8);
  EXPECT_EQ(out.helloSent, 0);
  EXPECT_EQ(out.lanIP[0], 0);

  info.setFlag(0, 1, 0);
  info.getNetInf(&out);
  EXPECT_EQ(out.helloSent, 0);
  EXPECT_EQ(out.serverAnswered, 1);
  EXPECT_EQ(out.helloAnswered, 0);

  PPPP_NetInfo in{1, 1, 1, 2, "10.99.0.1", "203.0.113.7"};
  info.setNetInf(in);
  info.setFlag(0, 0, 0);  // changes nothing
  info.getNetInf(&out);
  EXPECT_EQ(std::memcmp(&in, &out, sizeof in), 0);
}

TEST(PPPP_Relay, UpdatesOnlyWithItsOwnMagic) {
  PPPP_Relay* relay = _rly_get();
  std::memcpy(relay->magic, "AB12", 4);
  t_dev_id a{}, b{};
  a.serial = 1;
  b.serial = 2;
  const sockaddr_in endA = ipv4("10.0.0.1", 1000), endB = ipv4("10.0.0.2", 2000);
  // A wrong magic changes nothing, so the serial keeps its initial 0.
  EXPECT_EQ(rly_update(relay, a, &endA, nullptr, "XXXX"), 0);
  EXPECT_EQ(relay->devIdA.serial, 0u);
  EXPECT_EQ(rly_update(relay, a, &endA, nullptr, "AB12"), 1);
  // The address that is given decides the side: with only the second one set, the id goes to side
  // B and side A keeps its own.
  EXPECT_EQ(rly_update(relay, b, nullptr, &endB, "AB12"), 1);
  EXPECT_EQ(relay->devIdA, a);
  EXPECT_EQ(relay->devIdB, b);
  EXPECT_EQ(dotted(relay->addrB), "10.0.0.2");
  // Freeing returns null, for a null argument too, so a caller can assign the result to clear its
  // pointer.
  EXPECT_EQ(_rly_free(relay), nullptr);
  EXPECT_EQ(_rly_free(nullptr), nullptr);
}

}  // namespace
