#pragma once

#include <memory>

#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

// A settings row with a caption and a value, from the layout "oLableCell".
class oLableCell : public orvella::TableViewCell {
 public:
  std::shared_ptr<orvella::Label> keyLable;
  std::shared_ptr<orvella::Label> DescriptionLable;

  orvella::OutletTable outlets() override;
  // Makes the class known to layouts (once per process).
  static void registerClass();
};
