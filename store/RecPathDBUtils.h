#pragma once

#include "store/PathDBTable.h"

// The recording table "ZEV_P2P_RECPATH_TABLE": ID, did, pictime, path.
class RecPathDBUtils : public orvella::PathDBTable {
 public:
  RecPathDBUtils() : PathDBTable("path") {}
};
