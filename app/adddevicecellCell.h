#pragma once

#include <memory>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"

// A row of the camera form: icon, caption and the text field the value is typed into; from the
// layout "adddevicecellCell".
class adddevicecellCell : public orvella::TableViewCell {
 public:
  std::shared_ptr<orvella::ImageView> imgView;
  std::shared_ptr<orvella::Label> labelname;
  std::shared_ptr<orvella::TextField> textField;

  orvella::OutletTable outlets() override;
  // Makes the class known to layouts (once per process).
  static void registerClass();
};
