#pragma once

#include <vector>

#include "platform/ui/Geometry.h"

namespace orvella {

class View;

// One finger of a touch event. Positions are in window coordinates.
struct Touch {
  int id = 0;
  Point location;
  Point previousLocation;
  int tapCount = 1;
  View* view = nullptr;  // the view the touch began in
};

using TouchSet = std::vector<Touch>;

}  // namespace orvella
