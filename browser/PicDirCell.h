#pragma once

#include <memory>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

// A row of the snapshot and recording tabs: a picture, a name with its count and a camera key,
// from the layout "PicDirCell". The play mark over the picture is for recordings.
class PicDirCell : public orvella::TableViewCell {
 public:
  std::shared_ptr<orvella::Label> labelName;
  std::shared_ptr<orvella::Label> labelDID;
  std::shared_ptr<orvella::ImageView> imageView;
  std::shared_ptr<orvella::ImageView> playFView;

  orvella::OutletTable outlets() override;
  // Makes the class known to layouts (once per process).
  static void registerClass();
};
