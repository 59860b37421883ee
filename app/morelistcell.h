#pragma once

#include "app/CameraListCell.h"

// A camera's row in the four-pane view's slide-in list, from the layout "morelistcell": the camera
// list's row, narrower and lower.
class morelistcell : public CameraListCell {
 public:
  // Makes the class known to layouts (once per process).
  static void registerClass();
};
