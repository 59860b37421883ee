#pragma once

#include <memory>

#include "browser/DunmoEditToolBarDelegate.h"
#include "platform/ui/Button.h"
#include "platform/ui/View.h"

// The picture viewer's bottom bar: the edit button alone, or share, album, select all, invert
// and delete while editing.
class DunmoEditToolBar : public orvella::View {
 public:
  explicit DunmoEditToolBar(const orvella::Rect& frame);

  void setDelegate(DunmoEditToolBarDelegate* delegate) { m_delegate = delegate; }
  bool isEdit() const { return m_isEdit; }
  // Shows the edit buttons when show is true, the edit button alone otherwise.
  void showBtn(bool show);

  void btnOnShare() { pressed(0); }
  void btnOnAlbum() { pressed(1); }
  void btnOnSelectAll() { pressed(2); }
  void btnOnReserve() { pressed(3); }
  void btnOnDelete() { pressed(4); }
  // Flips edit mode; tells the delegate only when it was just turned on.
  void btnOnEdit();
  void btnOnBack() { pressed(6); }

  std::shared_ptr<orvella::Button> btnShare, btnAlbum, btnSelectAll, btnReserve, btnBack, btnDelete,
      btnEdit;
  std::shared_ptr<orvella::View> imgVbg;

 private:
  void pressed(int tag) {
    if (m_delegate) m_delegate->toolBarPressed(tag);
  }

  DunmoEditToolBarDelegate* m_delegate = nullptr;
  bool m_isEdit = false;
};
