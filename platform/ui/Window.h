#pragma once

#include <memory>

#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

namespace orvella {

// The one window. Its content is a controller whose view fills it; switching content sends the
// appearance calls to what leaves and what arrives. Touches come in here, in window coordinates:
// the view under the first finger receives them through the responder chain, and the gesture
// recognizers of that view and of the views holding it watch them too.
class Window : public View {
 public:
  explicit Window(const Rect& frame);

  ViewController* content() const { return m_content.get(); }
  std::shared_ptr<ViewController> contentPtr() const { return m_content; }
  // Replaces every subview by controller's view, with the appearance calls when visible.
  void setContent(std::shared_ptr<ViewController> controller, bool animated = false);
  void makeKeyAndVisible();
  bool isVisible() const { return m_visible; }
  Window* window() const override { return const_cast<Window*>(this); }

  // Quarter-turns (1 or 3, clockwise) of the front screen's view when the app turns it to
  // landscape inside this portrait window, else 0. The desktop shows the window turned back by as
  // much, so that the screen stands upright.
  int screenTurns() const;
  // The size of the window shown turned back by turns.
  Size screenSize(int turns) const;
  // A point of the window shown turned back by turns, in window coordinates.
  Point pointFromScreen(Point p, int turns) const;

  enum class Phase { Began, Moved, Ended, Cancelled };
  // One touch event with one point per finger; returns the view the sequence began in.
  View* sendTouches(Phase phase, const std::vector<Point>& points);

 private:
  void collectRecognizers(View* hit);
  void handOverDrag(const TouchSet& touches);

  std::shared_ptr<ViewController> m_content;
  bool m_visible = false;
  std::shared_ptr<View> m_touchView;
  std::vector<std::shared_ptr<class GestureRecognizer>> m_recognizers;
  TouchSet m_touches;
  TouchSet m_began;  // the sequence's first touches
};

}  // namespace orvella
