#pragma once

// Hears a single tap on a zoomable picture, with the view's tag.
class DunmoZoomImageViewDelegate {
 public:
  virtual ~DunmoZoomImageViewDelegate() = default;
  virtual void photoViewDidSingleTap(int /*tag*/) {}
};
