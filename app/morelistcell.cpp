/*
 * Registers the factory that creates this row for layouts; repeat calls do nothing.
 */
#include "app/morelistcell.h"

#include <mutex>

#include "platform/ui/Layout.h"

void morelistcell::registerClass() {
  static std::once_flag once;
  std::call_once(once, [] {
    orvella::registerViewClass("morelistcell", [] { return std::make_shared<morelistcell>(); });
  });
}
