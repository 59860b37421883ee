#pragma once

// Hears the picture viewer's bottom bar: the tag of the pressed button (0 share, 1 album,
// 2 select all, 3 invert, 4 delete, 5 edit, 6 back).
class DunmoEditToolBarDelegate {
 public:
  virtual ~DunmoEditToolBarDelegate() = default;
  virtual void toolBarPressed(int tag) = 0;
};
