#include "settings/AboutViewController.h"

#include "platform/foundation/StringTable.h"

AboutViewController::AboutViewController() {
  setTitle(orvella::localized("About"));
  tabBarItem() = {title(), "about"};
}
