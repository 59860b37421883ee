/*
 * Fills a table with one row per date that a path index holds for the camera in strDID, and opens
 * a date's screen on a tap. viewDidLoad takes the list, dresses the bar and loads the table, which
 * then calls back for row count, heights and cells. Rows come from the list held in m_dates, while
 * each count and first path is asked of the index as its cell is built. A count below one makes
 * cellForRow drop the date and, if the list changed, post a reload. Subclasses supply the index,
 * title, picture and destination.
 */
#include "browser/DateListViewController.h"

#include "browser/PicDirCell.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "ui-common/Hop.h"
#include "ui-common/ScreenChrome.h"

namespace Chrome = ScreenChrome;

DateListViewController::DateListViewController(std::string layoutName, std::string cellIdentifier)
    : TableScreen(std::move(layoutName), /*returnsOnCameraDrop=*/false),
      m_cellIdentifier(std::move(cellIdentifier)) {
  PicDirCell::registerClass();
}

orvella::OutletTable DateListViewController::outlets() {
  return {orvella::outlet("navigationBar", navigationBar), orvella::outlet("tableView", tableView)};
}

void DateListViewController::viewDidLoad() {
  mainScreen = orvella::Application::shared().screenBounds();
  takeDates();

  Chrome::styleBar(*navigationBar, 1.0);
  attachBar(*navigationBar);
  const std::string title = barTitle();
  auto item = std::make_shared<orvella::NavigationItem>(title);
  item->setTitleView(Chrome::titleLabel(title));
  item->setLeftItem(
      std::make_shared<orvella::BarButtonItem>(Chrome::backButton([this] { btnBack(); })));
  navigationBar->setItems({item});

  serveTable(*tableView, this, this);
  tableView->registerLayout("PicDirCell", m_cellIdentifier);
  isIOS7 = Chrome::isIOS7Version();
  if (isIOS7) {
    orvella::Application::shared().setStatusBarStyle(orvella::StatusBarStyle::LightContent);
    Chrome::layOutBelowStatusBar(*view(), *navigationBar, *tableView, -30);
  }
  Chrome::styleTable(*tableView);
  tableView->reloadData();
}

void DateListViewController::takeDates() {
  // Without an index the list held so far stays; while it is null, numberOfRows reports 0.
  if (orvella::PathIndex* index = dateIndex()) m_dates = index->dateList(strDID);
}

void DateListViewController::postReload() {
  // Queued rather than run at once because dropEmptiedDate asks for it from inside cellForRow,
  // where a direct reload would re-enter a table still building its cells.
  Hop::post(*this, [](DateListViewController& self) { self.reloadOnMain(); });
}

void DateListViewController::reloadTable() {
  if (tableView) tableView->reloadData();
}

int DateListViewController::numberOfRows(orvella::TableView&, int /*section*/) {
  return m_dates ? static_cast<int>(m_dates->size()) : 0;
}

double DateListViewController::heightForRow(orvella::TableView&, orvella::IndexPath) {
  return kRowHeight;
}

orvella::TableViewCellPtr DateListViewController::cellForRow(orvella::TableView& table,
                                                             orvella::IndexPath at) {
  auto cell = std::dynamic_pointer_cast<PicDirCell>(table.dequeueReusableCell(m_cellIdentifier));
  if (!cell) return std::make_shared<orvella::TableViewCell>();
  cell->setAccessoryType(orvella::CellAccessory::DisclosureIndicator);
  orvella::PathIndex* index = dateIndex();
  // The list can be shorter than the table believes between dropEmptiedDate and the reload it
  // posts: if row 0 of three dates is dropped, the list holds two and row 2 fails this check. Such
  // a row gets a cell without text until the reload.
  if (!index || !m_dates || at.row >= static_cast<int>(m_dates->size())) return cell;
  // A copy, so the text does not depend on a list that dropEmptiedDate may replace.
  const std::string date = (*m_dates)[at.row].date;
  const int count = index->GetTotalNumByIDAndDate(strDID, date);
  if (count < 1) {
    dropEmptiedDate(*index, date);
    return cell;
  }
  cell->labelName->setText(date + "(" + std::to_string(count) + ")");
  cell->labelDID->setText("");
  showPicture(*cell, index->GetFirstPathByIDAndDate(strDID, date));
  if (isIOS7) cell->setBackgroundView(Chrome::cellLine(cell->frame(), mainScreen.width()));
  return cell;
}

// Every file of that date was deleted: the date leaves the index's list and this table. The list
// held here is the index's list as it was: take the new one, and reload only when it changed, so
// that the emptied date is not found again on every reload.
void DateListViewController::dropEmptiedDate(orvella::PathIndex& index, const std::string& date) {
  index.RemoveEmptyDate(strDID, date);
  auto current = index.dateList(strDID);
  // Compares the list pointers, not the dates in them.
  if (current == m_dates) return;
  m_dates = std::move(current);
  postReload();
}

void DateListViewController::didSelectRow(orvella::TableView& table, orvella::IndexPath at) {
  table.deselectRow(at, true);
  if (!m_dates || at.row >= static_cast<int>(m_dates->size())) return;
  auto screen = screenOfDate((*m_dates)[at.row].date);
  if (orvella::NavigationController* nav = navigationController())
    nav->pushViewController(screen, true);
}
