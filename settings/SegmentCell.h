#pragma once

#include <memory>

#include "platform/ui/Label.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/TableViewCell.h"

// A settings row with a caption and a segmented control, from the layout "SegmentCell".
class SegmentCell : public orvella::TableViewCell {
 public:
  std::shared_ptr<orvella::Label> label;
  std::shared_ptr<orvella::SegmentedControl> segment;

  orvella::OutletTable outlets() override;
  // Makes the class known to layouts (once per process).
  static void registerClass();
};
