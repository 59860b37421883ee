/*
 * Holds one picture in a scroll view, centres it where it is smaller than the view and zooms it
 * around the tapped point. displayImage makes the picture view, records its unscaled size and
 * derives the zoom range; until then layout and the tap handlers have nothing to work on. Double
 * and two-finger taps on the picture and on the space around it have separate handlers, which meet
 * in updateZoomScale. setFrame carries the visible centre and zoom over a resize, while
 * layoutSubviews does the centring.
 */
#include "browser/DunmoZoomImageView.h"

#include <algorithm>
#include <cfloat>

using orvella::GestureRecognizer;
using orvella::Point;
using orvella::Rect;
using orvella::TapGestureRecognizer;

namespace {

std::shared_ptr<TapGestureRecognizer> tapRecognizer(int taps, int touches,
                                                    GestureRecognizer::Action action) {
  auto tap = std::make_shared<TapGestureRecognizer>(std::move(action));
  tap->setNumberOfTapsRequired(taps);
  tap->setNumberOfTouchesRequired(touches);
  return tap;
}

}  // namespace

DunmoZoomImageView::DunmoZoomImageView(const Rect& frame) : ScrollView(frame) { setupView(); }

DunmoZoomImageView::~DunmoZoomImageView() {
  mdelegate = nullptr;
  // The view is its own scroll delegate, so it unhooks itself before the ScrollView part is
  // destroyed, when its overrides are already gone.
  setDelegate(nullptr);
}

void DunmoZoomImageView::setupView() {
  setDelegate(this);
  setShowsIndicators(false, false);
  addGestureRecognizer(
      tapRecognizer(2, 1, [this](GestureRecognizer& g) { handleScrollViewDoubleTap(g); }));
  addGestureRecognizer(
      tapRecognizer(1, 2, [this](GestureRecognizer& g) { handleScrollViewTwoFingerTap(g); }));
  addGestureRecognizer(tapRecognizer(1, 1, [](GestureRecognizer&) {}));
}

void DunmoZoomImageView::displayImage(const orvella::ImagePtr& image, const Rect& frame) {
  imageView = std::make_shared<orvella::ImageView>(frame);
  imageView->setContentMode(orvella::ContentMode::ScaleToFill);
  imageView->setImage(image);
  imageView->setUserInteractionEnabled(true);
  addSubview(imageView);
  // Kept apart because the picture view's frame changes with the zoom, while the zoom range must
  // be worked out from the size at zoom 1.
  m_pictureSize = frame.size;

  auto single = tapRecognizer(1, 1, [this](GestureRecognizer&) { handleSingleTap(); });
  auto twice = tapRecognizer(2, 1, [this](GestureRecognizer& g) { handleDoubleTap(g); });
  auto twoFinger = tapRecognizer(1, 2, [this](GestureRecognizer& g) { handleTwoFingerTap(g); });
  auto twoFingerTwice = tapRecognizer(2, 2, [](GestureRecognizer&) {});
  // A single tap waits until a second one fails to come, so a double tap does not also reach the
  // delegate as a single. The two-finger tap waits likewise, and a two-finger double tap does
  // nothing.
  single->requireGestureRecognizerToFail(twice);
  twoFinger->requireGestureRecognizerToFail(twoFingerTwice);
  for (auto& tap : {single, twice, twoFinger, twoFingerTwice}) imageView->addGestureRecognizer(tap);

  setContentSize(frame.size);
  setMaxMinZoomScalesForCurrentBounds();
  setZoomScale(minimumZoomScale(), false);
}

void DunmoZoomImageView::setMaxMinZoomScalesForCurrentBounds() {
  const orvella::Size picture = unscaledSize();
  double minScale = 0.25;
  // The smaller ratio lets the whole picture fit: 640 x 480 in a 320 x 480 view gives min(0.5, 1)
  // = 0.5 and a range of 0.5 to 2. An empty picture keeps 0.25, which avoids dividing by zero.
  if (picture.width > 0 && picture.height > 0)
    minScale = std::min(bounds().width() / picture.width, bounds().height() / picture.height);
  setZoomRange(minScale, 4 * minScale);
}

Point DunmoZoomImageView::maximumContentOffset() const {
  return {contentSize().width - bounds().width(), contentSize().height - bounds().height()};
}

void DunmoZoomImageView::layoutSubviews() {
  ScrollView::layoutSubviews();
  if (!imageView) return;
  const Rect bounds = this->bounds();
  Rect picture = imageView->frame();
  // On an axis with room to spare the gap is split evenly: a picture 240 high in a view 480 high
  // starts at 120.
  picture.origin.x = bounds.width() > picture.width() ? (bounds.width() - picture.width()) / 2 : 0;
  picture.origin.y =
      bounds.height() > picture.height() ? (bounds.height() - picture.height()) / 2 : 0;
  imageView->setFrame(picture);
  Point offset = contentOffset();
  // A centred axis has nothing to scroll, and a leftover offset would push the picture off the
  // middle.
  if (picture.origin.x != 0) offset.x = 0;
  if (picture.origin.y != 0) offset.y = 0;
  if (!(offset == contentOffset())) setContentOffset(offset);
  setContentInset({});
}

void DunmoZoomImageView::setFrame(const Rect& frame) {
  if (frame.size == this->frame().size || !imageView) {
    ScrollView::setFrame(frame);
    return;
  }
  // Before: the centre of what is visible, in the picture's unscaled points, and the zoom.
  const Rect b = bounds();
  const double zoom = zoomScale();
  // Taking off the picture's origin and dividing by the zoom makes the point independent of both:
  // bounds starting at 100 and 320 wide, with the picture at 0 and zoom 2, give (100 + 160) / 2 =
  // 130.
  pointToCenterAfterResize = {(b.x() + b.width() / 2 - imageView->frame().x()) / zoom,
                              (b.y() + b.height() / 2 - imageView->frame().y()) / zoom};
  // 0 marks a picture that was at its fitting scale. The clamp below lifts it to the new minimum,
  // so it fits the new size too; the epsilon absorbs rounding.
  scaleToRestoreAfterResize = zoom <= minimumZoomScale() + FLT_EPSILON ? 0 : zoom;

  ScrollView::setFrame(frame);

  setMaxMinZoomScalesForCurrentBounds();
  const double restored =
      std::clamp(scaleToRestoreAfterResize, minimumZoomScale(), maximumZoomScale());
  setZoomScale(restored, false);
  const Point centre{pointToCenterAfterResize.x * zoomScale() + imageView->frame().x(),
                     pointToCenterAfterResize.y * zoomScale() + imageView->frame().y()};
  const Point maxOffset = maximumContentOffset();
  const Point minOffset = minimumContentOffset();
  // The largest offset is negative when the content is smaller than the view, such as 200 - 320 =
  // -120; raising it to the minimum keeps the clamp's bounds in order.
  setContentOffset(
      {std::clamp(centre.x - bounds().width() / 2, minOffset.x, std::max(minOffset.x, maxOffset.x)),
       std::clamp(centre.y - bounds().height() / 2, minOffset.y,
                  std::max(minOffset.y, maxOffset.y))});
}

void DunmoZoomImageView::handleSingleTap() {
  if (mdelegate) mdelegate->photoViewDidSingleTap(tag());
}

void DunmoZoomImageView::handleDoubleTap(GestureRecognizer& tap) {
  double scale = std::min(2 * zoomScale(), maximumZoomScale());
  // At the top of the range a double tap returns to the fit: with 0.5 to 2, the scale goes 0.5, 1,
  // 2, 0.5.
  if (zoomScale() == maximumZoomScale()) scale = minimumZoomScale();
  const Point at = tap.locationInView(imageView.get());
  updateZoomScale(scale, at);
}

void DunmoZoomImageView::handleTwoFingerTap(GestureRecognizer& tap) {
  const double scale = std::max(zoomScale() / 2, minimumZoomScale());
  const Point at = tap.locationInView(imageView.get());
  updateZoomScale(scale, at);
}

Point DunmoZoomImageView::adjustPointIntoImageView(Point point) const {
  if (!imageView) return {0, 0};
  const Rect picture = imageView->frame();
  // (0, 0) makes the scroll view's handlers give up here, since the picture's own recognizers zoom
  // for this tap.
  if (picture.contains(point)) return {0, 0};
  const double zoom = zoomScale();
  const orvella::Size size = unscaledSize();
  return {std::clamp(point.x / zoom, 0.0, std::max(0.0, size.width)),
          std::clamp(point.y / zoom, 0.0, std::max(0.0, size.height))};
}

void DunmoZoomImageView::handleScrollViewDoubleTap(GestureRecognizer& tap) {
  if (!imageView || !imageView->hasImage()) return;
  const Point at = adjustPointIntoImageView(tap.locationInView(this));
  if (at == Point{0, 0}) return;
  // Does not wrap round to the minimum as handleDoubleTap does: at the maximum the scale stays
  // equal and updateZoomScale returns.
  updateZoomScale(std::min(2 * zoomScale(), maximumZoomScale()), at);
}

void DunmoZoomImageView::handleScrollViewTwoFingerTap(GestureRecognizer& tap) {
  if (!imageView || !imageView->hasImage()) return;
  const Point at = adjustPointIntoImageView(tap.locationInView(this));
  if (at == Point{0, 0}) return;
  updateZoomScale(std::max(zoomScale() / 2, minimumZoomScale()), at);
}

void DunmoZoomImageView::updateZoomScale(double scale, Point center) {
  if (zoomScale() == scale) return;
  zoomToRect(zoomRectForScale(scale, center), true);
}

Rect DunmoZoomImageView::zoomRectForScale(double scale, Point center) const {
  // The part of the picture that fills the view at that scale: a view 320 wide at scale 2 shows
  // 160 points, so a centre x of 100 gives a left edge of 20.
  const double width = frame().width() / scale;
  const double height = frame().height() / scale;
  return Rect(center.x - width / 2, center.y - height / 2, width, height);
}
