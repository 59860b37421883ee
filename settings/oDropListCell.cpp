/*
 * Binds the layout's label to the cell and registers the cell's factory under a once flag, so
 * repeated calls are harmless.
 */
#include "settings/oDropListCell.h"

#include <mutex>

#include "platform/ui/Layout.h"

orvella::OutletTable oDropListCell::outlets() { return {orvella::outlet("keyLable", keyLable)}; }

void oDropListCell::registerClass() {
  static std::once_flag once;
  std::call_once(once, [] {
    orvella::registerViewClass("oDropListCell", [] { return std::make_shared<oDropListCell>(); });
  });
}
