#include "browser/PictureViewController.h"

#include "platform/foundation/StringTable.h"

PictureViewController::PictureViewController() {
  setTitle(orvella::localized("LocalPic"));
  tabBarItem() = {title(), "picture30.png"};
}
