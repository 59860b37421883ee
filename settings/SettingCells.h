#pragma once

// Makes the generic settings cells known to layouts (once per process): oLableCell, oSwitchCell,
// oLabelTextCell, SegmentCell, SDCardTwoLabelCell, DateTimeTwoLabelCell, oDropListCell, oTextCell.
void registerSettingCells();
