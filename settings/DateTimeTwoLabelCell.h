#pragma once

#include <memory>

#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

// A clock row with a name and a value, from the layout "DateTimeTwoLabelCell".
class DateTimeTwoLabelCell : public orvella::TableViewCell {
 public:
  std::shared_ptr<orvella::Label> labelname;
  std::shared_ptr<orvella::Label> labelvalue;

  orvella::OutletTable outlets() override;
  // Makes the class known to layouts (once per process).
  static void registerClass();
};
