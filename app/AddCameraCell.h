#pragma once

#include <memory>

#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

// The camera list's first row, which opens the form for a new camera; from the layout
// "AddCameraCell".
class AddCameraCell : public orvella::TableViewCell {
 public:
  std::shared_ptr<orvella::Label> labelAddCamera;

  orvella::OutletTable outlets() override;
  // Makes the class known to layouts (once per process).
  static void registerClass();
};
