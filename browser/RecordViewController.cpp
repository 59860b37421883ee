#include "browser/RecordViewController.h"

#include "platform/foundation/StringTable.h"

RecordViewController::RecordViewController() {
  setTitle(orvella::localized("Record"));
  tabBarItem() = {title(), "record30.png"};
}
