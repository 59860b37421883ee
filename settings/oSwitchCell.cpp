/*
 * Maps the caption and switch to their layout outlets; the once flag lets registerClass() be
 * called repeatedly with one registration.
 */
#include "settings/oSwitchCell.h"

#include <mutex>

#include "platform/ui/Layout.h"

orvella::OutletTable oSwitchCell::outlets() {
  return {orvella::outlet("keyLable", keyLable), orvella::outlet("keySwitch", keySwitch)};
}

void oSwitchCell::registerClass() {
  static std::once_flag once;
  std::call_once(once, [] {
    orvella::registerViewClass("oSwitchCell", [] { return std::make_shared<oSwitchCell>(); });
  });
}
