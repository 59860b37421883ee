/*
 * Connects a general thumbnail grid to the recording index, the player and the date list. The
 * constructor gives the grid callbacks for opening, deleting and edit changes, and the screen
 * supplies the file names and the bar. Camera, date and index must be set before the view loads,
 * because viewDidLoad lists the recordings at once.
 */
#include "browser/RecordListViewController.h"

#include "browser/PlaybackViewController.h"
#include "browser/PlayerWindow.h"
#include "core/APICommon.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainLoop.h"
#include "store/RecPathManagement.h"
#include "ui-common/Hop.h"
#include "ui-common/ScreenChrome.h"

namespace Chrome = ScreenChrome;

RecordListViewController::RecordListViewController()
    : TableScreen("RecordListViewController", /*returnsOnCameraDrop=*/false) {
  Grid::Uses uses;
  uses.cellIdentifier = "cell";
  uses.playMark = true;
  uses.thumbnail = APICommon::GetImageByName;
  uses.open = [this](int index) { play(index); };
  // The callbacks read the camera, date and index when they are called, so these may be set after
  // construction.
  uses.remove = [this](const RecordBean& item) {
    if (m_pRecPathMgt) m_pRecPathMgt->RemovePath(strDID, strDate, item.path());
  };
  uses.deleted = [this] {
    if (auto dates = RecReloadDelegate.lock()) dates->NotifyReloadData();
  };
  uses.editChanged = [this] { initNavigationBar(); };
  m_grid = std::make_shared<Grid>(std::move(uses));
}

RecordListViewController::~RecordListViewController() {
  orvella::log("RecordListViewController dealloc");
}

orvella::OutletTable RecordListViewController::outlets() {
  return {orvella::outlet("navigationBar", navigationBar),
          orvella::outlet("m_tableView", m_tableView)};
}

void RecordListViewController::viewDidLoad() {
  Chrome::styleBar(*navigationBar, 1.0);
  attachBar(*navigationBar);
  m_grid->attach(*this, m_tableView, strDID);
  initNavigationBar();
  if (Chrome::isIOS7Version()) {
    orvella::log("is ios7");
    Chrome::layOutBelowStatusBar(*view(), *navigationBar, *m_tableView, -10);
  } else {
    orvella::log("less ios7");
  }
  reloadPathArray();
}

void RecordListViewController::reloadPathArray() {
  // Without an index, or without a list for this date, the grid is loaded with no names instead of
  // keeping its old ones.
  std::vector<std::string> names;
  if (m_pRecPathMgt) {
    if (auto listed = m_pRecPathMgt->GetTotalPathArray(strDID, strDate)) names = *listed;
  }
  m_grid->load(names);
}

void RecordListViewController::initNavigationBar() {
  // The grid makes the item, and editChanged calls this again so that the bar follows the edit
  // mode.
  navigationBar->setItems({m_grid->navigationItem(strDate)});
}

void RecordListViewController::NotifyReloadData() {
  // Draws the rows again from what the grid holds; reading the index anew is left to
  // reloadPathArray.
  Hop::post(*this, [](RecordListViewController& self) { self.m_tableView->reloadData(); });
}

// The player gets a position, not a path, so index has a meaning only together with the camera,
// date and recording index passed beside it. When the application delegate is no player window,
// nothing opens.
void RecordListViewController::play(int index) {
  auto player = std::make_shared<PlaybackViewController>();
  player->setM_nSelectIndex(index);
  player->setM_pRecPathMgt(m_pRecPathMgt);
  player->setStrDID(strDID);
  player->setStrDate(strDate);
  if (PlayerWindow* app = PlayerWindow::shared()) app->switchPlaybackView(player);
}

void RecordListViewController::btnBack() { m_grid->leave(); }
