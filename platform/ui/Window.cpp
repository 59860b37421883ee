/*
 * Hosts the content controller's view and routes finger input through the view tree. A Began
 * hit-tests the first point and fixes the target view and its gesture recognizers for the whole
 * sequence; later phases reuse them until Ended or Cancelled clears them. Recognizers hear each
 * phase before the target does. Appearance calls are held back until makeKeyAndVisible, after
 * which setContent issues them around the swap of views.
 */
#include "platform/ui/Window.h"

#include <cmath>

#include "platform/ui/Button.h"
#include "platform/ui/Control.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"

namespace orvella {

namespace {
// Finger travel beyond which a press on a button in a scroll view becomes a drag of the scroll
// view.
constexpr double kDragSlop = 10;
}  // namespace

Window::Window(const Rect& frame) : View(frame) { setBackgroundColor(Color::black()); }

void Window::setContent(std::shared_ptr<ViewController> controller, bool animated) {
  // This reference keeps the old controller, and the presented chain that leaving points into,
  // alive until its endAppearance below.
  std::shared_ptr<ViewController> old = m_content;
  ViewController* leaving = old ? old->topPresented() : nullptr;
  bool shown = m_visible;
  if (shown && leaving) leaving->beginAppearance(false, animated);
  if (shown && controller) controller->beginAppearance(true, animated);
  // Presented controllers' views are subviews of the window too, so this removes them along with
  // the old content.
  removeAllSubviews();
  m_content = controller;
  if (controller) {
    controller->view()->setFrame(bounds());
    addSubview(controller->viewPtr());
  }
  if (shown && leaving) leaving->endAppearance(false, animated);
  if (shown && controller) controller->endAppearance(true, animated);
}

void Window::makeKeyAndVisible() {
  if (m_visible) return;
  m_visible = true;
  if (m_content) {
    // The end of the presented chain is the one told, as anything presented before the window was
    // shown covers the content.
    ViewController* top = m_content->topPresented();
    top->beginAppearance(true, false);
    top->endAppearance(true, false);
  }
}

int Window::screenTurns() const {
  ViewController* front = m_content ? m_content->topPresented() : nullptr;
  if (!front || !front->isViewLoaded()) return 0;
  const double quarters = front->view()->transform().rotationDegrees / 90;
  if (quarters != std::round(quarters)) return 0;
  // The double remainder keeps negative turns in 0 to 3: -90 degrees gives -1, then 3. Half turns
  // (2) report 0, as do angles that are not whole quarters, such as 45.
  const int turns = ((static_cast<int>(quarters) % 4) + 4) % 4;
  return turns % 2 == 1 ? turns : 0;
}

Size Window::screenSize(int turns) const {
  const Size size = bounds().size;
  return turns % 2 == 1 ? Size{size.height, size.width} : size;
}

Point Window::pointFromScreen(Point p, int turns) const {
  // For a 320 by 480 window at origin 0 and one turn, the screen is 480 by 320. Its corner (480,
  // 0) lies (240, -160) from the centre, turns to (160, 240), and lands on (320, 480).
  const Size screen = screenSize(turns);
  const Point d{p.x - screen.width / 2, p.y - screen.height / 2};
  // Turned forward again by the quarters the screen was turned back.
  Point turned = d;
  for (int i = 0; i < ((turns % 4) + 4) % 4; ++i) turned = {-turned.y, turned.x};
  return bounds().center() + turned;
}

void Window::collectRecognizers(View* hit) {
  m_recognizers.clear();
  // A control takes its own touches before the gestures of the views that hold it.
  bool control = dynamic_cast<Control*>(hit) != nullptr;
  // Walking up from the hit view puts the deepest view's recognizers first, which decides who can
  // cancel whom when the touches end.
  for (View* v = hit; v; v = v->superview()) {
    if (control && v != hit) break;
    for (auto& r : v->gestureRecognizers())
      if (r->isEnabled()) m_recognizers.push_back(r);
  }
}

// A drag that starts on a button or a text field inside a scroll view scrolls it: the control
// loses the touches (cancelled) and the scroll view takes the sequence from where it began.
void Window::handOverDrag(const TouchSet& touches) {
  View* start = m_touchView.get();
  if (!dynamic_cast<Button*>(start) && !dynamic_cast<TextField*>(start)) return;
  if (touches.empty() || m_began.empty()) return;
  const Point moved = touches[0].location - m_began[0].location;
  // Only the first finger is measured, from where it began: a move of (6, 8) is exactly 10 and
  // hands over, (6, 7) is about 9.2 and does not.
  if (std::hypot(moved.x, moved.y) < kDragSlop) return;
  for (View* v = m_touchView->superview(); v; v = v->superview()) {
    auto* scroll = dynamic_cast<ScrollView*>(v);
    // Scroll views that cannot scroll are passed over for one further out; if none can, the
    // control keeps its touches.
    if (!scroll || !scroll->canScroll()) continue;
    m_touchView->touchesCancelled(touches);
    m_touchView = scroll->shared_from_this();
    TouchSet began = m_began;
    for (Touch& t : began) t.view = scroll;
    scroll->touchesBegan(began);
    return;
  }
}

View* Window::sendTouches(Phase phase, const std::vector<Point>& points) {
  TouchSet touches;
  for (size_t i = 0; i < points.size(); ++i) {
    Point previous = i < m_touches.size() ? m_touches[i].location : points[i];
    touches.push_back(Touch{static_cast<int>(i), points[i], previous, 1, nullptr});
  }
  if (phase == Phase::Began) {
    View* hit = points.empty() ? nullptr : hitTest(convertFromWindow(points[0]));
    m_touchView = hit ? hit->shared_from_this() : nullptr;
    collectRecognizers(hit);
  }
  // This must precede reading m_touchView, so that the move which triggers the handover already
  // goes to the scroll view.
  if (phase == Phase::Moved) handOverDrag(touches);
  std::shared_ptr<View> target = m_touchView;
  for (Touch& t : touches) t.view = target.get();
  m_touches = touches;
  if (phase == Phase::Began) m_began = touches;
  // Handlers run on copies of the list and the target, so changes they cause to the window's
  // members do not disturb this delivery.
  auto recognizers = m_recognizers;
  switch (phase) {
    case Phase::Began:
      for (auto& r : recognizers) r->handleBegan(touches);
      if (target) target->touchesBegan(touches);
      break;
    case Phase::Moved:
      for (auto& r : recognizers) r->handleMoved(touches);
      if (target) target->touchesMoved(touches);
      break;
    case Phase::Ended:
    case Phase::Cancelled: {
      bool cancel = phase == Phase::Cancelled;
      for (auto& r : recognizers) {
        if (cancel)
          r->handleCancelled(touches);
        else
          r->handleEnded(touches);
        // Once a recognizer claims the touches, the ones after it and the target view are
        // cancelled instead of ended.
        cancel = cancel || (r->recognizedThisSequence() && r->cancelsTouchesInView());
      }
      if (target) {
        if (cancel)
          target->touchesCancelled(touches);
        else
          target->touchesEnded(touches);
      }
      m_touchView.reset();
      m_recognizers.clear();
      m_touches.clear();
      m_began.clear();
      break;
    }
  }
  return target.get();
}

}  // namespace orvella
