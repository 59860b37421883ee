#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/IndexPath.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableViewCell.h"

namespace orvella {

class TableView;

enum class EditingStyle { None, Delete };
enum class RowAnimation { None, Fade, Automatic };
enum class SeparatorStyle { None, SingleLine };

class TableViewDataSource {
 public:
  virtual ~TableViewDataSource() = default;
  virtual int numberOfSections(TableView&) { return 1; }
  virtual int numberOfRows(TableView&, int section) = 0;
  virtual TableViewCellPtr cellForRow(TableView&, IndexPath) = 0;
  virtual std::string titleForHeader(TableView&, int /*section*/) { return {}; }
  virtual bool canEditRow(TableView&, IndexPath) { return true; }
  // Whether this source deletes the rows a user confirms (it overrides commitDelete): only then
  // does a row offer its delete button.
  virtual bool commitsDeletes() const { return false; }
  virtual void commitDelete(TableView&, IndexPath) {}
};

class TableViewDelegate {
 public:
  virtual ~TableViewDelegate() = default;
  // Below zero: the table's row height.
  virtual double heightForRow(TableView&, IndexPath) { return -1; }
  virtual double heightForHeader(TableView&, int /*section*/) { return -1; }
  virtual std::shared_ptr<View> viewForHeader(TableView&, int /*section*/) { return nullptr; }
  virtual void didSelectRow(TableView&, IndexPath) {}
  virtual void accessoryButtonTapped(TableView&, IndexPath) {}
  virtual EditingStyle editingStyle(TableView&, IndexPath) { return EditingStyle::Delete; }
  virtual std::string titleForDeleteConfirmation(TableView&, IndexPath) { return "Delete"; }
};

// Rows in sections, of which only those on screen have cells. Cells leaving the screen go to a pool
// per reuse identifier, for dequeue to hand out again; an identifier may name a layout whose first
// object becomes a new cell when the pool is empty.
class TableView : public ScrollView {
 public:
  explicit TableView(const Rect& frame = {});

  TableViewDataSource* dataSource() const { return m_dataSource; }
  void setDataSource(TableViewDataSource* source) { m_dataSource = source; }
  TableViewDelegate* tableDelegate() const { return m_delegate; }
  void setTableDelegate(TableViewDelegate* delegate) { m_delegate = delegate; }
  double rowHeight() const { return m_rowHeight; }
  void setRowHeight(double height) { m_rowHeight = height; }
  SeparatorStyle separatorStyle() const { return m_separator; }
  void setSeparatorStyle(SeparatorStyle style) { m_separator = style; }
  const std::shared_ptr<View>& backgroundView() const { return m_backgroundView; }
  void setBackgroundView(std::shared_ptr<View> view) { m_backgroundView = std::move(view); }

  void reloadData();
  void reloadSections(const std::vector<int>& sections, RowAnimation animation);
  // The data source must already have dropped the rows; a count that does not add up is logged
  // and the whole table reloaded (false).
  bool deleteRows(const std::vector<IndexPath>& rows, RowAnimation animation);

  void registerLayout(const std::string& layoutName, const std::string& reuseIdentifier);
  // A pooled cell, a new one from a registered layout, or nullptr.
  TableViewCellPtr dequeueReusableCell(const std::string& reuseIdentifier);

  int numberOfSections() const { return static_cast<int>(m_sections.size()); }
  int numberOfRows(int section) const;
  // The cell on screen for row, or nullptr when the row is off screen.
  TableViewCell* cellForRow(IndexPath row) const;
  std::vector<TableViewCell*> visibleCells() const;
  std::vector<IndexPath> indexPathsForVisibleRows() const;
  std::optional<IndexPath> indexPathForCell(const TableViewCell* cell) const;
  std::optional<IndexPath> indexPathForRowAt(Point contentPoint) const;
  Rect rectForRow(IndexPath row) const;
  View* headerView(int section) const;
  void scrollToRow(IndexPath row, bool animated);

  // What a tap on a row does: select it and tell the delegate.
  void selectRow(IndexPath row);
  void deselectRow(IndexPath row, bool animated);
  std::optional<IndexPath> indexPathForSelectedRow() const { return m_selected; }
  void tapAccessory(IndexPath row);

  bool isEditing() const { return m_editing; }
  void setEditing(bool editing, bool animated);
  // What a finger dragged left across row does (or a tap on its delete mark in editing mode): its
  // delete button shows at the row's right when the row may be deleted.
  bool swipeToDelete(IndexPath row);
  std::optional<IndexPath> deleteConfirmationRow() const { return m_deleteRow; }
  std::string deleteButtonTitle() const;
  // The delete button while it shows (a subview over its row), else nullptr.
  Button* deleteButton() const { return m_deleteRow ? m_deleteButton.get() : nullptr; }
  // What a tap on the delete button does: the data source commits the delete.
  void confirmDelete();
  // The round delete mark an editing table shows at the left of row (content coordinates).
  Rect deleteMarkRect(IndexPath row) const;

  void layoutSubviews() override;
  void touchesBegan(const TouchSet& touches) override;
  void touchesMoved(const TouchSet& touches) override;
  void touchesEnded(const TouchSet& touches) override;
  void touchesCancelled(const TouchSet& touches) override;
  const AttributeTable& layoutAttributes() const override;

 protected:
  void contentOffsetChanged() override { tile(); }

 private:
  struct Section {
    double headerHeight = 0;
    double top = 0;
    std::vector<double> rowTops, rowHeights;
  };
  void measure();
  void tile();
  void recycle(const TableViewCellPtr& cell);
  void recycleAll();
  void hideDeleteButton();

  TableViewDataSource* m_dataSource = nullptr;
  TableViewDelegate* m_delegate = nullptr;
  double m_rowHeight = 44;
  SeparatorStyle m_separator = SeparatorStyle::SingleLine;
  std::shared_ptr<View> m_backgroundView;
  std::vector<Section> m_sections;
  std::map<IndexPath, TableViewCellPtr> m_visible;
  std::map<int, std::shared_ptr<View>> m_headers;
  std::map<std::string, std::vector<TableViewCellPtr>> m_pool;
  std::map<std::string, std::string> m_layouts;
  std::optional<IndexPath> m_selected, m_deleteRow;
  bool m_editing = false;
  bool m_tiling = false;
  std::shared_ptr<Button> m_deleteButton;
  // A touch sequence across the rows: where it began (as fingerAt gives it) and on which row, and
  // whether it has turned into a sideways swipe rather than a scroll.
  Point m_swipeStart;
  std::optional<IndexPath> m_swipeRow;
  bool m_swiping = false;
};

}  // namespace orvella
