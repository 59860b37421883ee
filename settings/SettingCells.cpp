/*
 * Registers the cell classes that settings layouts refer to by name, in one call.
 * SettingViewController makes it in its constructor, before it can open a screen that needs them.
 * A new cell class for these screens belongs in this list.
 */
#include "settings/SettingCells.h"

#include "settings/DateTimeTwoLabelCell.h"
#include "settings/SDCardTwoLabelCell.h"
#include "settings/SegmentCell.h"
#include "settings/WifiPwdCell.h"
#include "settings/oDropListCell.h"
#include "settings/oLabelTextCell.h"
#include "settings/oLableCell.h"
#include "settings/oSwitchCell.h"
#include "settings/oTextCell.h"
#include "ui-common/CameraInfoCell.h"

void registerSettingCells() {
  oLableCell::registerClass();
  oSwitchCell::registerClass();
  oLabelTextCell::registerClass();
  SegmentCell::registerClass();
  SDCardTwoLabelCell::registerClass();
  DateTimeTwoLabelCell::registerClass();
  oDropListCell::registerClass();
  oTextCell::registerClass();
  WifiPwdCell::registerClass();
  CameraInfoCell::registerClass();
}
