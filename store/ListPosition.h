#pragma once

namespace orvella {

// Where an item shows in a sectioned list: its section and row.
struct ListPosition {
  int section = 0;
  int row = 0;
};

}  // namespace orvella
