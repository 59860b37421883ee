/*
 * Ties the layout's two label names to the cell's members and registers the factory that creates
 * the cell, once even if several threads ask.
 */
#include "settings/DateTimeTwoLabelCell.h"

#include <mutex>

#include "platform/ui/Layout.h"

orvella::OutletTable DateTimeTwoLabelCell::outlets() {
  return {orvella::outlet("labelname", labelname), orvella::outlet("labelvalue", labelvalue)};
}

void DateTimeTwoLabelCell::registerClass() {
  static std::once_flag once;
  std::call_once(once, [] {
    orvella::registerViewClass("DateTimeTwoLabelCell",
                               [] { return std::make_shared<DateTimeTwoLabelCell>(); });
  });
}
