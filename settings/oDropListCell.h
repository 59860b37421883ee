#pragma once

#include <memory>

#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

// One choice of a drop list, from the layout "oDropListCell".
class oDropListCell : public orvella::TableViewCell {
 public:
  std::shared_ptr<orvella::Label> keyLable;

  orvella::OutletTable outlets() override;
  // Makes the class known to layouts (once per process).
  static void registerClass();
};
