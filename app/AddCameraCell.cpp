/*
 * Registers this cell class under its layout name and binds its label; registerClass must run
 * before that layout is loaded.
 */
#include "app/AddCameraCell.h"

#include <mutex>

#include "platform/ui/Layout.h"

orvella::OutletTable AddCameraCell::outlets() {
  return {orvella::outlet("labelAddCamera", labelAddCamera)};
}

void AddCameraCell::registerClass() {
  static std::once_flag once;
  std::call_once(once, [] {
    orvella::registerViewClass("AddCameraCell", [] { return std::make_shared<AddCameraCell>(); });
  });
}
