#pragma once

#include "store/PathDBTable.h"

// The snapshot table "ZEV_P2P_PICPATH_TABLE": ID, did, pictime, picpath.
class PicPathDBUtils : public orvella::PathDBTable {
 public:
  PicPathDBUtils() : PathDBTable("picpath") {}
};
