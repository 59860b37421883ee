/*
 * Keeps the tree of views: containment, resizing and layout from parent to child, points carried
 * between a view and the window, and the search for the view under a point. A parent owns its
 * subviews through shared pointers, while m_superview is a plain pointer back, so insertion,
 * removal and destruction must keep the two in step. Hit testing and window conversion rest on
 * convertToSuperview and convertFromSuperview, which undo each other. Layout text reaches the
 * setters through setAttribute and the virtual layoutAttributes, whose table subclasses extend.
 */
#include "platform/ui/View.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "platform/foundation/MainLoop.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/LayoutAttributes.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace orvella {

namespace {

// Cosine and sine of a turn, exact for quarter-turns so that turned points stay whole.
std::pair<double, double> turn(double degrees) {
  const double quarters = degrees / 90;
  if (quarters == std::round(quarters)) {
    // The % of a negative number is negative or zero in C++, hence the added 4: -90 degrees is
    // quarter -1, which becomes 3 and gives {0, -1}.
    switch (((static_cast<long>(quarters) % 4) + 4) % 4) {
      case 0:
        return {1, 0};
      case 1:
        return {0, 1};
      case 2:
        return {-1, 0};
      default:
        return {0, -1};
    }
  }
  const double a = degrees * M_PI / 180;
  return {std::cos(a), std::sin(a)};
}

}  // namespace

View::View() = default;
View::View(const Rect& frame) : m_frame(frame) {}

// Subviews and recognizers may live on through other shared pointers, so their plain pointers to
// this view are cleared.
View::~View() {
  for (auto& child : m_subviews) child->m_superview = nullptr;
  for (auto& recognizer : m_recognizers) recognizer->m_view = nullptr;
}

// A mere move leaves the subviews and the layout flag alone. On a new size m_frame must be stored
// first, because autoresizeSubviews takes the difference between it and the old size.
void View::setFrame(const Rect& frame) {
  Size old = m_frame.size;
  m_frame = frame;
  if (!(old == frame.size)) {
    m_needsLayout = true;
    autoresizeSubviews(old);
  }
}

void View::autoresizeSubviews(Size old) {
  double dw = m_frame.width() - old.width, dh = m_frame.height() - old.height;
  for (auto& child : m_subviews) {
    unsigned mask = child->m_autoresizing;
    if (mask == kResizeNone) continue;
    Rect f = child->m_frame;
    // Splits the change evenly among the flexible parts of one axis. With left margin and width
    // flexible, a parent 20 wider moves the child by 10 and widens it by 10. The far margin counts
    // as a part but needs no output: its share is simply the space left over.
    auto share = [](double delta, bool a, bool b, bool c, double& pa, double& pb) {
      int parts = a + b + c;
      if (parts == 0) return;
      double each = delta / parts;
      if (a) pa += each;
      if (b) pb += each;
    };
    double dx = 0, dwidth = 0, dy = 0, dheight = 0;
    share(dw, mask & kFlexibleLeftMargin, mask & kFlexibleWidth, mask & kFlexibleRightMargin, dx,
          dwidth);
    share(dh, mask & kFlexibleTopMargin, mask & kFlexibleHeight, mask & kFlexibleBottomMargin, dy,
          dheight);
    // Going through setFrame carries the change on to the child's own subviews.
    child->setFrame({f.x() + dx, f.y() + dy, f.width() + dwidth, f.height() + dheight});
  }
}

void View::setBoundsOrigin(Point origin) { m_boundsOrigin = origin; }

void View::setCenter(Point c) {
  setFrame(
      {c.x - m_frame.width() / 2, c.y - m_frame.height() / 2, m_frame.width(), m_frame.height()});
}

void View::addSubview(std::shared_ptr<View> view) {
  insertSubview(std::move(view), m_subviews.size());
}

void View::insertSubview(std::shared_ptr<View> view, size_t index) {
  if (!view || view.get() == this) return;
  // A view that is already a child is only moved within the list. It skips removeFromSuperview, so
  // a first responder inside it keeps the focus.
  if (view->m_superview == this) {
    std::erase(m_subviews, view);
  } else {
    view->removeFromSuperview();
  }
  // Clamped after the removal above, which may have shortened the list: adding one of three
  // children again asks for index 3 when only two are left, and it goes in at 2.
  index = std::min(index, m_subviews.size());
  m_subviews.insert(m_subviews.begin() + static_cast<long>(index), view);
  view->m_superview = this;
  view->didMoveToSuperview();
}

void View::removeFromSuperview() {
  View* parent = m_superview;
  if (!parent) return;
  auto self = shared_from_this();  // the superview may hold the last reference
  // Focus inside the branch is given up while the branch is still attached. The answer is not
  // consulted: the view goes even when the responder refuses.
  if (Responder* first = Responder::current()) {
    if (auto* firstView = dynamic_cast<View*>(first); firstView && firstView->isDescendantOf(this))
      first->resignFirstResponder();
  }
  std::erase(parent->m_subviews, self);
  m_superview = nullptr;
  didMoveToSuperview();
}

void View::removeAllSubviews() {
  // A copy, because each removal erases from m_subviews.
  auto children = m_subviews;
  for (auto& child : children) child->removeFromSuperview();
}

void View::bringSubviewToFront(View* view) {
  auto it =
      std::find_if(m_subviews.begin(), m_subviews.end(), [&](auto& v) { return v.get() == view; });
  // The rotation keeps the order of the others: bringing A of A, B, C to the front gives B, C, A.
  // The front is the end of the list, where hitTest starts. A view that is not a child changes
  // nothing.
  if (it != m_subviews.end()) std::rotate(it, it + 1, m_subviews.end());
}

void View::sendSubviewToBack(View* view) {
  auto it =
      std::find_if(m_subviews.begin(), m_subviews.end(), [&](auto& v) { return v.get() == view; });
  if (it != m_subviews.end()) std::rotate(m_subviews.begin(), it, it + 1);
}

// Searches depth first, starting with this view, so among equal tags the first met in that order
// wins.
View* View::viewWithTag(int tag) {
  if (m_tag == tag) return this;
  for (auto& child : m_subviews)
    if (View* found = child->viewWithTag(tag)) return found;
  return nullptr;
}

// A view counts as its own descendant. removeFromSuperview and endEditing rely on this when the
// first responder is the very view they are called on.
bool View::isDescendantOf(const View* view) const {
  for (const View* v = this; v; v = v->m_superview)
    if (v == view) return true;
  return false;
}

// The result is null while the topmost view is not a Window, as in a branch not yet added to one.
Window* View::window() const {
  const View* top = this;
  while (top->m_superview) top = top->m_superview;
  return dynamic_cast<Window*>(const_cast<View*>(top));
}

void View::layoutIfNeeded() {
  if (m_needsLayout || layoutsEveryPass()) {
    // Cleared before the call, so that a resize made during layoutSubviews can set it again for
    // the next pass.
    m_needsLayout = false;
    layoutSubviews();
  }
  // Subviews follow their parent, whose layout may have resized them. The copy lets a child's
  // layout change the list, and keeps a removed child alive until the loop ends.
  auto children = m_subviews;
  for (auto& child : children) child->layoutIfNeeded();
}

// The frame holds the scaled size, so the view's own space is the frame divided by the scale: 200
// wide at scale 2 gives bounds 100 wide. A scale of zero or less counts as 1, which avoids
// dividing by it.
Rect View::bounds() const {
  const double scale = m_transform.scale > 0 ? m_transform.scale : 1;
  return {m_boundsOrigin, {m_frame.width() / scale, m_frame.height() / scale}};
}

// Measures p from the centre of the bounds, scales and turns it, then adds the frame's centre and
// the translation. In an unscaled 100 by 40 frame at 0,0 turned by 90 degrees, the point 100,20
// lies 50 right of the centre and ends 50 below it, at 50,70.
Point View::convertToSuperview(Point p) const {
  const Rect b = bounds();
  const double scale = b.width() > 0 ? m_frame.width() / b.width() : 1;
  const double dx = (p.x - b.x() - b.width() / 2) * scale,
               dy = (p.y - b.y() - b.height() / 2) * scale;
  const auto [c, s] = turn(m_transform.rotationDegrees);
  const Point centre = m_frame.center() + m_transform.translation;
  return {centre.x + dx * c - dy * s, centre.y + dx * s + dy * c};
}

// Takes the steps of convertToSuperview back in reverse order, with the sine's sign swapped to
// turn the other way. In the same example 50,70 gives rx 50 and ry 0, and so 100,20 again.
Point View::convertFromSuperview(Point p) const {
  const Rect b = bounds();
  const double scale = b.width() > 0 ? m_frame.width() / b.width() : 1;
  const Point d = p - m_frame.center() - m_transform.translation;
  const auto [c, s] = turn(m_transform.rotationDegrees);
  const double rx = d.x * c + d.y * s, ry = -d.x * s + d.y * c;
  return {b.x() + b.width() / 2 + rx / scale, b.y() + b.height() / 2 + ry / scale};
}

// The root's own frame and transform are the window's space: only its scroll offset counts.
Point View::convertToWindow(Point p) const {
  const View* v = this;
  for (; v->m_superview; v = v->m_superview) p = v->convertToSuperview(p);
  return p - v->m_boundsOrigin;
}

// Climbs to the root first and converts on the way back down, so each view receives p already in
// its superview's coordinates.
Point View::convertFromWindow(Point p) const {
  if (!m_superview) return p + m_boundsOrigin;
  return convertFromSuperview(m_superview->convertFromWindow(p));
}

// A null target leaves the point in window coordinates. Both views need the same root for the
// result to relate them.
Point View::convertPoint(Point p, const View* to) const {
  Point w = convertToWindow(p);
  return to ? to->convertFromWindow(w) : w;
}

// After a turn any corner may be the outermost, so all four are converted and the upright box
// around them is returned: 100 by 40 turned by 90 degrees gives 40 by 100.
Rect View::convertRect(const Rect& r, const View* to) const {
  const Point corners[] = {convertPoint(r.origin, to), convertPoint({r.maxX(), r.y()}, to),
                           convertPoint({r.x(), r.maxY()}, to),
                           convertPoint({r.maxX(), r.maxY()}, to)};
  double left = corners[0].x, right = left, top = corners[0].y, bottom = top;
  for (const Point& c : corners) {
    left = std::min(left, c.x), right = std::max(right, c.x);
    top = std::min(top, c.y), bottom = std::max(bottom, c.y);
  }
  return {left, top, right - left, bottom - top};
}

// Takes p in this view's own coordinates. A view failing one of the first tests shuts out its
// whole subtree, so a child reaching outside its parent is not found there. Subviews are tried
// from the last, which lies in front, and the view itself answers when none of them does.
View* View::hitTest(Point p) {
  if (m_hidden || !m_interaction || m_alpha < 0.01 || !pointInside(p)) return nullptr;
  for (auto it = m_subviews.rbegin(); it != m_subviews.rend(); ++it) {
    View* child = it->get();
    if (View* hit = child->hitTest(child->convertFromSuperview(p))) return hit;
  }
  return this;
}

void View::addGestureRecognizer(std::shared_ptr<GestureRecognizer> recognizer) {
  if (!recognizer) return;
  recognizer->m_view = this;
  m_recognizers.push_back(std::move(recognizer));
}

void View::removeGestureRecognizer(GestureRecognizer* recognizer) {
  std::erase_if(m_recognizers, [&](auto& r) {
    if (r.get() != recognizer) return false;
    // Cleared before the list lets go, as another owner may keep the recognizer.
    r->m_view = nullptr;
    return true;
  });
}

// Also true when the focus lies outside this view or nowhere; only a refusal by the first
// responder gives false.
bool View::endEditing() {
  Responder* first = Responder::current();
  auto* view = dynamic_cast<View*>(first);
  if (view && view->isDescendantOf(this)) return first->resignFirstResponder();
  return true;
}

Responder* View::nextResponder() const {
  if (m_controller) return m_controller;
  return m_superview;
}

// Wants exactly count numbers with commas between: for two, "3,4" passes, while "3" and "3,4,5"
// fail. strtod skips leading spaces, so "3, 4" passes too, but a space before the comma does not.
// On failure out may be partly filled.
bool parseNumbers(const std::string& text, double* out, size_t count) {
  const char* p = text.c_str();
  for (size_t i = 0; i < count; ++i) {
    char* end = nullptr;
    out[i] = std::strtod(p, &end);
    // Written as a negated range so that NaN, which fails both comparisons, is refused along with
    // infinities and values of a million or more either way.
    if (end == p || !(out[i] > -1e6 && out[i] < 1e6)) return false;
    p = end;
    if (i + 1 < count) {
      if (*p != ',') return false;
      ++p;
    }
  }
  return *p == '\0';
}

bool parseBool(const std::string& text, bool& out) {
  if (text == "1" || text == "yes" || text == "true") return out = true, true;
  if (text == "0" || text == "no" || text == "false") return out = false, true;
  return false;
}

// False means only that the key is unknown. A known key returns true even when its value was
// refused, so the caller must look at error as well.
bool View::setAttribute(const std::string& key, const std::string& value, std::string& error) {
  const AttributeTable& table = layoutAttributes();
  auto setter = table.find(key);
  if (setter == table.end()) return false;
  error = setter->second(*this, value);
  return true;
}

namespace {

// "resize=W,H,L,R,T,B": the edges and sizes that follow the superview.
std::string setAutoresizing(View& view, const std::string& value) {
  static const std::map<char, unsigned> flags = {
      {'W', kFlexibleWidth},       {'H', kFlexibleHeight},    {'L', kFlexibleLeftMargin},
      {'R', kFlexibleRightMargin}, {'T', kFlexibleTopMargin}, {'B', kFlexibleBottomMargin},
  };
  unsigned mask = kResizeNone;
  std::string fault;
  // Known letters still count when another is wrong: "W,X" sets the flexible width and returns the
  // message. Commas are merely skipped, and an empty value clears the mask.
  for (char c : value) {
    auto flag = flags.find(c);
    if (flag != flags.end())
      mask |= flag->second;
    else if (c != ',')
      fault = "resize takes W,H,L,R,T,B";
  }
  view.setAutoresizingMask(mask);
  return fault;
}

}  // namespace

const AttributeTable& View::layoutAttributes() const {
  static const AttributeTable table = {
      {"frame", numbersAttribute<View, 4>("frame needs x,y,w,h",
                                          [](View& v, const std::array<double, 4>& n) {
                                            // Goes through setFrame and not straight to m_frame,
                                            // so that subviews already present follow the new
                                            // size.
                                            v.setFrame({n[0], n[1], n[2], n[3]});
                                          })},
      {"bg", colourAttribute<View>([](View& v, const Color& c) { v.m_background = c; })},
      {"hidden",
       flagAttribute<View>("hidden needs 0 or 1", [](View& v, bool on) { v.m_hidden = on; })},
      {"interaction", flagAttribute<View>("interaction needs 0 or 1",
                                          [](View& v, bool on) { v.m_interaction = on; })},
      {"clip", flagAttribute<View>("clip needs 0 or 1", [](View& v, bool on) { v.m_clips = on; })},
      {"opaque",
       flagAttribute<View>("opaque needs 0 or 1", [](View& v, bool on) { v.m_opaque = on; })},
      {"alpha",
       numberAttribute<View>("alpha needs a number", [](View& v, double n) { v.m_alpha = n; })},
      {"tag", numberAttribute<View>("tag needs a number",
                                    [](View& v, double n) { v.m_tag = static_cast<int>(n); })},
      {"radius", numberAttribute<View>("radius needs a number",
                                       [](View& v, double n) { v.m_cornerRadius = n; })},
      {"rotate",
       numberAttribute<View>("rotate needs a number",
                             [](View& v, double n) { v.m_transform.rotationDegrees = n; })},
      {"resize", setAutoresizing},
      {"mode",
       choiceAttribute<View, ContentMode>({{"fill", ContentMode::ScaleToFill},
                                           {"fit", ContentMode::AspectFit},
                                           {"aspectfill", ContentMode::AspectFill},
                                           {"center", ContentMode::Center}},
                                          "mode takes fill, fit, aspectfill or center",
                                          [](View& v, ContentMode m) { v.m_contentMode = m; })},
  };
  return table;
}

AttributeTable extendAttributes(const AttributeTable& base, AttributeTable own) {
  // Inserting leaves keys that are already there alone, so a subclass's entry wins over the base's
  // entry of the same name.
  own.insert(base.begin(), base.end());
  return own;
}

// The changes take full effect at once; duration only sets when the main loop is to call
// completion, with true.
void View::animate(double duration, const std::function<void()>& changes,
                   std::function<void(bool)> completion) {
  if (changes) changes();
  if (completion)
    MainLoop::main().after(duration, nullptr,
                           [completion = std::move(completion)] { completion(true); });
}

}  // namespace orvella
