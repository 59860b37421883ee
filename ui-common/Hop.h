#pragma once

#include <cstdint>
#include <memory>
#include <utility>

#include "platform/foundation/MainLoop.h"
#include "platform/foundation/Timer.h"

// Every deferred call of a screen (or of an object a screen owns) goes through here: the call holds
// its owner weakly and runs only while the owner lives, so a worker's report, a timer or a tap that
// comes after the screen closed does nothing. Owner is the concrete class, so fn takes it typed.
namespace Hop {

// A callable that runs fn(owner, args...) while owner lives and does nothing after.
template <class Owner, class Fn>
auto guard(Owner& owner, Fn fn) {
  return [weak = owner.weak_from_this(), fn = std::move(fn)](auto&&... args) {
    if (auto alive = weak.lock())
      fn(static_cast<Owner&>(*alive), std::forward<decltype(args)>(args)...);
  };
}

// From any thread: runs fn(owner) on the main thread unless owner is gone by then.
template <class Owner, class Fn>
void post(Owner& owner, Fn fn) {
  orvella::MainLoop::main().post(guard(owner, std::move(fn)));
}

// Runs fn(owner) after delay seconds while owner lives; MainLoop's cancelAfter(&owner) drops it.
template <class Owner, class Fn>
uint64_t after(double delay, Owner& owner, Fn fn) {
  return orvella::MainLoop::main().after(delay, &owner, guard(owner, std::move(fn)));
}

// A timer calling fn(owner) each time it fires while owner lives.
template <class Owner, class Fn>
orvella::TimerPtr timer(double interval, bool repeats, Owner& owner, Fn fn) {
  return orvella::MainLoop::main().scheduleTimer(
      interval, repeats,
      guard(owner, [fn = std::move(fn)](Owner& alive, orvella::Timer&) { fn(alive); }));
}

// For a worker thread that outlives the call that starts it: made where owner surely lives, it
// can be called from any thread and runs fn(owner, args...) on the main thread while owner lives.
template <class Owner, class Fn>
auto poster(Owner& owner, Fn fn) {
  return [call = guard(owner, std::move(fn))](auto... args) {
    orvella::MainLoop::main().post([call, args...] { call(args...); });
  };
}

// Holds owner for the rest of a scope that may release it (a pop, a dismissal); empty when nothing
// owns it.
template <class Owner>
std::shared_ptr<Owner> keep(Owner& owner) {
  auto alive = owner.weak_from_this().lock();
  return alive ? std::shared_ptr<Owner>(alive, &owner) : nullptr;
}

}  // namespace Hop
