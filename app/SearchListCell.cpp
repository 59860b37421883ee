/*
 * Connects the layout's outlet names to the three label fields and registers the factory that
 * creates the cell.
 */
#include "app/SearchListCell.h"

#include <mutex>

#include "platform/ui/Layout.h"

orvella::OutletTable SearchListCell::outlets() {
  return {orvella::outlet("nameLabel", nameLabel), orvella::outlet("addrLabel", addrLabel),
          orvella::outlet("didLabel", didLabel)};
}

void SearchListCell::registerClass() {
  static std::once_flag once;
  std::call_once(once, [] {
    orvella::registerViewClass("SearchListCell", [] { return std::make_shared<SearchListCell>(); });
  });
}
