#pragma once

#include <memory>

#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

// A camera found by the LAN search: its name, address and device ID, from the layout
// "SearchListCell".
class SearchListCell : public orvella::TableViewCell {
 public:
  std::shared_ptr<orvella::Label> nameLabel;
  std::shared_ptr<orvella::Label> addrLabel;
  std::shared_ptr<orvella::Label> didLabel;

  orvella::OutletTable outlets() override;
  // Makes the class known to layouts (once per process).
  static void registerClass();
};
