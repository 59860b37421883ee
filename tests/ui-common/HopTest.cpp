// The one guard for deferred calls: a call runs on the main thread while its owner lives and is
// dropped once the owner is gone, whichever way it was deferred.
#include "ui-common/Hop.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/test/UiHarness.h"
#include "platform/ui/ViewController.h"

namespace {

struct Screen : orvella::ViewController {
  std::vector<std::string> calls;
  std::vector<std::thread::id> threads;
  // Both lists grow together, so threads[i] is the thread that made calls[i]. There is no lock,
  // because notes are expected on the main thread alone.
  void note(const std::string& what) {
    calls.push_back(what);
    threads.push_back(std::this_thread::get_id());
  }
};

// One way to defer a call. An entry that starts a worker joins it before returning, so a test may
// destroy the screen straight afterwards.
struct Deferral {
  const char* name;
  // Asks for one note("ran") within a second; returns the timer when it made one.
  std::function<orvella::TimerPtr(Screen&)> defer;
};

const Deferral kDeferrals[] = {
    {"post from a worker thread",
     [](Screen& screen) {
       std::thread worker([&screen] { Hop::post(screen, [](Screen& s) { s.note("ran"); }); });
       worker.join();
       return orvella::TimerPtr();
     }},
    {"after a delay",
     [](Screen& screen) {
       Hop::after(0.5, screen, [](Screen& s) { s.note("ran"); });
       return orvella::TimerPtr();
     }},
    {"timer",
     [](Screen& screen) {
       return Hop::timer(0.5, false, screen, [](Screen& s) { s.note("ran"); });
     }},
    {"poster made here, called from a worker thread",
     [](Screen& screen) {
       // The poster is made while the screen is known to live. The worker gets a copy of it and
       // never touches the screen itself.
       auto show = Hop::poster(screen, [](Screen& s, const std::string& what) { s.note(what); });
       std::thread worker([show] { show(std::string("ran")); });
       worker.join();
       return orvella::TimerPtr();
     }},
};

TEST(HopTest, EachDeferredCallRunsOnTheMainThreadWhileItsScreenLives) {
  orvella::UiHarness ui;
  for (const Deferral& d : kDeferrals) {
    SCOPED_TRACE(d.name);
    auto screen = std::make_shared<Screen>();
    const orvella::TimerPtr timer = d.defer(*screen);
    EXPECT_TRUE(screen->calls.empty()) << "not from within the call that deferred it";
    // One second covers the 0.5 s delays and spans two timer intervals, so a single "ran" also
    // shows that the timer did not repeat.
    ui.advance(1);
    EXPECT_EQ(screen->calls, std::vector<std::string>{"ran"});
    ASSERT_EQ(screen->threads.size(), 1u);
    EXPECT_EQ(screen->threads[0], std::this_thread::get_id());
  }
}

TEST(HopTest, EachDeferredCallIsDroppedOnceItsScreenIsGone) {
  orvella::UiHarness ui;
  for (const Deferral& d : kDeferrals) {
    SCOPED_TRACE(d.name);
    auto screen = std::make_shared<Screen>();
    std::weak_ptr<Screen> weak = screen;
    // The timer is held past the screen's end, so releasing its handle cannot be what stops the
    // call.
    const orvella::TimerPtr timer = d.defer(*screen);
    screen.reset();
    ASSERT_TRUE(weak.expired());
    ui.advance(1);  // ASan reports a call into the freed screen
  }
}

// A guarded action runs at once in the caller, which is why this test needs no harness and no
// pumping.
TEST(HopTest, AGuardedActionPassesItsArgumentsAndDoesNothingOnceTheScreenIsGone) {
  auto screen = std::make_shared<Screen>();
  auto tapped = Hop::guard(*screen, [](Screen& s, int tag) { s.note(std::to_string(tag)); });
  tapped(7);
  EXPECT_EQ(screen->calls, std::vector<std::string>{"7"});
  screen.reset();
  tapped(8);
}

TEST(HopTest, KeepHoldsTheScreenThroughItsReleaseAndIsEmptyForAnUnownedOne) {
  auto owned = std::make_shared<Screen>();
  std::weak_ptr<Screen> weak = owned;
  {
    std::shared_ptr<Screen> keep = Hop::keep(*owned);
    // From here keep is the only owner, so the screen dies at the closing brace and not before.
    owned.reset();  // as a pop releases the screen
    EXPECT_FALSE(weak.expired());
    keep->note("still here");
  }
  EXPECT_TRUE(weak.expired());
  // A screen on the stack has no shared owner to join, so keep() gives null and callers must be
  // ready for that.
  Screen unowned;
  EXPECT_EQ(Hop::keep(unowned), nullptr);
}

}  // namespace
