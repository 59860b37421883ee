#pragma once

#include <memory>

#include "browser/DunmoZoomImageViewDelegate.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ScrollView.h"

// One picture the user zooms by double tap, two-finger tap and pinch; a single tap on the
// picture goes to the delegate. Zoom runs from the scale that fits the picture to four times it.
class DunmoZoomImageView : public orvella::ScrollView, public orvella::ScrollViewDelegate {
 public:
  explicit DunmoZoomImageView(const orvella::Rect& frame);
  ~DunmoZoomImageView() override;

  // Shows image in frame at the smallest zoom.
  void displayImage(const orvella::ImagePtr& image, const orvella::Rect& frame);
  void setMdelegate(DunmoZoomImageViewDelegate* delegate) { mdelegate = delegate; }
  orvella::ImageView* pictureView() const { return imageView.get(); }

  orvella::View* viewForZooming(orvella::ScrollView&) override { return imageView.get(); }
  void setFrame(const orvella::Rect& frame) override;
  void layoutSubviews() override;
  orvella::Point maximumContentOffset() const;
  orvella::Point minimumContentOffset() const { return {0, 0}; }

  // Maps a tap on the view outside the picture into the picture; (0, 0) for none.
  orvella::Point adjustPointIntoImageView(orvella::Point point) const;
  void updateZoomScale(double scale, orvella::Point center);
  orvella::Rect zoomRectForScale(double scale, orvella::Point center) const;

 private:
  void setupView();
  void setMaxMinZoomScalesForCurrentBounds();
  void handleSingleTap();
  void handleDoubleTap(orvella::GestureRecognizer& tap);
  void handleTwoFingerTap(orvella::GestureRecognizer& tap);
  void handleScrollViewDoubleTap(orvella::GestureRecognizer& tap);
  void handleScrollViewTwoFingerTap(orvella::GestureRecognizer& tap);
  // The picture's frame at zoom 1.
  orvella::Size unscaledSize() const { return m_pictureSize; }

  std::shared_ptr<orvella::ImageView> imageView;
  orvella::Point pointToCenterAfterResize;
  double scaleToRestoreAfterResize = 0;
  DunmoZoomImageViewDelegate* mdelegate = nullptr;
  orvella::Size m_pictureSize;
};
