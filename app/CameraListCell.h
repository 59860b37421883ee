#pragma once

#include <memory>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"
#include "store/CameraEntry.h"

// A camera's row in the camera list: its thumbnail, name, ID and status, from the layout
// "CameraListCell".
class CameraListCell : public orvella::TableViewCell {
 public:
  std::shared_ptr<orvella::ImageView> imageCamera;
  std::shared_ptr<orvella::Label> NameLable;
  std::shared_ptr<orvella::Label> PPPPIDLable;
  std::shared_ptr<orvella::Label> PPPPStatusLable;

  // Shows the camera's picture (else "back.png"), name, and its DID and status text, or for a
  // camera reached by address its address and "DDNS".
  void showCamera(const CameraEntry& entry, bool isP2P);

  orvella::OutletTable outlets() override;
  // Makes the class known to layouts (once per process).
  static void registerClass();
};
