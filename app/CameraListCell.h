#pragma once

#include <memory>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

// A camera's row in the camera list and the four-pane view's list: its thumbnail, name, ID and
// status, from the layout "CameraListCell".
class CameraListCell : public orvella::TableViewCell {
 public:
  std::shared_ptr<orvella::ImageView> imageCamera;
  std::shared_ptr<orvella::Label> NameLable;
  std::shared_ptr<orvella::Label> PPPPIDLable;
  std::shared_ptr<orvella::Label> PPPPStatusLable;

  orvella::OutletTable outlets() override;
  // Makes the class known to layouts (once per process).
  static void registerClass();
};
