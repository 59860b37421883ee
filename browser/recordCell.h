#pragma once

#include <memory>

#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

// A camera's row of the recording tab in Remote mode: name, status and camera key, from the
// layout "recordCell".
class recordCell : public orvella::TableViewCell {
 public:
  std::shared_ptr<orvella::Label> labelName;
  std::shared_ptr<orvella::Label> labelStatus;
  std::shared_ptr<orvella::Label> labelID;

  orvella::OutletTable outlets() override;
  // Makes the class known to layouts (once per process).
  static void registerClass();
};
