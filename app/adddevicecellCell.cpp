/*
 * Binds the form row's icon, caption and text field to their outlet names and registers its
 * factory.
 */
#include "app/adddevicecellCell.h"

#include <mutex>

#include "platform/ui/Layout.h"

orvella::OutletTable adddevicecellCell::outlets() {
  return {orvella::outlet("imgView", imgView), orvella::outlet("labelname", labelname),
          orvella::outlet("textField", textField)};
}

void adddevicecellCell::registerClass() {
  static std::once_flag once;
  // Threads arriving during the first registration wait until it finishes.
  std::call_once(once, [] {
    orvella::registerViewClass("adddevicecellCell",
                               [] { return std::make_shared<adddevicecellCell>(); });
  });
}
