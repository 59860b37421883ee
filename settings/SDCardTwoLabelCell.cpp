/*
 * Ties the two labels to their names in the layout and registers the class once, so that layouts
 * can create the cell by name.
 */
#include "settings/SDCardTwoLabelCell.h"

#include <mutex>

#include "platform/ui/Layout.h"

orvella::OutletTable SDCardTwoLabelCell::outlets() {
  return {orvella::outlet("labelname", labelname), orvella::outlet("labelvalue", labelvalue)};
}

void SDCardTwoLabelCell::registerClass() {
  static std::once_flag once;
  std::call_once(once, [] {
    orvella::registerViewClass("SDCardTwoLabelCell",
                               [] { return std::make_shared<SDCardTwoLabelCell>(); });
  });
}
