// A finger on the live view's controls: the bars (brought back when they have slid away), the
// side bar (opened and scrolled as needed), the dialogs, the preset pad and the picture.
#pragma once

#include <algorithm>
#include <string>

#include "app/MyPlayToolbar.h"
#include "app/MySetDialog.h"
#include "app/MyVerticalScrollToolBar.h"
#include "app/PlayViewController.h"
#include "app/PresetDialog.h"
#include "platform/test/UiHarness.h"

namespace orvella::test {

inline void showBars(UiHarness& ui, PlayViewController* view) {
  if (view->topToolBar()->frame().y() < 0) ui.tap(view->view());
}

inline void tapTop(UiHarness& ui, PlayViewController* view, int index) {
  showBars(ui, view);
  ui.tap(view->topToolBar()->btnArr()[index].get());
}

inline void tapBottom(UiHarness& ui, PlayViewController* view, int index) {
  showBars(ui, view);
  ui.tap(view->bottomToolBar()->btnArr()[index].get());
}

// Opens the side bar when it is away and scrolls its button into sight before the tap.
inline void tapSide(UiHarness& ui, PlayViewController* view, int index) {
  MyVerticalScrollToolBar* side = view->sideBar();
  if (side->frame().x() < 0) tapTop(ui, view, 0);
  ScrollView& scroll = side->scrollView();
  // A finger drags the column only when the button's centre is out of sight: a shorter drag
  // would be a tap on the button under it.
  const Rect button = side->btnArr()[index]->frame();
  const double top = scroll.contentOffset().y, height = scroll.bounds().height();
  if (button.center().y < top || button.center().y > top + height) {
    const double wanted = std::max(0.0, button.maxY() - height);
    ui.dragScroll(&scroll, {0, top - wanted});
  }
  ui.tap(side->btnArr()[index].get());
}

inline void tapDialogButton(UiHarness& ui, MySetDialog* dialog, int index) {
  ui.tap(dialog->btnArr()[index].get());
}

inline void tapPreset(UiHarness& ui, PlayViewController* view, const std::string& title) {
  ui.tap(ui.find<Button>(
      [&](Button& b) { return b.currentTitle() == title && b.isDescendantOf(view->presetPad()); }));
}

// The picture laid out at its natural size (fitted to the screen), whatever came first of the
// camera's parameters and its first frame.
inline void fitPicture(UiHarness& ui, PlayViewController* view) {
  tapBottom(ui, view, 7);
  if (view->displayMode() != 0) tapBottom(ui, view, 7);
}

// A one-finger swipe between two points of the picture view.
inline void swipeOverPicture(UiHarness& ui, PlayViewController* view, Point from, Point to) {
  ui.swipe(view->imgView->convertToWindow(from), view->imgView->convertToWindow(to));
}

}  // namespace orvella::test
