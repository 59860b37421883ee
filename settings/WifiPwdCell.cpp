/*
 * Binds the label and text field of the key row to its layout by outlet name.
 */
#include "settings/WifiPwdCell.h"

#include <mutex>

#include "platform/ui/Layout.h"

orvella::OutletTable WifiPwdCell::outlets() {
  return {orvella::outlet("lablePassword", lablePassword),
          orvella::outlet("textPassword", textPassword)};
}

void WifiPwdCell::registerClass() {
  // Repeated calls are harmless, even from several threads.
  static std::once_flag once;
  std::call_once(once, [] {
    orvella::registerViewClass("WifiPwdCell", [] { return std::make_shared<WifiPwdCell>(); });
  });
}
