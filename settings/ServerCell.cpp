/*
 * Ties the text field to its layout name and registers the class once for use by layouts.
 */
#include "settings/ServerCell.h"

#include <mutex>

#include "platform/ui/Layout.h"

orvella::OutletTable ServerCell::outlets() { return {orvella::outlet("tf", tf)}; }

void ServerCell::registerClass() {
  static std::once_flag once;
  std::call_once(once, [] {
    orvella::registerViewClass("ServerCell", [] { return std::make_shared<ServerCell>(); });
  });
}
