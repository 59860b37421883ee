/*
 * Feeds a table with rows of thumbnail tiles and handles their selection and deletion. load()
 * turns names into items; the table then asks for cells, and filling a tile starts its thumbnail
 * job, whose result is posted back to the main loop, stored on the item and drawn if the row has a
 * cell. Selection is a flag array indexed by list position, shared by the taps, the edit bar and
 * the tile marks. Call attach() before load(), because the reload goes through the table kept
 * there.
 */
#include "browser/ThumbnailGrid.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "browser/ThumbnailThreads.h"
#include "browser/VideoViewCell.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/StringTable.h"
#include "platform/ui/Application.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/NavigationController.h"
#include "store/PictureBean.h"
#include "store/RecordBean.h"
#include "ui-common/Hop.h"
#include "ui-common/ScreenChrome.h"

namespace Chrome = ScreenChrome;
using orvella::localized;
using orvella::Rect;

namespace {

// VideoViewCell places its tiles 5 below the row's top, so a phone tile of 85 ends exactly at 90,
// and a tablet tile of 105 ends at 110 of 115.
double rowHeightOf(bool phone) { return phone ? 90.0 : 115.0; }
double contentHeightOf(bool phone) { return phone ? 85.0 : 105.0; }

}  // namespace

// The table is given plain pointers to the grid and may outlive it. Each is cleared only while it
// still names this grid, so one that has since taken over the table keeps its place.
template <class Bean>
ThumbnailGrid<Bean>::~ThumbnailGrid() {
  if (auto table = m_table.lock()) {
    if (table->dataSource() == this) table->setDataSource(nullptr);
    if (table->tableDelegate() == this) table->setTableDelegate(nullptr);
  }
}

template <class Bean>
void ThumbnailGrid<Bean>::attach(orvella::ViewController& screen,
                                 const std::shared_ptr<orvella::TableView>& table,
                                 std::string folder) {
  m_screen = Hop::keep(screen);
  m_table = table;
  m_folder = std::move(folder);
  // Read before the table gets its data source, because the row count and row height depend on
  // them.
  m_isIphone = Chrome::isiPhone();
  m_isIOS7 = Chrome::isIOS7Version();
  m_pSelectedStatus.fill(0);
  table->setDataSource(this);
  table->setTableDelegate(this);
  Chrome::styleTable(*table);
}

template <class Bean>
void ThumbnailGrid<Bean>::load(const std::vector<std::string>& names) {
  // Emptied in place rather than replaced, so whoever holds items() goes on seeing the current
  // list.
  m_items->clear();
  for (const std::string& name : names) {
    auto item = std::make_shared<Bean>();
    item->setPath(name);
    m_items->push_back(std::move(item));
  }
  reload();
}

template <class Bean>
void ThumbnailGrid<Bean>::reload() {
  if (auto table = m_table.lock()) table->reloadData();
}

template <class Bean>
std::string ThumbnailGrid<Bean>::captionOf(const std::string& path) {
  // A name shorter than a time of day and its extension is shown whole.
  if (path.size() < 12) return path;
  // For a name ending in "12-30-45.jpg" this gives "12-30-45": the last 12 characters without the
  // final four.
  return path.substr(path.size() - 12, 8);
}

// The right button's caption is fixed when the item is built, so a change of mode needs a new
// item; editChanged is the moment to ask for it.
template <class Bean>
orvella::NavigationItemPtr ThumbnailGrid<Bean>::navigationItem(const std::string& title) {
  auto item = std::make_shared<orvella::NavigationItem>(title);
  item->setTitleView(Chrome::titleLabel(title));
  item->setRightItem(std::make_shared<orvella::BarButtonItem>(Chrome::barButton(
      50, "done_normal.png", "done_pressed.png", localized(m_bEditMode ? "Done" : "Edit"),
      Hop::guard(*this, [](ThumbnailGrid& self) { self.toggleEditMode(); }))));
  item->setLeftItem(std::make_shared<orvella::BarButtonItem>(
      Chrome::backButton(Hop::guard(*this, [](ThumbnailGrid& self) { self.leave(); }))));
  return item;
}

// ---- Table ----

template <class Bean>
int ThumbnailGrid<Bean>::numberOfRows(orvella::TableView&, int /*section*/) {
  const int n = count();
  orvella::log(" numberOfRowsInSection...count=%d", n);
  if (n == 0) return 0;
  const int k = tilesPerRow();
  // Rounds up so a partly filled row counts: 9 items at 4 a row give (9 + 3) / 4 = 3 rows, the
  // last with one tile.
  return (n + k - 1) / k;
}

template <class Bean>
double ThumbnailGrid<Bean>::heightForRow(orvella::TableView&, orvella::IndexPath) {
  return rowHeightOf(m_isIphone);
}

template <class Bean>
orvella::TableViewCellPtr ThumbnailGrid<Bean>::cellForRow(orvella::TableView& table,
                                                          orvella::IndexPath at) {
  auto cell =
      std::dynamic_pointer_cast<VideoViewCell>(table.dequeueReusableCell(m_uses.cellIdentifier));
  if (!cell) {
    const double width = orvella::Application::shared().screenBounds().width();
    cell = std::make_shared<VideoViewCell>(orvella::CellStyle::Default, m_uses.cellIdentifier,
                                           Rect(0, 0, width, contentHeightOf(m_isIphone)));
  }
  cell->setSelectionStyle(orvella::CellSelectionStyle::None);
  const int k = tilesPerRow();
  const int n = count();
  for (int i = 1; i <= k; ++i) {
    VideoPicView* tile = cell->tile(i);
    if (!tile) break;
    tile->flagImgView->setHidden(!m_uses.playMark);
    // Tiles count from 1 and list positions from 0: row 2, tile 3 at 4 a row is 2 * 4 + 2 = 10.
    const int j = at.row * k + (i - 1);
    if (j >= n) {
      // A reused cell may still show tiles of a full row, so those past the end of the list are
      // hidden explicitly.
      tile->setHidden(true);
      continue;
    }
    const BeanPtr& item = (*m_items)[j];
    // The item remembers its row and tile so that a thumbnail finished later can find them. This
    // must precede fillTile(), which may start that job.
    item->setIndexpath({at.section, at.row});
    item->setNumber(i);
    fillTile(*cell, i, j);
  }
  return cell;
}

template <class Bean>
void ThumbnailGrid<Bean>::fillTile(VideoViewCell& cell, int number, int index) {
  VideoPicView* tile = cell.tile(number);
  const BeanPtr item = (*m_items)[index];
  tile->labelTime->setText(captionOf(item->path()));
  if (!item->isLoaded()) startLoad(item);
  if (item->img()) tile->imageView->setImage(item->img());
  // The tag carries the list position to the tap handler below, which hands it to tapTile().
  tile->setTag(index);
  tile->setHidden(false);
  tile->setUserInteractionEnabled(true);
  // A reused tile keeps no recogniser of its former item.
  while (!tile->gestureRecognizers().empty())
    tile->removeGestureRecognizer(tile->gestureRecognizers().back().get());
  tile->addGestureRecognizer(std::make_shared<orvella::TapGestureRecognizer>(
      Hop::guard(*this, [](ThumbnailGrid& self, orvella::GestureRecognizer& tap) {
        self.tapTile(tap.view()->tag());
      })));
  tile->hookImgView->setHidden(!isSelected(index));
}

// ---- Thumbnails ----

template <class Bean>
void ThumbnailGrid<Bean>::startLoad(const BeanPtr& item) {
  // Marked on the main thread, before the thread starts, so no item is made twice.
  item->setIsLoaded(true);
  // The item changes only on the main thread, where cells read it.
  auto show = [item, refresh = Hop::guard(*this, [item](ThumbnailGrid& self) {
                       self.refreshCellForIndexPath(item);
                     })](orvella::ImagePtr thumbnail) {
    // Stored before the refresh, which reads it from the item. If the row has no cell by then, the
    // picture waits here for the next fillTile().
    item->setImg(thumbnail);
    refresh();
  };
  // The job takes copies of the lock, maker, folder and path rather than the grid itself, so it
  // can finish after the grid is gone.
  ThumbnailThreads::start(
      [show, lock = m_Lock, make = m_uses.thumbnail, folder = m_folder, path = item->path()] {
        std::this_thread::sleep_for(std::chrono::microseconds(10));
        std::lock_guard guard(*lock);
        // A null result posts nothing, and as the item is already marked loaded, it is not tried
        // again until load() builds new items.
        if (orvella::ImagePtr thumbnail = make(folder, path))
          orvella::MainLoop::main().post([show, thumbnail] { show(thumbnail); });
      });
}

template <class Bean>
void ThumbnailGrid<Bean>::refreshCellForIndexPath(const BeanPtr& item) {
  auto table = m_table.lock();
  if (!table) return;
  const orvella::ListPosition& at = item->indexpath();
  auto* cell = dynamic_cast<VideoViewCell*>(table->cellForRow({at.section, at.row}));
  if (!cell) return;
  if (VideoPicView* tile = cell->tile(item->number())) tile->imageView->setImage(item->img());
}

// ---- Taps and edit mode ----

template <class Bean>
void ThumbnailGrid<Bean>::tapTile(int index) {
  orvella::log("singleTapHandle tag:%d", index);
  if (!m_bEditMode) {
    if (m_uses.open) m_uses.open(index);
    return;
  }
  // Positions at or beyond the selection limit are ignored in edit mode, though outside it they
  // still open.
  if (index < 0 || index >= selectableCount()) return;
  m_pSelectedStatus[index] = m_pSelectedStatus[index] == 1 ? 0 : 1;
  auto table = m_table.lock();
  if (!table) return;
  const int k = tilesPerRow();
  // Updates just the tapped tile instead of reloading: position 9 at 4 a row is row 2, tile 2.
  // Without a cell the flag alone changes, and fillTile() shows the mark later.
  if (auto* cell = dynamic_cast<VideoViewCell*>(table->cellForRow({0, index / k}))) {
    if (VideoPicView* tile = cell->tile(index % k + 1))
      tile->hookImgView->setHidden(m_pSelectedStatus[index] != 1);
  }
}

template <class Bean>
int ThumbnailGrid<Bean>::selectableCount() const {
  // Keeps every loop over the flags inside the array: 1500 items give 1024.
  return std::min(count(), kMaxSelectable);
}

template <class Bean>
void ThumbnailGrid<Bean>::toggleEditMode() {
  m_bEditMode = !m_bEditMode;
  // Called after the flip, so a callback that reads isEditMode() sees the new mode.
  if (m_uses.editChanged) m_uses.editChanged();
  showToolBar(m_bEditMode);
}

template <class Bean>
void ThumbnailGrid<Bean>::showToolBar(bool show) {
  auto table = m_table.lock();
  auto screenController = m_screen.lock();
  if (!table || !screenController) return;
  // The same amount is taken off on showing and given back on hiding, so calls must alternate, as
  // toggleEditMode() makes them.
  const double shrink = m_isIOS7 ? 60 : 44;
  Rect frame = table->frame();
  if (show) {
    const Rect screen = orvella::Application::shared().screenBounds();
    // On a screen 568 high the bar starts at 524 with the iOS 7 layout and at 504 otherwise.
    const double y = std::floor(screen.height() - (m_isIOS7 ? 44 : 64));
    m_toolBar = std::make_shared<orvella::Toolbar>(Rect(0, y, std::floor(screen.width()), 44));
    m_toolBar->setBarStyle(orvella::BarStyle::Black);
    auto act = [this](void (ThumbnailGrid::*f)()) {
      return Hop::guard(*this, [f](ThumbnailGrid& self) { (self.*f)(); });
    };
    m_toolBar->setItems({
        std::make_shared<orvella::BarButtonItem>(orvella::SystemItem::FlexibleSpace),
        std::make_shared<orvella::BarButtonItem>(localized("selectAll"),
                                                 act(&ThumbnailGrid::selectAll)),
        std::make_shared<orvella::BarButtonItem>(localized("reserveSelect"),
                                                 act(&ThumbnailGrid::reverseSelect)),
        std::make_shared<orvella::BarButtonItem>(localized("Delete"),
                                                 act(&ThumbnailGrid::deleteSelected)),
        std::make_shared<orvella::BarButtonItem>(orvella::SystemItem::FlexibleSpace),
    });
    screenController->view()->addSubview(m_toolBar);
    frame.size.height -= shrink;
    table->setFrame(frame);
    return;
  }
  frame.size.height += shrink;
  table->setFrame(frame);
  if (m_toolBar) m_toolBar->removeFromSuperview();
  m_toolBar.reset();
  // Leaving edit mode drops the selection; the table is reloaded only if a mark has to disappear.
  bool anySet = false;
  for (int i = 0; i < selectableCount(); ++i) {
    anySet = anySet || m_pSelectedStatus[i] == 1;
    m_pSelectedStatus[i] = 0;
  }
  if (anySet) reload();
}

template <class Bean>
void ThumbnailGrid<Bean>::selectAll() {
  bool changed = false;
  for (int i = 0; i < selectableCount(); ++i) {
    changed = changed || m_pSelectedStatus[i] != 1;
    m_pSelectedStatus[i] = 1;
  }
  if (changed) reload();
}

template <class Bean>
void ThumbnailGrid<Bean>::reverseSelect() {
  for (int i = 0; i < selectableCount(); ++i)
    m_pSelectedStatus[i] = m_pSelectedStatus[i] == 1 ? 0 : 1;
  reload();
}

template <class Bean>
void ThumbnailGrid<Bean>::deleteSelected() {
  bool removed = false;
  // Runs backwards so an erase never shifts a position still to be visited: with 1 and 3 selected,
  // 3 goes first and 1 still names the same item.
  for (int i = selectableCount() - 1; i >= 0; --i) {
    if (m_pSelectedStatus[i] != 1) continue;
    orvella::log("删除 i=%d", i);
    // Must come before the erase, while the list still holds the item.
    if (m_uses.remove) m_uses.remove(*(*m_items)[i]);
    m_items->erase(m_items->begin() + i);
    removed = true;
  }
  if (!removed) return;
  // After the erases the old positions no longer match the items, so every flag is cleared before
  // the reload draws the marks.
  m_pSelectedStatus.fill(0);
  reload();
  if (m_uses.deleted) m_uses.deleted();
}

template <class Bean>
void ThumbnailGrid<Bean>::leave() {
  auto screen = m_screen.lock();
  if (orvella::NavigationController* nav = screen ? screen->navigationController() : nullptr) {
    if (m_items->empty())
      nav->popToRootViewController(true);
    else
      nav->popViewController(true);
  }
  orvella::Application::shared().setStatusBarStyle(orvella::StatusBarStyle::BlackOpaque);
}

// The member definitions live in this source file, so each item kind has to be instantiated here;
// another Bean would fail to link.
template class ThumbnailGrid<PictureBean>;
template class ThumbnailGrid<RecordBean>;
