/*
 * Ties the layout's outlet names to the three labels and registers a factory under the class name,
 * which must happen before a layout needs it.
 */
#include "browser/recordCell.h"

#include <mutex>

#include "platform/ui/Layout.h"

orvella::OutletTable recordCell::outlets() {
  return {orvella::outlet("labelName", labelName), orvella::outlet("labelStatus", labelStatus),
          orvella::outlet("labelID", labelID)};
}

void recordCell::registerClass() {
  static std::once_flag once;
  std::call_once(once, [] {
    orvella::registerViewClass("recordCell", [] { return std::make_shared<recordCell>(); });
  });
}
