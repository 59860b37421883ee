#pragma once

#include <string>

#include "platform/foundation/Image.h"
#include "platform/ui/View.h"

namespace orvella {

// Shows a picture: a decoded one, or a named resource the renderer loads.
class ImageView : public View {
 public:
  ImageView();
  explicit ImageView(const Rect& frame);

  const ImagePtr& image() const { return m_image; }
  void setImage(ImagePtr image) { m_image = std::move(image), m_imageName.clear(); }
  const std::string& imageName() const { return m_imageName; }
  void setImageNamed(const std::string& name) { m_imageName = name, m_image.reset(); }
  bool hasImage() const { return m_image || !m_imageName.empty(); }

  const AttributeTable& layoutAttributes() const override;

 private:
  ImagePtr m_image;
  std::string m_imageName;
};

}  // namespace orvella
