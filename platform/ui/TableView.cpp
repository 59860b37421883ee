/*
 * Lays out a data source's rows and creates cells only for those in view. measure() asks for the
 * counts and heights and stores each row's position; tile() then matches cells and headers to the
 * current bounds, and cells that leave go to a pool that dequeueReusableCell draws on. Outside
 * measure(), row lookups use the stored positions, so the data source's changes count only after
 * reloadData or deleteRows. Touches end as a scroll, a selection or a swipe that shows the single
 * shared delete button, whose tap asks the data source to commit the deletion.
 */
#include "platform/ui/TableView.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/Log.h"
#include "platform/ui/Layout.h"
#include "platform/ui/LayoutAttributes.h"

namespace orvella {

namespace {

// A plain table's section title: a light band the table's width, its text set in from the edge.
std::shared_ptr<View> titleHeader(const std::string& title, double height) {
  constexpr double kInset = 10;
  // The width of 320 is only a starting size: tile() gives the band the table's width, and the
  // masks make the label follow, keeping its 10 point margins.
  auto band = std::make_shared<View>(Rect{0, 0, 320, height});
  band->setBackgroundColor(Color::fromRGB255(240, 240, 242));
  band->setAutoresizingMask(kFlexibleWidth);
  auto label = std::make_shared<Label>(Rect{kInset, 0, 320 - 2 * kInset, height});
  label->setText(title);
  label->setFont(Font::boldSystem(17));
  label->setAutoresizingMask(kFlexibleWidth | kFlexibleHeight);
  band->addSubview(label);
  return band;
}

}  // namespace

namespace {
// Bounds what a data source may claim, so a wild count cannot exhaust memory.
constexpr int kMaxRows = 100000;
}  // namespace

namespace {
// How far left a finger must drag a row to show its delete button; the sideways movement that
// tells a swipe from a scroll.
constexpr double kSwipeDistance = 30;
constexpr double kSwipeStart = 10;
// Used both to draw the button's title and to measure it, so that the button's width fits its
// text.
const Font kDeleteFont = Font::boldSystem(13);
}  // namespace

TableView::TableView(const Rect& frame) : ScrollView(frame) {
  setBackgroundColor(Color::white());
  setBounces(false, true);
  m_deleteButton = std::make_shared<Button>();
  m_deleteButton->setBackgroundColor(Color::fromRGB255(210, 30, 30));
  m_deleteButton->setCornerRadius(5);
  m_deleteButton->setTitleFont(kDeleteFont);
  // One button serves all rows, so its action reads the row from m_deleteRow when tapped rather
  // than capturing one.
  m_deleteButton->addAction(ControlEvent::TouchUpInside, [this](Control& button) {
    if (button.superview() == this) confirmDelete();
  });
}

int TableView::numberOfRows(int section) const {
  // This is the count taken by the last measure(), not the data source's present one; deleteRows
  // relies on the difference.
  return section >= 0 && section < numberOfSections()
             ? static_cast<int>(m_sections[section].rowTops.size())
             : 0;
}

// Rebuilds all the stored positions from the top down. With a title on the first section, no
// delegate and a row height of 44, the header takes 0 to 22 and three rows start at 22, 66 and
// 110, for a content height of 154. The old header views must be detached before this is called,
// as clearing m_headers loses track of them.
void TableView::measure() {
  m_sections.clear();
  m_headers.clear();
  if (!m_dataSource) {
    setContentSize({frame().width(), 0});
    return;
  }
  int sections = std::clamp(m_dataSource->numberOfSections(*this), 0, kMaxRows);
  double y = 0;
  for (int s = 0; s < sections; ++s) {
    Section section;
    section.top = y;
    std::string title = m_dataSource->titleForHeader(*this, s);
    std::shared_ptr<View> header = m_delegate ? m_delegate->viewForHeader(*this, s) : nullptr;
    double headerHeight = m_delegate ? m_delegate->heightForHeader(*this, s) : -1;
    // A negative height asks for the default: 22 where there is a header view or title, otherwise
    // none.
    if (headerHeight < 0) headerHeight = header || !title.empty() ? 22 : 0;
    if (!header && !title.empty()) header = titleHeader(title, headerHeight);
    if (header) m_headers[s] = header;
    section.headerHeight = headerHeight;
    y += headerHeight;
    int rows = std::clamp(m_dataSource->numberOfRows(*this, s), 0, kMaxRows);
    for (int r = 0; r < rows; ++r) {
      double h = m_delegate ? m_delegate->heightForRow(*this, {s, r}) : -1;
      // A negative height from the delegate falls back to the table's own row height.
      if (h < 0) h = m_rowHeight;
      section.rowTops.push_back(y);
      section.rowHeights.push_back(h);
      y += h;
    }
    m_sections.push_back(std::move(section));
  }
  setContentSize({frame().width(), y});
}

Rect TableView::rectForRow(IndexPath row) const {
  if (row.row < 0 || row.row >= numberOfRows(row.section)) return {};
  const Section& s = m_sections[row.section];
  return {0, s.rowTops[row.row], frame().width(), s.rowHeights[row.row]};
}

// Points over a header or below the last row match no row.
std::optional<IndexPath> TableView::indexPathForRowAt(Point p) const {
  for (int s = 0; s < numberOfSections(); ++s)
    for (int r = 0; r < numberOfRows(s); ++r)
      if (rectForRow({s, r}).contains(p)) return IndexPath{s, r};
  return std::nullopt;
}

View* TableView::headerView(int section) const {
  auto it = m_headers.find(section);
  return it == m_headers.end() ? nullptr : it->second.get();
}

void TableView::recycle(const TableViewCellPtr& cell) {
  cell->removeFromSuperview();
  // Cleared here so that a pooled cell does not come back for another row still marked as showing
  // the button.
  cell->m_deleteShown = false;
  // A cell without an identifier cannot be asked for again, so it is not pooled.
  if (!cell->reuseIdentifier().empty()) m_pool[cell->reuseIdentifier()].push_back(cell);
}

void TableView::recycleAll() {
  for (auto& [path, cell] : m_visible) recycle(cell);
  m_visible.clear();
  for (auto& [s, header] : m_headers) header->removeFromSuperview();
}

namespace {
// The row being edited keeps its cell while it is scrolled away, so that editing goes on.
bool holdsFirstResponder(const TableViewCell& cell) {
  auto* first = dynamic_cast<View*>(Responder::current());
  return first && first->isDescendantOf(&cell);
}
}  // namespace

void TableView::tile() {
  // Adding views and asking for cells run code that could call back into tile(); the flag turns
  // such a call away, so m_visible does not change under the loops.
  if (m_tiling || !m_dataSource) return;
  m_tiling = true;
  Rect visible = bounds();
  for (auto it = m_visible.begin(); it != m_visible.end();) {
    if (!rectForRow(it->first).intersects(visible) && !holdsFirstResponder(*it->second)) {
      // Recycled before the erase, because the cell is passed as a reference into the map entry.
      recycle(it->second);
      it = m_visible.erase(it);
    } else {
      ++it;
    }
  }
  for (int s = 0; s < numberOfSections(); ++s) {
    if (auto it = m_headers.find(s); it != m_headers.end()) {
      const Section& section = m_sections[s];
      it->second->setFrame({0, section.top, frame().width(), section.headerHeight});
      // Headers are added whether or not they are in view, but only once.
      if (!it->second->superview()) addSubview(it->second);
    }
    for (int r = 0; r < numberOfRows(s); ++r) {
      IndexPath path{s, r};
      Rect rect = rectForRow(path);
      if (!rect.intersects(visible)) continue;
      auto found = m_visible.find(path);
      if (found == m_visible.end()) {
        TableViewCellPtr cell = m_dataSource->cellForRow(*this, path);
        if (!cell) {
          log("table: no cell for section %d row %d", s, r);
          // A blank cell stands in, so that m_visible holds no null pointers and the other methods
          // need not check.
          cell = std::make_shared<TableViewCell>();
        }
        // Selection is remembered by row, so a cell that was scrolled away or reused gets its
        // state back here.
        cell->setSelected(m_selected == path);
        if (Button* accessory = cell->accessoryButton()) {
          // A reused cell still carries the action from its earlier use; without this, one tap
          // would be reported twice.
          accessory->removeActions(ControlEvent::TouchUpInside);
          TableViewCell* raw = cell.get();
          // The row is looked up at the time of the tap, since deleteRows can move the cell to
          // another row. The plain pointer avoids a cycle in which the cell's own button would
          // keep the cell alive.
          accessory->addAction(ControlEvent::TouchUpInside, [this, raw](Control&) {
            if (auto at = indexPathForCell(raw)) tapAccessory(*at);
          });
        }
        found = m_visible.emplace(path, cell).first;
        addSubview(cell);
      }
      // Cells already on show are placed again too, which is what moves the surviving rows up
      // after a deletion.
      found->second->setFrame(rect);
    }
  }
  m_tiling = false;
}

// The order matters: cells and headers are detached while the old maps still list them, and the
// offset is clamped only once the new content size is known, as the content may have become
// shorter than the old position.
void TableView::reloadData() {
  recycleAll();
  hideDeleteButton();
  measure();
  setContentOffset(clampedOffset(contentOffset()));
  tile();
}

// Both arguments are ignored and the whole table is reloaded.
void TableView::reloadSections(const std::vector<int>&, RowAnimation) { reloadData(); }

// The data source must have removed the rows already. If a section had 5 rows and rows 1 and 3 are
// deleted, it must now report 3; any mismatch causes a full reload and returns false.
bool TableView::deleteRows(const std::vector<IndexPath>& rows, RowAnimation) {
  std::vector<IndexPath> sorted = rows;
  std::sort(sorted.begin(), sorted.end());
  // Duplicates would be counted twice in the checks and shifts below. The sorted order also serves
  // the binary searches.
  sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
  bool consistent = m_dataSource && m_dataSource->numberOfSections(*this) == numberOfSections();
  for (int s = 0; consistent && s < numberOfSections(); ++s) {
    int removed =
        static_cast<int>(std::count_if(sorted.begin(), sorted.end(), [&](const IndexPath& p) {
          return p.section == s && p.row >= 0 && p.row < numberOfRows(s);
        }));
    consistent = m_dataSource->numberOfRows(*this, s) == numberOfRows(s) - removed;
  }
  if (!consistent) {
    log("table: rows deleted do not match the data source; reloading");
    reloadData();
    return false;
  }
  // The surviving cells keep their content and move up to their new rows.
  std::map<IndexPath, TableViewCellPtr> moved;
  for (auto& [where, cell] : m_visible) {
    IndexPath path = where;
    if (std::binary_search(sorted.begin(), sorted.end(), path)) {
      recycle(cell);
      continue;
    }
    int before =
        static_cast<int>(std::count_if(sorted.begin(), sorted.end(), [&](const IndexPath& p) {
          return p.section == path.section && p.row < path.row;
        }));
    // With rows 1 and 3 deleted, the cell of row 2 moves to row 1 and that of row 4 to row 2.
    // Survivors keep their order, so no two land on the same row.
    moved[{path.section, path.row - before}] = cell;
  }
  m_visible = std::move(moved);
  if (m_selected && std::binary_search(sorted.begin(), sorted.end(), *m_selected))
    m_selected.reset();
  hideDeleteButton();
  // Detached before measure() replaces the header map, or the old views would stay in the table.
  for (auto& [s, header] : m_headers) header->removeFromSuperview();
  measure();
  setContentOffset(clampedOffset(contentOffset()));
  tile();
  return true;
}

void TableView::registerLayout(const std::string& layoutName, const std::string& reuseIdentifier) {
  m_layouts[reuseIdentifier] = layoutName;
}

// Takes the most recently pooled cell, or else loads the layout registered for the identifier. It
// returns null when no layout is registered or its root is not a table cell, so callers must be
// ready to make a cell themselves.
TableViewCellPtr TableView::dequeueReusableCell(const std::string& reuseIdentifier) {
  auto& pool = m_pool[reuseIdentifier];
  if (!pool.empty()) {
    TableViewCellPtr cell = pool.back();
    pool.pop_back();
    cell->prepareForReuse();
    return cell;
  }
  auto layout = m_layouts.find(reuseIdentifier);
  if (layout == m_layouts.end()) return nullptr;
  LayoutResult result = loadLayout(layout->second, nullptr);
  if (!result.ok()) log("%s", result.error.c_str());
  auto cell = std::dynamic_pointer_cast<TableViewCell>(result.root);
  // Without the identifier, recycle() would not pool the cell later.
  if (cell) cell->setReuseIdentifier(reuseIdentifier);
  return cell;
}

// Null for a row that has no cell at present, such as one scrolled out of view.
TableViewCell* TableView::cellForRow(IndexPath row) const {
  auto it = m_visible.find(row);
  return it == m_visible.end() ? nullptr : it->second.get();
}

std::vector<TableViewCell*> TableView::visibleCells() const {
  std::vector<TableViewCell*> cells;
  for (auto& [path, cell] : m_visible) cells.push_back(cell.get());
  return cells;
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows() const {
  std::vector<IndexPath> paths;
  for (auto& [path, cell] : m_visible) paths.push_back(path);
  return paths;
}

std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell* cell) const {
  for (auto& [path, c] : m_visible)
    if (c.get() == cell) return path;
  return std::nullopt;
}

void TableView::scrollToRow(IndexPath row, bool animated) {
  scrollRectToVisible(rectForRow(row), animated);
}

void TableView::selectRow(IndexPath row) {
  if (row.row < 0 || row.row >= numberOfRows(row.section)) return;
  // While the delete button shows, the tap is used up: nothing is selected and the delegate is not
  // told.
  if (m_deleteRow) {
    // A tap elsewhere only takes the delete button away.
    hideDeleteButton();
    return;
  }
  if (m_selected)
    if (TableViewCell* old = cellForRow(*m_selected)) old->setSelected(false);
  m_selected = row;
  // A row out of view has no cell to mark; tile() marks it when it scrolls in.
  if (TableViewCell* cell = cellForRow(row)) cell->setSelected(true);
  if (m_delegate) m_delegate->didSelectRow(*this, row);
}

void TableView::deselectRow(IndexPath row, bool) {
  if (TableViewCell* cell = cellForRow(row)) cell->setSelected(false);
  // Deselecting some other row leaves the remembered selection alone.
  if (m_selected == row) m_selected.reset();
}

void TableView::tapAccessory(IndexPath row) {
  if (m_delegate && row.row >= 0 && row.row < numberOfRows(row.section))
    m_delegate->accessoryButtonTapped(*this, row);
}

void TableView::setEditing(bool editing, bool) {
  m_editing = editing;
  if (!editing) hideDeleteButton();
}

void TableView::hideDeleteButton() {
  // The cell is looked up before m_deleteRow is cleared, as that is the only record of which one
  // is marked.
  if (m_deleteRow)
    if (TableViewCell* cell = cellForRow(*m_deleteRow)) cell->m_deleteShown = false;
  m_deleteRow.reset();
  m_deleteButton->removeFromSuperview();
}

// Shows the button on the row and deletes nothing yet. The data source must commit deletes and
// allow editing of this row, and a delegate, if set, must give it the delete style; otherwise
// false is returned and a button already showing elsewhere stays.
bool TableView::swipeToDelete(IndexPath row) {
  if (!m_dataSource || row.row < 0 || row.row >= numberOfRows(row.section)) return false;
  if (!m_dataSource->commitsDeletes() || !m_dataSource->canEditRow(*this, row)) return false;
  if (m_delegate && m_delegate->editingStyle(*this, row) != EditingStyle::Delete) return false;
  hideDeleteButton();
  // Set before the title is fetched, because deleteButtonTitle() reads it.
  m_deleteRow = row;
  if (TableViewCell* cell = cellForRow(row)) cell->m_deleteShown = true;
  const std::string title = deleteButtonTitle();
  m_deleteButton->setTitle(title);
  const Rect f = rectForRow(row);
  const double w = measureText(title, kDeleteFont).width + 24;
  // For a row 320 wide and 44 high at y = 88, with a title 40 wide, w is 64 and the button sits at
  // x = 246, y = 95: 10 points in from the right and centred vertically.
  m_deleteButton->setFrame({f.maxX() - 10 - w, f.y() + (f.height() - 30) / 2, w, 30});
  addSubview(m_deleteButton);
  return true;
}

Rect TableView::deleteMarkRect(IndexPath row) const {
  const Rect f = rectForRow(row);
  return {f.x() + 8, f.y() + f.height() / 2 - 11, 22, 22};
}

std::string TableView::deleteButtonTitle() const {
  if (!m_deleteRow) return {};
  return m_delegate
             ? m_delegate->titleForDeleteConfirmation(const_cast<TableView&>(*this), *m_deleteRow)
             : "Delete";
}

void TableView::confirmDelete() {
  if (!m_deleteRow || !m_dataSource) return;
  // Copied first, since hideDeleteButton() clears m_deleteRow. The button is gone before the data
  // source is called, so it may reload or delete rows from there.
  IndexPath row = *m_deleteRow;
  hideDeleteButton();
  m_dataSource->commitDelete(*this, row);
}

void TableView::layoutSubviews() {
  ScrollView::layoutSubviews();
  tile();
  // tile() may just have added cells over the button.
  if (m_deleteButton->superview() == this) bringSubviewToFront(m_deleteButton.get());
}

void TableView::touchesBegan(const TouchSet& touches) {
  ScrollView::touchesBegan(touches);
  m_swiping = false;
  m_swipeRow.reset();
  if (touches.empty()) return;
  // Kept in coordinates that scrolling does not shift, so later differences are pure finger
  // movement; the row below needs content coordinates instead.
  m_swipeStart = fingerAt(touches[0]);
  m_swipeRow = indexPathForRowAt(convertFromWindow(touches[0].location));
}

// A finger moving mostly sideways over a table that does not scroll sideways is a swipe across a
// row, not a scroll.
void TableView::touchesMoved(const TouchSet& touches) {
  if (!touches.empty() && !m_swiping && !draggedThisTouch()) {
    const Point d = fingerAt(touches[0]) - m_swipeStart;
    // A movement of (-12, 4) is a swipe, as 12 is at least 10 and more than twice 4; (-12, 7) is
    // not, as 12 is less than 14. Once the content has been dragged, the touch can no longer
    // become a swipe.
    m_swiping = std::abs(d.x) >= kSwipeStart && std::abs(d.x) > 2 * std::abs(d.y) &&
                contentSize().width <= bounds().width();
  }
  if (!m_swiping) ScrollView::touchesMoved(touches);
}

void TableView::touchesEnded(const TouchSet& touches) {
  if (m_swiping) {
    m_swiping = false;
    const double across = touches.empty() ? 0 : (fingerAt(touches[0]) - m_swipeStart).x;
    // Only a leftward swipe of 30 or more shows the button; a shorter or rightward one hides any
    // that is showing.
    if (across <= -kSwipeDistance && m_swipeRow)
      swipeToDelete(*m_swipeRow);
    else
      hideDeleteButton();
    return;
  }
  // Read before the base class handles the end of the touch, since the flag belongs to it.
  bool dragged = draggedThisTouch();
  ScrollView::touchesEnded(touches);
  if (dragged || touches.empty()) return;
  Point p = convertFromWindow(touches[0].location);
  auto row = indexPathForRowAt(p);
  if (!row) return;
  // With a button already showing, a tap on a mark goes to selectRow, which only hides the button.
  if (m_editing && !m_deleteRow && deleteMarkRect(*row).insetBy(8).contains(p))
    swipeToDelete(*row);
  else
    selectRow(*row);
}

void TableView::touchesCancelled(const TouchSet& touches) {
  // A cancelled swipe neither shows nor hides the delete button.
  m_swiping = false;
  ScrollView::touchesCancelled(touches);
}

// A new rowHeight is only stored; rows already measured keep their heights until the next
// measure().
const AttributeTable& TableView::layoutAttributes() const {
  static const AttributeTable table = extendAttributes(
      ScrollView::layoutAttributes(),
      {
          {"rowHeight",
           sizeAttribute<TableView>("rowHeight needs a height",
                                    [](TableView& t, double n) { t.m_rowHeight = n; })},
          {"separator", choiceAttribute<TableView, SeparatorStyle>(
                            {{"none", SeparatorStyle::None}, {"line", SeparatorStyle::SingleLine}},
                            "separator takes none or line",
                            [](TableView& t, SeparatorStyle style) { t.m_separator = style; })},
      });
  return table;
}

}  // namespace orvella
