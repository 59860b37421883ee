/*
 * Builds a grid tile from a frame and recolours it while touched. Sizes derive from the frame's
 * width alone, and later subviews lie over earlier ones, which puts both marks above the picture.
 */
#include "browser/VideoPicView.h"

using orvella::Color;
using orvella::Rect;

namespace {

std::shared_ptr<orvella::Label> caption(const Rect& frame, const std::string& text) {
  auto label = std::make_shared<orvella::Label>(frame);
  label->setBackgroundColor(Color::clear());
  label->setTextColor(Color::black());
  label->setFont(orvella::Font::system(12));
  label->setAdjustsFontSizeToFitWidth(true);
  label->setText(text);
  return label;
}

}  // namespace

VideoPicView::VideoPicView(const Rect& frame) : View(frame) {
  const double w = frame.width();
  // Leaves a margin of 2 on each side: a tile 70 wide gets a picture of 66.
  const double s = w - 4;
  setBackgroundColor(Color::white());
  setCornerRadius(4);

  imageView = std::make_shared<orvella::ImageView>(Rect(2, 2, s, s));
  imageView->setCornerRadius(4);
  imageView->setClipsToBounds(true);
  imageView->setImageNamed("back.png");
  addSubview(imageView);

  flagImgView = std::make_shared<orvella::ImageView>(Rect((s - 30) / 2, (s - 30) / 2, 30, 30));
  flagImgView->setImageNamed("play_video.png");
  addSubview(flagImgView);

  // At width 70 the mark spans 40 to 70 across, flush with the tile's right edge, and 43 to 73
  // down, slightly below the picture.
  hookImgView = std::make_shared<orvella::ImageView>(Rect(s + 2 - 28, s + 2 - 25, 30, 30));
  hookImgView->setImageNamed("del_hook.png");
  hookImgView->setHidden(true);
  addSubview(hookImgView);

  line = std::make_shared<View>(Rect(0, s + 4, w, 1));
  line->setBackgroundColor(Color::grey());
  addSubview(line);

  // The text is a placeholder until the grid sets the caption.
  labelTime = caption(Rect(2, s + 7, s, 10), "2014-05-17");
  labelTime->setAlignment(orvella::TextAlignment::Center);
  addSubview(labelTime);

  labelSize = caption(Rect(2, s + 19, s, 10), "50M");
  labelSize->setHidden(true);
  addSubview(labelSize);
}

void VideoPicView::touchesBegan(const orvella::TouchSet& touches) {
  setBackgroundColor(Color::grey());
  View::touchesBegan(touches);
}

void VideoPicView::touchesEnded(const orvella::TouchSet& touches) {
  setBackgroundColor(Color::white());
  View::touchesEnded(touches);
}

// A cancelled touch gets no touchesEnded(), so without this the tile would stay grey.
void VideoPicView::touchesCancelled(const orvella::TouchSet& touches) {
  setBackgroundColor(Color::white());
  View::touchesCancelled(touches);
}
