/*
 * Ties the cell's two views to outlet names and registers a factory, so that a layout can create
 * the cell by name.
 */
#include "ui-common/CameraInfoCell.h"

#include <mutex>

#include "platform/ui/Layout.h"

orvella::OutletTable CameraInfoCell::outlets() {
  return {orvella::outlet("keyLable", keyLable), orvella::outlet("textField", textField)};
}

void CameraInfoCell::registerClass() {
  static std::once_flag once;
  std::call_once(once, [] {
    orvella::registerViewClass("CameraInfoCell", [] { return std::make_shared<CameraInfoCell>(); });
  });
}
