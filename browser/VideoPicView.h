#pragma once

#include <memory>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

// One tile of a thumbnail grid: a square picture with a play mark and a selection mark over it,
// a rule, and one or two captions under it. It greys while a finger is on it.
class VideoPicView : public orvella::View {
 public:
  explicit VideoPicView(const orvella::Rect& frame);

  std::shared_ptr<orvella::ImageView> imageView;
  std::shared_ptr<orvella::ImageView> flagImgView;
  std::shared_ptr<orvella::ImageView> hookImgView;
  std::shared_ptr<orvella::View> line;
  std::shared_ptr<orvella::Label> labelTime;
  std::shared_ptr<orvella::Label> labelSize;

  void touchesBegan(const orvella::TouchSet& touches) override;
  void touchesEnded(const orvella::TouchSet& touches) override;
  void touchesCancelled(const orvella::TouchSet& touches) override;
};
