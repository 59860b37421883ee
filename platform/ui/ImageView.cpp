/*
 * Makes image views ignore touches from construction, and adds to View's layout attributes an
 * "image" that names a picture, in a table built once and shared by every instance.
 */
#include "platform/ui/ImageView.h"

#include "platform/ui/LayoutAttributes.h"

namespace orvella {

ImageView::ImageView() { setUserInteractionEnabled(false); }
ImageView::ImageView(const Rect& frame) : View(frame) { setUserInteractionEnabled(false); }

const AttributeTable& ImageView::layoutAttributes() const {
  static const AttributeTable table = extendAttributes(
      View::layoutAttributes(),
      {{"image", textAttribute<ImageView>(
                     [](ImageView& v, const std::string& name) { v.setImageNamed(name); })}});
  return table;
}

}  // namespace orvella
