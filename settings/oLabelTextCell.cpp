/*
 * Connects the caption and text field to their layout outlets and registers the cell class for
 * layouts, at most once per process.
 */
#include "settings/oLabelTextCell.h"

#include <mutex>

#include "platform/ui/Layout.h"

orvella::OutletTable oLabelTextCell::outlets() {
  return {orvella::outlet("keyLable", keyLable), orvella::outlet("textField", textField)};
}

void oLabelTextCell::registerClass() {
  static std::once_flag once;
  std::call_once(once, [] {
    orvella::registerViewClass("oLabelTextCell", [] { return std::make_shared<oLabelTextCell>(); });
  });
}
