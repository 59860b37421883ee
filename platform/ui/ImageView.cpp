#include "platform/ui/ImageView.h"

namespace orvella {

ImageView::ImageView() { setUserInteractionEnabled(false); }
ImageView::ImageView(const Rect& frame) : View(frame) { setUserInteractionEnabled(false); }

bool ImageView::setAttribute(const std::string& key, const std::string& value, std::string& error) {
  if (key != "image") return View::setAttribute(key, value, error);
  setImageNamed(value);
  return true;
}

}  // namespace orvella
