/*
 * Turns the touch sets fed to the handle methods into gesture states and runs the action. The base
 * class tracks the sequence and passes touches to the virtual began(), moved(), ended() and
 * cancelled() of each kind. Taps finish through recognize(), which may hold back until the
 * recognizers they require have failed; long presses step through setState(). Every result is
 * passed on to the dependents, whose requirementChanged() retries a held-back gesture. Timers are
 * queued on the main loop under the recognizer's own pointer, so cancelAfter(this) drops them.
 */
#include "platform/ui/GestureRecognizer.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/MainLoop.h"
#include "platform/ui/View.h"

namespace orvella {

namespace {
// A finger that wanders further than this is no longer tapping or pressing.
constexpr double kSlop = 10;
}  // namespace

// The queued timers capture this, so none may outlive the object.
GestureRecognizer::~GestureRecognizer() { MainLoop::main().cancelAfter(this); }

void GestureRecognizer::requireGestureRecognizerToFail(
    const std::shared_ptr<GestureRecognizer>& other) {
  if (!other || other.get() == this) return;
  m_requires.push_back(other);
  // Both sides hold weak pointers, so two linked recognizers don't keep each other alive.
  // weak_from_this() is empty unless a shared_ptr already owns this one, and then no news of a
  // failure would reach it.
  other->m_dependents.push_back(weak_from_this());
}

// Touches at (10, 20) and (30, 40) give (20, 30). The last set stays stored after the sequence
// ends, so an action run later by a timer can still ask. A null view gives window coordinates.
Point GestureRecognizer::locationInView(const View* view) const {
  if (m_touches.empty()) return {};
  Point sum;
  for (const Touch& t : m_touches) sum = sum + t.location;
  Point centroid{sum.x / m_touches.size(), sum.y / m_touches.size()};
  return view ? view->convertFromWindow(centroid) : centroid;
}

void GestureRecognizer::handleBegan(const TouchSet& touches) {
  if (!m_enabled) return;
  // A finished gesture is reset only when the next sequence starts, so its state can be read until
  // then. Between the taps of a double tap the state is still Possible, so the tap count survives.
  if (!m_sequenceActive && (m_state != State::Possible)) reset();
  m_sequenceActive = true;
  m_recognizedThisSequence = false;
  m_touches = touches;
  if (m_state == State::Possible && !m_waiting) began(touches);
}

void GestureRecognizer::handleMoved(const TouchSet& touches) {
  if (!m_enabled || !m_sequenceActive) return;
  m_touches = touches;
  if (m_state != State::Failed && m_state != State::Ended) moved(touches);
}

void GestureRecognizer::handleEnded(const TouchSet& touches) {
  if (!m_enabled || !m_sequenceActive) return;
  m_sequenceActive = false;
  m_touches = touches;
  if (m_state != State::Failed && m_state != State::Ended && !m_waiting) ended(touches);
}

void GestureRecognizer::handleCancelled(const TouchSet&) {
  if (!m_enabled || !m_sequenceActive) return;
  m_sequenceActive = false;
  cancelled();
}

void GestureRecognizer::moved(const TouchSet& touches) {
  if (movedTooFar(touches)) fail();
}

// The action hears of a cancellation only if it was told of a beginning; otherwise the gesture
// fails silently.
void GestureRecognizer::cancelled() {
  if (m_state == State::Began || m_state == State::Changed) {
    setState(State::Cancelled);
  } else {
    fail();
  }
}

// Only the first finger is measured. A move of (6, 8) is exactly 10 points and still passes; (8,
// 8) is about 11.3 and does not.
bool GestureRecognizer::movedTooFar(const TouchSet& touches) const {
  if (touches.empty()) return false;
  Point d = touches[0].location - m_start;
  return std::hypot(d.x, d.y) > kSlop;
}

// Say a single tap requires a double tap to fail. After one tap the double tap is Possible and
// undecided, so the single tap waits. If the double tap's timer runs out, its fail() leads back
// here and the single tap fires; if a second tap comes, the double tap is Ended and the single tap
// fails.
void GestureRecognizer::recognize() {
  for (auto& weak : m_requires) {
    auto other = weak.lock();
    if (!other) continue;
    if (other->m_state == State::Ended || other->m_state == State::Began) {
      fail();
      return;
    }
    if (other->m_state == State::Possible && other->undecided()) {
      m_waiting = true;
      return;
    }
  }
  m_waiting = false;
  fire();
}

void GestureRecognizer::fire() {
  // Set before the dependents are told, because their recognize() reads this state to decide that
  // they must fail.
  m_state = State::Ended;
  m_recognizedThisSequence = true;
  MainLoop::main().cancelAfter(this);
  if (m_action) m_action(*this);
  for (auto& weak : m_dependents)
    if (auto dependent = weak.lock()) dependent->requirementChanged();
}

void GestureRecognizer::fail() {
  m_state = State::Failed;
  m_waiting = false;
  MainLoop::main().cancelAfter(this);
  for (auto& weak : m_dependents)
    if (auto dependent = weak.lock()) dependent->requirementChanged();
}

void GestureRecognizer::requirementChanged() {
  if (m_waiting) recognize();
}

void GestureRecognizer::setState(State state) {
  m_state = state;
  if (state == State::Began) MainLoop::main().cancelAfter(this);
  if (state == State::Began || state == State::Ended) m_recognizedThisSequence = true;
  if (m_action) m_action(*this);
  // Dependents are told at Began, which already settles that they fail, so Ended needs no second
  // round.
  if (state == State::Began)
    for (auto& weak : m_dependents)
      if (auto dependent = weak.lock()) dependent->requirementChanged();
}

void GestureRecognizer::reset() {
  MainLoop::main().cancelAfter(this);
  m_state = State::Possible;
  m_waiting = false;
  resetState();
}

void TapGestureRecognizer::began(const TouchSet& touches) {
  MainLoop::main().cancelAfter(this);
  m_timerPending = false;
  m_maxTouches = std::max(m_maxTouches, touches.size());
  if (static_cast<int>(touches.size()) > numberOfTouchesRequired()) {
    fail();
    return;
  }
  // Later taps keep the first tap's start, so their moves are measured from there too.
  if (m_taps == 0) m_start = touches.empty() ? Point{} : touches[0].location;
}

void TapGestureRecognizer::ended(const TouchSet&) {
  if (static_cast<int>(m_maxTouches) != numberOfTouchesRequired()) {
    fail();
    return;
  }
  // Each tap counts its fingers afresh; m_maxTouches holds the most seen down at once during a
  // tap.
  m_maxTouches = 0;
  if (++m_taps >= m_tapsRequired) {
    recognize();
    return;
  }
  m_timerPending = true;
  MainLoop::main().after(kTapInterval, this, [this] {
    m_timerPending = false;
    fail();
  });
}

bool TapGestureRecognizer::undecided() const {
  return GestureRecognizer::undecided() || m_timerPending || m_taps > 0;
}

void TapGestureRecognizer::resetState() {
  m_taps = 0;
  m_maxTouches = 0;
  m_timerPending = false;
}

void LongPressGestureRecognizer::began(const TouchSet& touches) {
  if (static_cast<int>(touches.size()) != numberOfTouchesRequired()) {
    fail();
    return;
  }
  m_start = touches[0].location;
  // Failing or resetting cancels this timer, so a finger that lifts or strays early never reaches
  // Began.
  MainLoop::main().after(m_duration, this, [this] {
    if (state() == State::Possible) setState(State::Began);
  });
}

void LongPressGestureRecognizer::moved(const TouchSet& touches) {
  // The slop applies only while waiting for the press; once it has begun, the finger may travel
  // freely and each move is reported as Changed.
  if (state() == State::Possible) {
    GestureRecognizer::moved(touches);
  } else {
    setState(State::Changed);
  }
}

void LongPressGestureRecognizer::ended(const TouchSet&) {
  if (state() == State::Began || state() == State::Changed) {
    setState(State::Ended);
  } else {
    fail();
  }
}

void LongPressGestureRecognizer::resetState() {}

}  // namespace orvella
