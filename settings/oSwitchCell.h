#pragma once

#include <memory>

#include "platform/ui/Label.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableViewCell.h"

// A settings row with a caption and an on/off switch, from the layout "oSwitchCell".
class oSwitchCell : public orvella::TableViewCell {
 public:
  std::shared_ptr<orvella::Label> keyLable;
  std::shared_ptr<orvella::Switch> keySwitch;

  orvella::OutletTable outlets() override;
  // Makes the class known to layouts (once per process).
  static void registerClass();
};
