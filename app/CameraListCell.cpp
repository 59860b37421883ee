#include "app/CameraListCell.h"

#include <mutex>

#include "platform/ui/Layout.h"

orvella::OutletTable CameraListCell::outlets() {
  return {orvella::outlet("imageCamera", imageCamera), orvella::outlet("NameLable", NameLable),
          orvella::outlet("PPPPIDLable", PPPPIDLable),
          orvella::outlet("PPPPStatusLable", PPPPStatusLable)};
}

void CameraListCell::registerClass() {
  static std::once_flag once;
  std::call_once(once, [] {
    orvella::registerViewClass("CameraListCell", [] { return std::make_shared<CameraListCell>(); });
  });
}
