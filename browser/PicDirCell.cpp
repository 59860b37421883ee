/*
 * Ties the row's four views to their names in the layout and registers a factory for the class,
 * guarded so that repeated calls register it once.
 */
#include "browser/PicDirCell.h"

#include <mutex>

#include "platform/ui/Layout.h"

orvella::OutletTable PicDirCell::outlets() {
  return {orvella::outlet("labelName", labelName), orvella::outlet("labelDID", labelDID),
          orvella::outlet("imageView", imageView), orvella::outlet("playFView", playFView)};
}

void PicDirCell::registerClass() {
  static std::once_flag once;
  std::call_once(once, [] {
    orvella::registerViewClass("PicDirCell", [] { return std::make_shared<PicDirCell>(); });
  });
}
