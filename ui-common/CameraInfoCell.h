#pragma once

#include <memory>

#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"

// A caption beside a text field, from the layout "CameraInfoCell"; the device settings screens
// use it for their typed values.
class CameraInfoCell : public orvella::TableViewCell {
 public:
  std::shared_ptr<orvella::Label> keyLable;
  std::shared_ptr<orvella::TextField> textField;

  orvella::OutletTable outlets() override;
  // Makes the class known to layouts (once per process).
  static void registerClass();
};
