#pragma once

#include <memory>

#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"

// The P2P server row of the about screen: one text field, from the layout "ServerCell".
class ServerCell : public orvella::TableViewCell {
 public:
  std::shared_ptr<orvella::TextField> tf;

  orvella::OutletTable outlets() override;
  // Makes the class known to layouts (once per process).
  static void registerClass();
};
