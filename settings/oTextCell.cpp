/*
 * Exposes the caption and text field as layout outlets and registers a factory that makes a new
 * cell per request.
 */
#include "settings/oTextCell.h"

#include <mutex>

#include "platform/ui/Layout.h"

orvella::OutletTable oTextCell::outlets() {
  return {orvella::outlet("keyLable", keyLable), orvella::outlet("textField", textField)};
}

void oTextCell::registerClass() {
  static std::once_flag once;
  std::call_once(once, [] {
    orvella::registerViewClass("oTextCell", [] { return std::make_shared<oTextCell>(); });
  });
}
