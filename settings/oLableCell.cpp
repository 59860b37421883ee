/*
 * Ties the caption and value labels to the outlet names of the layout and registers the cell's
 * factory behind a once flag.
 */
#include "settings/oLableCell.h"

#include <mutex>

#include "platform/ui/Layout.h"

orvella::OutletTable oLableCell::outlets() {
  return {orvella::outlet("keyLable", keyLable),
          orvella::outlet("DescriptionLable", DescriptionLable)};
}

void oLableCell::registerClass() {
  static std::once_flag once;
  std::call_once(once, [] {
    orvella::registerViewClass("oLableCell", [] { return std::make_shared<oLableCell>(); });
  });
}
