#pragma once

#include <memory>

#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"

// The key row of the Wi-Fi password screen, from the layout "WifiPwdCell".
class WifiPwdCell : public orvella::TableViewCell {
 public:
  std::shared_ptr<orvella::Label> lablePassword;
  std::shared_ptr<orvella::TextField> textPassword;

  orvella::OutletTable outlets() override;
  // Makes the class known to layouts (once per process).
  static void registerClass();
};
