/*
 * Searches the local network for cameras during a timed window and lists what answered.
 * startSearch opens a searcher and a timer; answers arrive through SearchCameraResult and gather
 * in searchListMgt, which the table reads. When the timer fires, the searcher is dropped, the
 * refresh button replaces the spinner and the table reloads. A tap passes the chosen camera to the
 * delegate and closes the screen.
 */
#include "app/CameraSearchViewController.h"

#include "app/OrvellaAppDelegate.h"
#include "app/SearchListCell.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/StringTable.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "ui-common/ScreenChrome.h"

using orvella::Color;
using orvella::IndexPath;
using orvella::localized;
using orvella::log;
using orvella::Rect;
using orvella::TableView;

CameraSearchViewController::CameraSearchViewController()
    : TableScreen("CameraSearchViewController", /*returnsOnCameraDrop=*/false) {
  SearchListCell::registerClass();
}

CameraSearchViewController::~CameraSearchViewController() {
  // The searcher and the timer both call back into this object, so both are ended before its
  // members go.
  stopSearch();
  if (searchTimer) searchTimer->invalidate();
  SearchAddCameraDelegate = nullptr;
}

orvella::OutletTable CameraSearchViewController::outlets() {
  return {orvella::outlet("SearchListView", SearchListView),
          orvella::outlet("navigationBar", navigationBar)};
}

void CameraSearchViewController::viewDidLoad() {
  ScreenChrome::styleBar(*navigationBar);
  attachBar(*navigationBar);

  // While this is false, numberOfRows reports an empty table, whatever has been found.
  bSearchFinished = false;
  showLoadingIndicator();
  startSearch();

  if (OrvellaAppDelegate::isIOS7Version()) {
    ScreenChrome::moveBelowStatusBar(*view(), {navigationBar.get(), SearchListView.get()});
    Rect table = SearchListView->frame();
    // Makes up for the move down, so that the table does not reach past the bottom by that amount:
    // a height of 416 becomes 396.
    table.size.height -= 20;
    SearchListView->setFrame(table);
    SearchListView->setContentInset({-30, 0, 0, 0});
  }
  auto background = std::make_shared<orvella::ImageView>();
  background->setImageNamed("background.png");
  SearchListView->setBackgroundView(background);
  SearchListView->registerLayout("SearchListCell", "SearchListCell");
  serveTable(*SearchListView, this, this);
  SearchListView->reloadData();
}

void CameraSearchViewController::viewDidUnload() { stopSearch(); }

// ---- Bars ----

void CameraSearchViewController::setBarItem(std::shared_ptr<orvella::View> right) {
  // The whole item is rebuilt on each change, so the title and back button are created again
  // together with the new right-hand view.
  auto item = std::make_shared<orvella::NavigationItem>();
  item->setTitleView(ScreenChrome::titleLabel(localized("SearchCamera")));
  item->setLeftItem(
      std::make_shared<orvella::BarButtonItem>(ScreenChrome::backButton([this] { btnBack(); })));
  item->setRightItem(std::make_shared<orvella::BarButtonItem>(std::move(right)));
  navigationBar->setItems({item});
}

void CameraSearchViewController::showLoadingIndicator() {
  auto spinner =
      std::make_shared<orvella::ActivityIndicator>(orvella::ActivityIndicatorStyle::White);
  spinner->setFrame(Rect(0, 0, 24, 24));
  spinner->startAnimating();
  setBarItem(spinner);
}

void CameraSearchViewController::hideLoadingIndicator() {
  setBarItem(ScreenChrome::barButton(50, "refresh_normal.png", "refresh_pressed.png", "",
                                     [this] { btnRefresh(); }));
}

// ---- Search window ----

void CameraSearchViewController::startSearch() {
  // Ends a search that is still open, so there is at most one searcher at a time.
  stopSearch();
  m_pSearchDVS = std::make_unique<CSearchDVS>();
  // The receiver is set before Open, so that early answers have somewhere to go.
  m_pSearchDVS->SetSearchResultDelegate(this);
  m_pSearchDVS->Open();
  // A timer left from an earlier search would cut the new one short: started 1.5 s before, it
  // would fire after only 0.5 s.
  if (searchTimer) searchTimer->invalidate();
  searchTimer = orvella::MainLoop::main().scheduleTimer(kSearchWindow, false,
                                                        [this](orvella::Timer&) { handleTimer(); });
}

void CameraSearchViewController::handleTimer() {
  log("handleTimer");
  if (searchTimer) searchTimer->invalidate();
  // The searcher is gone before the table reloads, so the rows are read from a list it no longer
  // feeds.
  stopSearch();
  bSearchFinished = true;
  hideLoadingIndicator();
  SearchListView->reloadData();
}

void CameraSearchViewController::stopSearch() {
  // With no searcher this does nothing, so the timer, the destructor and a new search can each
  // call it freely.
  if (!m_pSearchDVS) return;
  // Detached first, so the searcher has no receiver while it is being destroyed.
  m_pSearchDVS->SetSearchResultDelegate(nullptr);
  m_pSearchDVS.reset();
}

void CameraSearchViewController::btnRefresh() {
  showLoadingIndicator();
  // The list is emptied before the new search starts; clearing it later could throw away fresh
  // answers.
  searchListMgt.ClearList();
  SearchListView->reloadData();
  startSearch();
}

void CameraSearchViewController::SearchCameraResult(const std::string& mac, const std::string& name,
                                                    const std::string& addr,
                                                    const std::string& port,
                                                    const std::string& did) {
  // An answer without an ID is dropped. One without a name is stored as "R2ODod", the camera
  // form's own default. This runs on the searcher's thread, so it touches the list but no views.
  if (did.empty()) return;
  log("SearchCameraResult mac: %s, name: %s, addr: %s, port: %s, did: %s", mac.c_str(),
      name.c_str(), addr.c_str(), port.c_str(), did.c_str());
  const bool added = searchListMgt.AddCamera(mac, name.empty() ? "R2ODod" : name, addr, port, did);
  log("SearchCameraResult added: %d", added ? 1 : 0);
}

// ---- Table ----

int CameraSearchViewController::numberOfRows(TableView&, int) {
  // If three cameras answer within the first second of the opening search, this still gives 0
  // until handleTimer sets the flag, and then 3.
  return bSearchFinished ? searchListMgt.GetCount() : 0;
}

double CameraSearchViewController::heightForRow(TableView&, IndexPath) { return kRowHeight; }

orvella::TableViewCellPtr CameraSearchViewController::cellForRow(TableView& table, IndexPath at) {
  auto cell =
      std::dynamic_pointer_cast<SearchListCell>(table.dequeueReusableCell("SearchListCell"));
  if (!cell) return std::make_shared<orvella::TableViewCell>();
  std::optional<SearchCameraEntry> found = searchListMgt.GetCameraAtIndex(at.row);
  // An index outside the list gives no entry, and the cell is returned without being filled.
  if (!found) return cell;
  cell->nameLabel->setText(found->name);
  cell->addrLabel->setText(found->ipaddr);
  cell->didLabel->setText(found->did);
  log("name: %s, id: %s, ip: %s", found->name.c_str(), found->did.c_str(), found->ipaddr.c_str());
  return cell;
}

void CameraSearchViewController::didSelectRow(TableView& table, IndexPath at) {
  table.deselectRow(at, true);
  // This is a copy of the entry, so it stays valid whatever happens to the list during the
  // hand-over.
  std::optional<SearchCameraEntry> chosen = searchListMgt.GetCameraAtIndex(at.row);
  if (!chosen) return;
  if (SearchAddCameraDelegate)
    SearchAddCameraDelegate->AddCameraInfo(chosen->name, chosen->did, chosen->ipaddr, chosen->port);
  // Closing comes after the delegate has the values.
  popOneLevel();
}
