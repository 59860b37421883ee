/*
 * Scrolls by moving the origin of the view's bounds, and tells the delegate of each change. One
 * finger drags through beginDrag, moveBy and endDrag; the offset may pass the content's edge on
 * the way and is brought back at the end. Two fingers pinch when the delegate supplies a view to
 * zoom, which is resized and sets the content size.
 */
#include "platform/ui/ScrollView.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/ui/LayoutAttributes.h"

namespace orvella {

namespace {
// Finger travel below this is a tap, not a drag.
constexpr double kDragThreshold = 10;
}  // namespace

Point ScrollView::clampedOffset(Point offset) const {
  // Content 1000 high in a frame 460 high allows y from 0 to 540 without insets. For content
  // smaller than the frame the upper limit is raised to the lower one, which pins the content to
  // its start and keeps the range valid for std::clamp.
  double maxX = std::max(-m_inset.left, m_contentSize.width + m_inset.right - frame().width());
  double maxY = std::max(-m_inset.top, m_contentSize.height + m_inset.bottom - frame().height());
  return {std::clamp(offset.x, -m_inset.left, maxX), std::clamp(offset.y, -m_inset.top, maxY)};
}

// The offset is not clamped here, so that a drag can overshoot; callers that need the limits clamp
// first.
void ScrollView::setContentOffset(Point offset, bool) {
  if (offset == contentOffset()) return;
  setBoundsOrigin(offset);
  contentOffsetChanged();
  if (m_delegate) m_delegate->scrollViewDidScroll(*this);
}

void ScrollView::scrollRectToVisible(const Rect& rect, bool animated) {
  Point offset = contentOffset();
  // The near edge is checked after the far one, so a rect larger than the frame shows its start: y
  // 100 and height 600 in a frame of 460 gives 240 first, then 100.
  if (rect.maxX() > offset.x + frame().width()) offset.x = rect.maxX() - frame().width();
  if (rect.x() < offset.x) offset.x = rect.x();
  if (rect.maxY() > offset.y + frame().height()) offset.y = rect.maxY() - frame().height();
  if (rect.y() < offset.y) offset.y = rect.y();
  setContentOffset(clampedOffset(offset), animated);
}

void ScrollView::setZoomRange(double minimum, double maximum) {
  m_minZoom = minimum;
  // A maximum below the minimum is raised to it, as setZoomScale clamps between the two.
  m_maxZoom = std::max(minimum, maximum);
}

void ScrollView::setZoomScale(double scale, bool) {
  View* target = m_delegate ? m_delegate->viewForZooming(*this) : nullptr;
  if (!target) return;
  // The size at scale 1 is measured again whenever the zoom is 1, so a resized view is noticed. At
  // other scales the stored size is reused, and rounding does not build up.
  if (m_zoom == 1 || m_unzoomedSize.width == 0)
    m_unzoomedSize = {target->frame().width() / m_zoom, target->frame().height() / m_zoom};
  m_zoom = std::clamp(scale, m_minZoom, m_maxZoom);
  Size size{m_unzoomedSize.width * m_zoom, m_unzoomedSize.height * m_zoom};
  target->setFrame({0, 0, size.width, size.height});
  Transform turned = target->transform();
  turned.scale = m_zoom;
  target->setTransform(turned);
  // Must be set before the offset is clamped, since the limits depend on it.
  m_contentSize = size;
  setContentOffset(clampedOffset(contentOffset()));
  m_delegate->scrollViewDidZoom(*this);
}

void ScrollView::zoomToRect(const Rect& rect, bool animated) {
  if (rect.isEmpty()) return;
  // The smaller ratio fits the whole rect: 160 by 100 in a frame of 320 by 460 gives 2, not 4.6.
  // The offset below uses m_zoom, as the scale may have been clamped.
  double scale = std::min(frame().width() / rect.width(), frame().height() / rect.height());
  setZoomScale(scale, animated);
  setContentOffset(clampedOffset({rect.x() * m_zoom, rect.y() * m_zoom}), animated);
}

void ScrollView::beginDrag() {
  m_dragging = true;
  if (m_delegate) m_delegate->scrollViewWillBeginDragging(*this);
}

void ScrollView::moveBy(Point delta) {
  Point offset = contentOffset() - delta;
  Point clamped = clampedOffset(offset);
  // Bouncing lets the content follow past its edge while the finger is down.
  if (!m_bounceH || m_contentSize.width <= frame().width()) offset.x = clamped.x;
  if (!m_bounceV || m_contentSize.height <= frame().height()) offset.y = clamped.y;
  // The lock is decided anew for each move, and equal distances count as vertical.
  if (m_directionalLock) {
    if (std::abs(delta.x) > std::abs(delta.y))
      offset.y = contentOffset().y;
    else
      offset.x = contentOffset().x;
  }
  setContentOffset(offset);
}

void ScrollView::endDrag() {
  m_dragging = false;
  Point settle = clampedOffset(contentOffset());
  if (m_paging && frame().width() > 0 && frame().height() > 0) {
    // In a frame 320 wide, offset 200 rounds to page 1 at 320. Content 800 wide ends at offset
    // 480, which rounds to 640, so the result is clamped again.
    settle.x = std::round(settle.x / frame().width()) * frame().width();
    settle.y = std::round(settle.y / frame().height()) * frame().height();
    settle = clampedOffset(settle);
  }
  // Worked out before the offset is set, after which the two would be equal. The settling is
  // immediate, so both delegate calls come from this one method.
  bool decelerate = !(settle == contentOffset());
  if (m_delegate) m_delegate->scrollViewDidEndDragging(*this, decelerate);
  setContentOffset(settle);
  if (decelerate && m_delegate) m_delegate->scrollViewDidEndDecelerating(*this);
}

void ScrollView::drag(Point delta) {
  beginDrag();
  moveBy(delta);
  endDrag();
}

// Taking the offset off again gives a position within the frame, so scrolling under a still finger
// does not count as movement.
Point ScrollView::fingerAt(const Touch& touch) const {
  return convertFromWindow(touch.location) - contentOffset();
}

namespace {
double span(const TouchSet& touches) {
  const Point d = touches[1].location - touches[0].location;
  return std::hypot(d.x, d.y);
}
}  // namespace

bool ScrollView::canZoom() {
  return m_maxZoom > m_minZoom && m_delegate && m_delegate->viewForZooming(*this);
}

Point ScrollView::pinchCentre(const TouchSet& touches) const {
  const Point a = fingerAt(touches[0]), b = fingerAt(touches[1]);
  return {(a.x + b.x) / 2, (a.y + b.y) / 2};
}

void ScrollView::beginPinch(const TouchSet& touches) {
  m_pinching = true;
  // At least 1, because pinchTo divides by it.
  m_pinchSpan = std::max(1.0, span(touches));
  m_pinchZoom = m_zoom;
  const Point centre = pinchCentre(touches);
  const Point offset = contentOffset();
  // The content point under the fingers, at scale 1. Offset 100 and centre 60 at zoom 2 give 80;
  // at zoom 3 pinchTo then sets 80 * 3 - 60 = 180, which keeps that point under the fingers.
  m_pinchAnchor = {(offset.x + centre.x) / m_zoom, (offset.y + centre.y) / m_zoom};
}

void ScrollView::pinchTo(const TouchSet& touches) {
  // Scales from the zoom and span at the start of the pinch, so errors do not add up from move to
  // move. It comes first because the offset below needs the new zoom and content size.
  setZoomScale(m_pinchZoom * span(touches) / m_pinchSpan);
  const Point centre = pinchCentre(touches);
  setContentOffset(
      clampedOffset({m_pinchAnchor.x * m_zoom - centre.x, m_pinchAnchor.y * m_zoom - centre.y}));
}

void ScrollView::touchesBegan(const TouchSet& touches) {
  m_moved = false;
  m_pinching = false;
  if (touches.size() >= 2 && canZoom()) return beginPinch(touches);
  if (!touches.empty()) m_lastTouch = fingerAt(touches[0]);
}

void ScrollView::touchesMoved(const TouchSet& touches) {
  if (m_pinching && touches.size() >= 2) return pinchTo(touches);
  // A pinch that drops to one finger does not turn into a drag, as m_lastTouch was not set for it.
  if (touches.empty() || m_pinching) return;
  const Point at = fingerAt(touches[0]);
  Point delta = at - m_lastTouch;
  // m_lastTouch stays at the start until the threshold is passed, so two moves of 6 in one
  // direction begin a drag, with the full 12 as its first step.
  if (!m_moved && std::hypot(delta.x, delta.y) < kDragThreshold) return;
  if (!m_moved) {
    m_moved = true;
    beginDrag();
  }
  m_lastTouch = at;
  moveBy(delta);
}

void ScrollView::touchesEnded(const TouchSet&) {
  m_pinching = false;
  // A touch that never became a drag leaves the offset alone and sends no drag calls.
  if (m_dragging) endDrag();
}

void ScrollView::touchesCancelled(const TouchSet&) {
  m_pinching = false;
  if (m_dragging) endDrag();
  m_moved = false;
}

const AttributeTable& ScrollView::layoutAttributes() const {
  static const AttributeTable table = extendAttributes(
      View::layoutAttributes(),
      {
          {"content",
           numbersAttribute<ScrollView, 2>("content needs w,h",
                                           [](ScrollView& s, const std::array<double, 2>& n) {
                                             s.m_contentSize = {n[0], n[1]};
                                           })},
          {"paging", flagAttribute<ScrollView>("paging needs 0 or 1",
                                               [](ScrollView& s, bool on) { s.m_paging = on; })},
          {"zoom",
           numbersAttribute<ScrollView, 2>(
               "zoom needs min,max",
               [](ScrollView& s, const std::array<double, 2>& n) { s.setZoomRange(n[0], n[1]); })},
      });
  return table;
}

}  // namespace orvella
