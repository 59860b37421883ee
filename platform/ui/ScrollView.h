#pragma once

#include "platform/ui/View.h"

namespace orvella {

class ScrollView;

class ScrollViewDelegate {
 public:
  virtual ~ScrollViewDelegate() = default;
  virtual void scrollViewDidScroll(ScrollView&) {}
  virtual void scrollViewWillBeginDragging(ScrollView&) {}
  virtual void scrollViewDidEndDragging(ScrollView&, bool /*willDecelerate*/) {}
  virtual void scrollViewDidEndDecelerating(ScrollView&) {}
  virtual View* viewForZooming(ScrollView&) { return nullptr; }
  virtual void scrollViewDidZoom(ScrollView&) {}
};

// A window onto content larger than itself. The content offset is the bounds origin. A drag moves
// the offset (clamped unless bouncing) and, with paging, settles on a whole page when released.
// Zoom scales the delegate's zooming view between the minimum and maximum scale; two fingers
// pinch it, the point between them staying under them. It clips its
// content to its bounds, so that scrolled rows never cover the bars around it.
class ScrollView : public View {
 public:
  ScrollView() { setClipsToBounds(true); }
  explicit ScrollView(const Rect& frame) : View(frame) { setClipsToBounds(true); }

  Size contentSize() const { return m_contentSize; }
  void setContentSize(Size size) { m_contentSize = size; }
  Point contentOffset() const { return bounds().origin; }
  void setContentOffset(Point offset, bool animated = false);
  const EdgeInsets& contentInset() const { return m_inset; }
  void setContentInset(const EdgeInsets& inset) { m_inset = inset; }
  bool isPagingEnabled() const { return m_paging; }
  void setPagingEnabled(bool paging) { m_paging = paging; }
  void setBounces(bool horizontal, bool vertical) { m_bounceH = horizontal, m_bounceV = vertical; }
  bool bouncesHorizontally() const { return m_bounceH; }
  bool bouncesVertically() const { return m_bounceV; }
  void setShowsIndicators(bool horizontal, bool vertical) {
    m_indicatorH = horizontal, m_indicatorV = vertical;
  }
  void setDirectionalLock(bool lock) { m_directionalLock = lock; }
  bool isDragging() const { return m_dragging; }
  // Whether its content is larger than it in either direction.
  bool canScroll() const {
    return m_contentSize.width > bounds().width() || m_contentSize.height > bounds().height();
  }
  ScrollViewDelegate* delegate() const { return m_delegate; }
  void setDelegate(ScrollViewDelegate* delegate) { m_delegate = delegate; }
  // Scrolls the least distance that shows rect (content coordinates).
  void scrollRectToVisible(const Rect& rect, bool animated);
  // offset brought within the content and its insets.
  Point clampedOffset(Point offset) const;

  double minimumZoomScale() const { return m_minZoom; }
  double maximumZoomScale() const { return m_maxZoom; }
  void setZoomRange(double minimum, double maximum);
  double zoomScale() const { return m_zoom; }
  void setZoomScale(double scale, bool animated = false);
  // Zooms so rect (in the zooming view's unscaled coordinates) fills the view.
  void zoomToRect(const Rect& rect, bool animated);

  // A whole drag by delta (finger movement), as the harness and the touch handlers make it.
  void drag(Point delta);

  void touchesBegan(const TouchSet& touches) override;
  void touchesMoved(const TouchSet& touches) override;
  void touchesEnded(const TouchSet& touches) override;
  void touchesCancelled(const TouchSet& touches) override;
  const AttributeTable& layoutAttributes() const override;

 protected:
  // True once the touches under way have moved the content (a row tap is then no tap).
  bool draggedThisTouch() const { return m_moved; }
  // Where a finger is over the view, in its own axes but unmoved by scrolling.
  Point fingerAt(const Touch& touch) const;
  // After every change of the content offset (tables bring rows in and out here).
  virtual void contentOffsetChanged() {}

 private:
  void beginDrag();
  void moveBy(Point delta);
  void endDrag();
  bool canZoom();
  void beginPinch(const TouchSet& touches);
  void pinchTo(const TouchSet& touches);
  // Between the first two fingers, as fingerAt gives it.
  Point pinchCentre(const TouchSet& touches) const;

  Size m_contentSize;
  EdgeInsets m_inset;
  bool m_paging = false, m_bounceH = true, m_bounceV = true;
  bool m_indicatorH = true, m_indicatorV = true, m_directionalLock = false;
  bool m_dragging = false, m_moved = false;
  Point m_lastTouch;  // as fingerAt gives it
  double m_minZoom = 1, m_maxZoom = 1, m_zoom = 1;
  Size m_unzoomedSize;
  // While two fingers pinch: their distance and the zoom when they began, and the content point
  // (at zoom 1) between them.
  bool m_pinching = false;
  double m_pinchSpan = 0, m_pinchZoom = 1;
  Point m_pinchAnchor;
  ScrollViewDelegate* m_delegate = nullptr;
};

}  // namespace orvella
