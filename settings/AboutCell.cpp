/*
 * Ties the two labels to their layout names and registers the cell's factory under a once-flag, so
 * repeated or concurrent calls are harmless.
 */
#include "settings/AboutCell.h"

#include <mutex>

#include "platform/ui/Layout.h"

orvella::OutletTable AboutCell::outlets() {
  return {orvella::outlet("labelItem", labelItem), orvella::outlet("labelVersion", labelVersion)};
}

void AboutCell::registerClass() {
  static std::once_flag once;
  std::call_once(once, [] {
    orvella::registerViewClass("AboutCell", [] { return std::make_shared<AboutCell>(); });
  });
}
