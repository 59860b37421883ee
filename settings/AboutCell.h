#pragma once

#include <memory>

#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

// A version row of the about screen: caption and value, from the layout "AboutCell".
class AboutCell : public orvella::TableViewCell {
 public:
  std::shared_ptr<orvella::Label> labelItem;
  std::shared_ptr<orvella::Label> labelVersion;

  orvella::OutletTable outlets() override;
  // Makes the class known to layouts (once per process).
  static void registerClass();
};
