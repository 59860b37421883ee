/*
 * Drives the thumbnail grid of one camera and date, which reaches the snapshot index, the title
 * bar and the picture viewer through callbacks set in the constructor. The names are read from the
 * index a second after the view loads, under a spinner prompt with its own timer. Deletions in the
 * grid or in the viewer are passed up to the receiver, and after the viewer's the list is also
 * read again.
 */
#include "browser/PictureListViewController.h"

#include "browser/ShowImageViewController.h"
#include "core/APICommon.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/StringTable.h"
#include "platform/ui/NavigationController.h"
#include "store/PicPathManagement.h"
#include "ui-common/Hop.h"
#include "ui-common/ScreenChrome.h"

namespace Chrome = ScreenChrome;
using orvella::localized;

namespace {

constexpr double kLoadDelay = 1.0;
constexpr double kPromptSeconds = 3.0;

}  // namespace

PictureListViewController::PictureListViewController()
    : TableScreen("PictureListViewController", /*returnsOnCameraDrop=*/false) {
  Grid::Uses uses;
  uses.cellIdentifier = "PicListCell";
  uses.thumbnail = APICommon::GetImageByNameFromImage;
  // The callbacks hold a plain pointer to this screen, so the grid must not call them once the
  // screen is gone.
  uses.open = [this](int index) { openPictureViewer(index); };
  uses.remove = [this](const PictureBean& item) {
    // Takes a single picture out of the index; the title and the receiver are dealt with in the
    // deleted callback.
    if (m_pPicPathMgt) m_pPicPathMgt->RemovePicPath(strDID, strDate, item.path());
  };
  uses.deleted = [this] {
    initNavigationBar();
    if (NotifyReloadDataDelegate) NotifyReloadDataDelegate->NotifyReloadData();
  };
  uses.editChanged = [this] { initNavigationBar(); };
  m_grid = std::make_shared<Grid>(std::move(uses));
}

PictureListViewController::~PictureListViewController() {
  // Drops the delayed calls still waiting for this object. A visible prompt is closed as well,
  // because this screen is its delegate.
  orvella::MainLoop::main().cancelAfter(this);
  if (alertView && alertView->isVisible()) alertView->dismissWithClickedButtonIndex(0, false);
}

orvella::OutletTable PictureListViewController::outlets() {
  return {orvella::outlet("navigationBar", navigationBar),
          orvella::outlet("m_tableView", m_tableView)};
}

void PictureListViewController::viewDidLoad() {
  Chrome::styleBar(*navigationBar, 1.0);
  attachBar(*navigationBar);
  m_grid->attach(*this, m_tableView, strDID);
  initNavigationBar();
  if (Chrome::isIOS7Version())
    Chrome::layOutBelowStatusBar(*view(), *navigationBar, *m_tableView, -10);
  m_tableView->reloadData();

  // The load and the prompt run on separate timers: the list is read after 1 second and the prompt
  // goes after 3, whether or not the load has finished.
  Hop::after(kLoadDelay, *this, [](PictureListViewController& self) { self.loadPicPathArray(); });
  alertView = orvella::AlertView::showWithSpinner(localized("initPicPrompt"), this);
  Hop::after(kPromptSeconds, *this, [](PictureListViewController& self) { self.AlertDismiss(); });
}

void PictureListViewController::AlertDismiss() {
  if (alertView && alertView->isVisible()) alertView->dismissWithClickedButtonIndex(0, false);
}

void PictureListViewController::initNavigationBar() {
  // The count is part of the title, so the item is built anew after each change; 12 pictures give
  // the date followed by "(12)".
  navigationBar->setItems(
      {m_grid->navigationItem(strDate + "(" + std::to_string(m_grid->count()) + ")")});
}

void PictureListViewController::loadPicPathArray() {
  std::vector<std::string> names;
  if (m_pPicPathMgt) {
    // Without an index, or without a list for this date, names stays empty and the grid is loaded
    // with nothing instead of being left as it was.
    if (auto listed = m_pPicPathMgt->GetTotalPathArray(strDID, strDate)) names = *listed;
  }
  m_grid->load(names);
  Hop::post(*this, [](PictureListViewController& self) { self.initNavigationBar(); });
}

void PictureListViewController::NotifyReloadData() {
  if (NotifyReloadDataDelegate) NotifyReloadDataDelegate->NotifyReloadData();
  Hop::post(*this, [](PictureListViewController& self) { self.reloadTableViewData(); });
}

void PictureListViewController::reloadTableViewData() { loadPicPathArray(); }

void PictureListViewController::openPictureViewer(int index) {
  auto viewer = std::make_shared<ShowImageViewController>();
  viewer->setStrDID(strDID);
  viewer->setStrDate(strDate);
  viewer->setM_pPicPathMgt(m_pPicPathMgt);
  viewer->setArrImgPath(m_grid->items());
  viewer->setNotifyReloadDataDelegate(
      std::static_pointer_cast<PictureListViewController>(shared_from_this()));
  viewer->setCurrentIndex(index);
  if (orvella::NavigationController* nav = navigationController())
    nav->pushViewController(viewer, true);
}

void PictureListViewController::btnBack() { m_grid->leave(); }
