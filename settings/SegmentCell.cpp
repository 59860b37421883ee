/*
 * Ties the caption and the segmented control to their layout names and registers the class once
 * for use by layouts.
 */
#include "settings/SegmentCell.h"

#include <mutex>

#include "platform/ui/Layout.h"

orvella::OutletTable SegmentCell::outlets() {
  return {orvella::outlet("label", label), orvella::outlet("segment", segment)};
}

void SegmentCell::registerClass() {
  static std::once_flag once;
  std::call_once(once, [] {
    orvella::registerViewClass("SegmentCell", [] { return std::make_shared<SegmentCell>(); });
  });
}
