#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/Touch.h"

namespace orvella {

class View;

// Watches the touches of its view (and of the views below it) and calls its action when it
// recognises its gesture. A recognizer that requires another to fail waits until that one has
// failed, and fails itself when that one recognises.
class GestureRecognizer : public std::enable_shared_from_this<GestureRecognizer> {
 public:
  enum class State { Possible, Began, Changed, Ended, Cancelled, Failed };
  using Action = std::function<void(GestureRecognizer&)>;

  explicit GestureRecognizer(Action action) : m_action(std::move(action)) {}
  virtual ~GestureRecognizer();

  View* view() const { return m_view; }
  State state() const { return m_state; }
  bool isEnabled() const { return m_enabled; }
  void setEnabled(bool enabled) { m_enabled = enabled; }
  bool cancelsTouchesInView() const { return m_cancelsTouches; }
  void setCancelsTouchesInView(bool cancels) { m_cancelsTouches = cancels; }
  int numberOfTouchesRequired() const { return m_touchesRequired; }
  void setNumberOfTouchesRequired(int n) { m_touchesRequired = n; }
  void requireGestureRecognizerToFail(const std::shared_ptr<GestureRecognizer>& other);

  // Where the gesture is (the centroid of its touches) in view's coordinates.
  Point locationInView(const View* view) const;
  size_t numberOfTouches() const { return m_touches.size(); }

  // Fed by the window.
  void handleBegan(const TouchSet& touches);
  void handleMoved(const TouchSet& touches);
  void handleEnded(const TouchSet& touches);
  void handleCancelled(const TouchSet& touches);
  // Recognised during the touch sequence now ending (the view's own touches are then cancelled).
  bool recognizedThisSequence() const { return m_recognizedThisSequence; }

 protected:
  virtual void began(const TouchSet& touches) = 0;
  virtual void moved(const TouchSet& touches);
  virtual void ended(const TouchSet& touches) = 0;
  virtual void cancelled();
  // Still able to recognise in the gesture under way (those waiting on it must hold on).
  virtual bool undecided() const { return m_sequenceActive; }
  virtual void resetState() {}

  // Discrete gestures: recognised (after the failures they wait on).
  void recognize();
  void fail();
  // Continuous gestures.
  void setState(State state);
  bool movedTooFar(const TouchSet& touches) const;
  Point m_start;

 private:
  friend class View;
  void reset();
  void requirementChanged();
  void fire();

  View* m_view = nullptr;
  Action m_action;
  State m_state = State::Possible;
  bool m_enabled = true;
  bool m_cancelsTouches = true;
  bool m_sequenceActive = false;
  bool m_waiting = false;
  bool m_recognizedThisSequence = false;
  int m_touchesRequired = 1;
  TouchSet m_touches;
  std::vector<std::weak_ptr<GestureRecognizer>> m_requires;
  std::vector<std::weak_ptr<GestureRecognizer>> m_dependents;
};

// One or more taps of a number of fingers; later taps must come within 0.35 s of the last.
class TapGestureRecognizer : public GestureRecognizer {
 public:
  using GestureRecognizer::GestureRecognizer;
  static constexpr double kTapInterval = 0.35;
  int numberOfTapsRequired() const { return m_tapsRequired; }
  void setNumberOfTapsRequired(int n) { m_tapsRequired = n; }

 protected:
  void began(const TouchSet& touches) override;
  void ended(const TouchSet& touches) override;
  bool undecided() const override;
  void resetState() override;

 private:
  int m_tapsRequired = 1;
  int m_taps = 0;
  bool m_timerPending = false;
  size_t m_maxTouches = 0;
};

// A press held still for minimumPressDuration: Began then (when the screens act), Ended on release.
class LongPressGestureRecognizer : public GestureRecognizer {
 public:
  using GestureRecognizer::GestureRecognizer;
  double minimumPressDuration() const { return m_duration; }
  void setMinimumPressDuration(double seconds) { m_duration = seconds; }

 protected:
  void began(const TouchSet& touches) override;
  void moved(const TouchSet& touches) override;
  void ended(const TouchSet& touches) override;
  void resetState() override;

 private:
  double m_duration = 0.5;
};

}  // namespace orvella
