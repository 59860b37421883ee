/*
 * Drives the main loop on a virtual clock, so delays, timers and display links are checked to a
 * fraction of a second without real waiting. Advancing the clock runs what falls due, while
 * pumping runs tasks posted from this or another thread. The loop is one object shared by the
 * whole process, so the fixture resets it around each test. The final test needs no loop and uses
 * a notification center of its own.
 */
#include "platform/foundation/MainLoop.h"

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "platform/foundation/NotificationCenter.h"

namespace orvella {
namespace {

class MainLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_loop.reset();
    // The test thread has to count as the main one, or postAndWait from it would not run inline.
    m_loop.adoptCurrentThread();
    m_loop.setClock(m_clock);
  }
  void TearDown() override {
    m_loop.reset();
    // Takes the virtual clock out again, so that code running after this test does not inherit it.
    m_loop.setClock(nullptr);
  }
  MainLoop& m_loop = MainLoop::main();
  std::shared_ptr<VirtualClock> m_clock = std::make_shared<VirtualClock>();
};

TEST_F(MainLoopTest, DelayedCallsRunInDueOrderAtTheirOwnTime) {
  std::vector<std::pair<int, double>> ran;
  double start = m_clock->now();
  int owner = 0;
  // Scheduled as 3, 1, 2 so that running in insertion order would fail.
  m_loop.after(3.0, &owner, [&] { ran.push_back({3, m_clock->now() - start}); });
  m_loop.after(1.0, nullptr, [&] { ran.push_back({1, m_clock->now() - start}); });
  m_loop.after(2.0, nullptr, [&] { ran.push_back({2, m_clock->now() - start}); });

  m_loop.advance(0.999);
  EXPECT_TRUE(ran.empty());
  // The clock now stands at 2.499: two calls are due and the third is not. Each must see its own
  // due time, 1.0 and 2.0, rather than the end of the step.
  m_loop.advance(1.5);
  ASSERT_EQ(ran.size(), 2u);
  EXPECT_EQ(ran[0], std::make_pair(1, 1.0));
  EXPECT_EQ(ran[1], std::make_pair(2, 2.0));

  m_loop.cancelAfter(&owner);
  m_loop.advance(10);
  EXPECT_EQ(ran.size(), 2u);
  // Zero shows that the cancelled call has left the queue and did not merely run unseen.
  EXPECT_EQ(m_loop.pendingCount(), 0u);
}

TEST_F(MainLoopTest, CancelByOwnerLeavesOtherOwnersAndTimers) {
  int a = 0, b = 0, fired = 0;
  m_loop.after(1, &a, [&] { fired |= 1; });
  m_loop.after(1, &b, [&] { fired |= 2; });
  auto timer = m_loop.scheduleTimer(1, false, [&](Timer&) { fired |= 4; });
  m_loop.cancelAfter(&a);
  m_loop.cancelAfter(nullptr);  // no owner: nothing to cancel
  m_loop.advance(1);
  // Each callback sets its own bit, so 6 is 2 | 4: b's call and the timer ran, a's did not.
  EXPECT_EQ(fired, 6);
}

TEST_F(MainLoopTest, RepeatingTimerFiresEachIntervalUntilInvalidated) {
  int ticks = 0;
  // The timer stops itself from inside its own callback; otherwise the ten seconds would give ten
  // ticks.
  auto timer = m_loop.scheduleTimer(1.0, true, [&](Timer& t) {
    if (++ticks == 3) t.invalidate();
  });
  m_loop.advance(10);
  EXPECT_EQ(ticks, 3);
  EXPECT_FALSE(timer->isValid());

  int once = 0;
  auto oneShot = m_loop.scheduleTimer(5.0, false, [&](Timer&) { ++once; });
  m_loop.advance(4.9);
  EXPECT_EQ(once, 0);
  m_loop.advance(0.2);
  EXPECT_EQ(once, 1);
  EXPECT_FALSE(oneShot->isValid());
  m_loop.advance(20);
  EXPECT_EQ(once, 1);
}

TEST_F(MainLoopTest, TimerKeptAliveByTheLoopAndStoppedByInvalidate) {
  int ticks = 0;
  m_loop.scheduleTimer(1.0, true, [&](Timer&) { ++ticks; });  // handle dropped at once
  auto stopped = m_loop.scheduleTimer(1.0, true, [&](Timer&) { ticks += 100; });
  stopped->invalidate();
  // Ticks fall at 1, 2 and 3 seconds; a single one from the stopped timer would add 100.
  m_loop.advance(3.5);
  EXPECT_EQ(ticks, 3);
  auto link = m_loop.addDisplayLink(30, [&] { ++ticks; });
  m_loop.advance(1.0);
  // The 4 is the three earlier ticks plus the one at 4 seconds, as the clock goes from 3.5 to 4.5.
  EXPECT_NEAR(ticks - 4, 30, 1);  // the repeating one ticks once more, the link 30 times
  link->invalidate();
}

TEST_F(MainLoopTest, PostAndWaitRunsInlineOnMainAndWaitsFromWorkers) {
  bool inlineRan = false;
  // No pump follows: queueing here would block the very thread that has to drain the queue.
  m_loop.postAndWait([&] { inlineRan = true; });
  EXPECT_TRUE(inlineRan);

  std::atomic<bool> workerDone{false};
  std::thread::id ranOn;
  std::thread worker([&] {
    m_loop.postAndWait([&] { ranOn = std::this_thread::get_id(); });
    workerDone = true;
  });
  // The worker stays blocked until this thread pumps, so joining it first would deadlock.
  for (int i = 0; i < 2000 && !workerDone; ++i) {
    m_loop.pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  worker.join();
  EXPECT_TRUE(workerDone);
  EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST_F(MainLoopTest, PostedTasksRunOnPumpInOrder) {
  std::vector<int> order;
  std::thread worker([&] {
    for (int i = 0; i < 3; ++i) m_loop.post([&order, i] { order.push_back(i); });
  });
  worker.join();
  // A task posted by a running task is picked up by the same pump, after those already queued.
  m_loop.post([&] { m_loop.post([&] { order.push_back(9); }); });
  m_loop.pump();
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 9}));
}

TEST(NotificationCenterTest, ObserversRemovedDuringPostAreSkipped) {
  NotificationCenter center;
  int a = 0, b = 0, calls = 0;
  std::string object;
  // a is registered first and removes b in mid-post, so b's callback must be skipped although it
  // was registered when the post began; otherwise calls would be 101.
  center.addObserver(&a, "statuschange", [&](const Notification& n) {
    ++calls;
    // The cast needs the exact type, which is why the poster wraps its literal in std::string; a
    // plain char pointer would throw.
    object = std::any_cast<std::string>(n.object);
    center.removeObserver(&b);
  });
  center.addObserver(&b, "statuschange", [&](const Notification&) { calls += 100; });
  center.addObserver(&b, "other", [&](const Notification&) { calls += 1000; });
  center.post("statuschange", std::string("ABCD-123456-EFGH"));
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(object, "ABCD-123456-EFGH");
  // Removing without a name drops b's registrations under other names too.
  EXPECT_EQ(center.observerCount("other"), 0u);
  center.removeObserver(&a, "statuschange");
  center.post("statuschange");
  EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace orvella
