#include "browser/PictureListViewController.h"

#include <chrono>
#include <cmath>
#include <thread>

#include "browser/ShowImageViewController.h"
#include "browser/VideoViewCell.h"
#include "core/APICommon.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/StringTable.h"
#include "platform/ui/Application.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/NavigationController.h"
#include "store/PicPathManagement.h"
#include "ui-common/ScreenChrome.h"

namespace Chrome = ScreenChrome;
using orvella::localized;
using orvella::log;
using orvella::Rect;

namespace {

constexpr double kLoadDelay = 1.0;
constexpr double kPromptSeconds = 3.0;
constexpr char kCellIdentifier[] = "PicListCell";

double rowHeightOf(bool phone) { return phone ? 90.0 : 115.0; }
double contentHeightOf(bool phone) { return phone ? 85.0 : 105.0; }

}  // namespace

std::atomic<int> PictureListViewController::s_running{0};

PictureListViewController::PictureListViewController()
    : ViewController("PictureListViewController") {}

PictureListViewController::~PictureListViewController() {
  orvella::MainLoop::main().cancelAfter(this);
  if (m_tableView) {
    m_tableView->setDataSource(nullptr);
    m_tableView->setTableDelegate(nullptr);
  }
  if (navigationBar) navigationBar->setDelegate(nullptr);
  if (alertView && alertView->isVisible()) alertView->dismissWithClickedButtonIndex(0, false);
}

orvella::OutletTable PictureListViewController::outlets() {
  return {orvella::outlet("navigationBar", navigationBar),
          orvella::outlet("m_tableView", m_tableView)};
}

std::string PictureListViewController::captionOf(const std::string& path) {
  // Names end in "HH:mm:ss.jpg"; a shorter name is shown whole.
  if (path.size() < 12) return path;
  return path.substr(path.size() - 12, 8);
}

void PictureListViewController::performOnMain(std::function<void(PictureListViewController&)> f) {
  std::weak_ptr<ViewController> weak = weak_from_this();
  orvella::MainLoop::main().post([weak, f = std::move(f)] {
    if (auto self = weak.lock()) f(static_cast<PictureListViewController&>(*self));
  });
}

void PictureListViewController::viewDidLoad() {
  isIphone = Chrome::isiPhone();
  mainScreen = orvella::Application::shared().screenBounds();
  m_pSelectedStatus.fill(0);

  Chrome::styleBar(*navigationBar, 1.0);
  navigationBar->setDelegate(this);
  initNavigationBar();
  m_tableView->setDataSource(this);
  m_tableView->setTableDelegate(this);
  Chrome::styleTable(*m_tableView);

  isIOS7 = Chrome::isIOS7Version();
  if (isIOS7) Chrome::layOutBelowStatusBar(*view(), *navigationBar, *m_tableView, -10);
  m_tableView->reloadData();

  std::weak_ptr<ViewController> weak = weak_from_this();
  orvella::MainLoop::main().after(kLoadDelay, this, [weak] {
    if (auto self = weak.lock()) static_cast<PictureListViewController&>(*self).loadPicPathArray();
  });
  alertView = orvella::AlertView::showWithSpinner(localized("initPicPrompt"), this);
  orvella::MainLoop::main().after(kPromptSeconds, this, [weak] {
    if (auto self = weak.lock()) static_cast<PictureListViewController&>(*self).AlertDismiss();
  });
}

void PictureListViewController::AlertDismiss() {
  if (alertView && alertView->isVisible()) alertView->dismissWithClickedButtonIndex(0, false);
}

void PictureListViewController::initNavigationBar() {
  const std::string title = strDate + "(" + std::to_string(m_nTotalNum) + ")";
  auto item = std::make_shared<orvella::NavigationItem>(title);
  item->setTitleView(Chrome::titleLabel(title));
  item->setRightItem(std::make_shared<orvella::BarButtonItem>(
      Chrome::barButton(50, "done_normal.png", "done_pressed.png",
                        localized(m_bEditMode ? "Done" : "Edit"), [this] { btnEdit(); })));
  item->setLeftItem(
      std::make_shared<orvella::BarButtonItem>(Chrome::backButton([this] { btnBack(); })));
  navigationBar->setItems({item});
}

void PictureListViewController::loadPicPathArray() {
  picPathArray->clear();
  if (m_pPicPathMgt) {
    if (auto names = m_pPicPathMgt->GetTotalPathArray(strDID, strDate)) {
      for (const std::string& name : *names) {
        auto item = std::make_shared<PictureBean>();
        item->setPath(name);
        picPathArray->push_back(std::move(item));
      }
    }
  }
  m_nTotalNum = static_cast<int>(picPathArray->size());
  if (m_tableView) m_tableView->reloadData();
  performOnMain([](PictureListViewController& self) { self.initNavigationBar(); });
}

void PictureListViewController::NotifyReloadData() {
  if (NotifyReloadDataDelegate) NotifyReloadDataDelegate->NotifyReloadData();
  performOnMain([](PictureListViewController& self) { self.reloadTableViewData(); });
}

void PictureListViewController::reloadTableViewData() { loadPicPathArray(); }

// ---- Table ----

int PictureListViewController::numberOfRows(orvella::TableView&, int /*section*/) {
  m_nTotalNum = static_cast<int>(picPathArray->size());
  log(" numberOfRowsInSection...count=%d", m_nTotalNum);
  if (m_nTotalNum == 0) return 0;
  const int k = tilesPerRow();
  return (m_nTotalNum + k - 1) / k;
}

double PictureListViewController::heightForRow(orvella::TableView&, orvella::IndexPath) {
  return rowHeightOf(isIphone);
}

orvella::TableViewCellPtr PictureListViewController::cellForRow(orvella::TableView& table,
                                                                orvella::IndexPath at) {
  auto cell = std::dynamic_pointer_cast<VideoViewCell>(table.dequeueReusableCell(kCellIdentifier));
  if (!cell)
    cell =
        std::make_shared<VideoViewCell>(orvella::CellStyle::Default, kCellIdentifier,
                                        Rect(0, 0, mainScreen.width(), contentHeightOf(isIphone)));
  cell->setSelectionStyle(orvella::CellSelectionStyle::None);
  const int k = tilesPerRow();
  for (int i = 1; i <= k; ++i) {
    if (VideoPicView* tile = cell->tile(i)) tile->flagImgView->setHidden(true);
  }
  const int n = static_cast<int>(picPathArray->size());
  for (int i = 1; i <= k; ++i) {
    VideoPicView* tile = cell->tile(i);
    if (!tile) break;
    const int j = at.row * k + (i - 1);
    if (j >= n) {
      for (int rest = i; rest <= k; ++rest) {
        if (VideoPicView* hidden = cell->tile(rest)) hidden->setHidden(true);
      }
      break;
    }
    const PictureBeanPtr& item = (*picPathArray)[j];
    item->setIndexpath({at.section, at.row});
    item->setNumber(i);
    fillTile(*cell, i, j);
  }
  return cell;
}

void PictureListViewController::fillTile(VideoViewCell& cell, int number, int index) {
  VideoPicView* tile = cell.tile(number);
  const PictureBeanPtr item = (*picPathArray)[index];
  tile->labelTime->setText(captionOf(item->path()));
  if (!item->isLoaded()) startLoadLocalPic(item);
  if (item->img()) tile->imageView->setImage(item->img());
  tile->setTag(index);
  tile->setHidden(false);
  tile->setUserInteractionEnabled(true);
  // A reused tile keeps no recogniser of its former item.
  while (!tile->gestureRecognizers().empty())
    tile->removeGestureRecognizer(tile->gestureRecognizers().back().get());
  tile->addGestureRecognizer(std::make_shared<orvella::TapGestureRecognizer>(
      [this](orvella::GestureRecognizer& tap) { singleTapHandle(tap.view()->tag()); }));
  tile->hookImgView->setHidden(!isSelected(index));
}

// ---- Thumbnails ----

void PictureListViewController::startLoadLocalPic(const PictureBeanPtr& item) {
  // Marked on the main thread, before the thread starts, so no item is made twice.
  item->setIsLoaded(true);
  std::weak_ptr<ViewController> weak = weak_from_this();
  ++s_running;
  std::thread([weak, item, lock = m_Lock, folder = strDID, path = item->path()] {
    std::this_thread::sleep_for(std::chrono::microseconds(10));
    {
      std::lock_guard guard(*lock);
      if (orvella::ImagePtr thumbnail = APICommon::GetImageByNameFromImage(folder, path)) {
        // The item changes only on the main thread, where cells read it.
        orvella::MainLoop::main().post([weak, item, thumbnail] {
          item->setImg(thumbnail);
          if (auto self = weak.lock())
            static_cast<PictureListViewController&>(*self).refreshCellForIndexPath(item);
        });
      }
    }
    --s_running;
  }).detach();
}

void PictureListViewController::refreshCellForIndexPath(const PictureBeanPtr& item) {
  if (!m_tableView) return;
  const orvella::ListPosition& at = item->indexpath();
  auto* cell = dynamic_cast<VideoViewCell*>(m_tableView->cellForRow({at.section, at.row}));
  if (!cell) return;
  if (VideoPicView* tile = cell->tile(item->number())) tile->imageView->setImage(item->img());
}

// ---- Taps and edit mode ----

void PictureListViewController::singleTapHandle(int tag) {
  log("singleTapHandle tag:%d", tag);
  const int j = tag;
  if (m_bEditMode) {
    if (j < 0 || j >= static_cast<int>(picPathArray->size()) || j >= kMaxSelectable) return;
    m_pSelectedStatus[j] = m_pSelectedStatus[j] == 1 ? 0 : 1;
    if (!m_tableView) return;
    const int k = tilesPerRow();
    if (auto* cell = dynamic_cast<VideoViewCell*>(m_tableView->cellForRow({0, j / k}))) {
      if (VideoPicView* tile = cell->tile(j % k + 1))
        tile->hookImgView->setHidden(m_pSelectedStatus[j] != 1);
    }
    return;
  }
  openPictureViewer(j);
}

void PictureListViewController::openPictureViewer(int index) {
  auto viewer = std::make_shared<ShowImageViewController>();
  viewer->setStrDID(strDID);
  viewer->setStrDate(strDate);
  viewer->setM_pPicPathMgt(m_pPicPathMgt);
  viewer->setArrImgPath(picPathArray);
  viewer->setNotifyReloadDataDelegate(
      std::static_pointer_cast<PictureListViewController>(shared_from_this()));
  viewer->setCurrentIndex(index);
  if (orvella::NavigationController* nav = navigationController())
    nav->pushViewController(viewer, true);
}

void PictureListViewController::btnEdit() {
  m_bEditMode = !m_bEditMode;
  initNavigationBar();
  showToolBar(m_bEditMode);
}

void PictureListViewController::showToolBar(bool show) {
  const double shrink = isIOS7 ? 60 : 44;
  Rect frame = m_tableView->frame();
  if (show) {
    mainScreen = orvella::Application::shared().screenBounds();
    const double y = std::floor(mainScreen.height() - (isIOS7 ? 44 : 64));
    m_toolBar = std::make_shared<orvella::Toolbar>(Rect(0, y, std::floor(mainScreen.width()), 44));
    m_toolBar->setBarStyle(orvella::BarStyle::Black);
    m_toolBar->setItems({
        std::make_shared<orvella::BarButtonItem>(orvella::SystemItem::FlexibleSpace),
        std::make_shared<orvella::BarButtonItem>(localized("selectAll"), [this] { mySelectAll(); }),
        std::make_shared<orvella::BarButtonItem>(localized("reserveSelect"),
                                                 [this] { myReserveSelect(); }),
        std::make_shared<orvella::BarButtonItem>(localized("Delete"), [this] { myDelete(); }),
        std::make_shared<orvella::BarButtonItem>(orvella::SystemItem::FlexibleSpace),
    });
    view()->addSubview(m_toolBar);
    frame.size.height -= shrink;
    m_tableView->setFrame(frame);
    return;
  }
  frame.size.height += shrink;
  m_tableView->setFrame(frame);
  if (m_toolBar) m_toolBar->removeFromSuperview();
  m_toolBar.reset();
  bool anySet = false;
  const int n = std::min(static_cast<int>(picPathArray->size()), kMaxSelectable);
  for (int i = 0; i < n; ++i) {
    anySet = anySet || m_pSelectedStatus[i] == 1;
    m_pSelectedStatus[i] = 0;
  }
  if (anySet) m_tableView->reloadData();
}

void PictureListViewController::mySelectAll() {
  bool changed = false;
  const int n = std::min(static_cast<int>(picPathArray->size()), kMaxSelectable);
  for (int i = 0; i < n; ++i) {
    changed = changed || m_pSelectedStatus[i] != 1;
    m_pSelectedStatus[i] = 1;
  }
  if (changed && m_tableView) m_tableView->reloadData();
}

void PictureListViewController::myReserveSelect() {
  const int n = std::min(static_cast<int>(picPathArray->size()), kMaxSelectable);
  for (int i = 0; i < n; ++i) m_pSelectedStatus[i] = m_pSelectedStatus[i] == 1 ? 0 : 1;
  if (m_tableView) m_tableView->reloadData();
}

void PictureListViewController::myDelete() {
  bool removed = false;
  const int n = std::min(static_cast<int>(picPathArray->size()), kMaxSelectable);
  for (int i = n - 1; i >= 0; --i) {
    if (m_pSelectedStatus[i] != 1) continue;
    if (m_pPicPathMgt) m_pPicPathMgt->RemovePicPath(strDID, strDate, (*picPathArray)[i]->path());
    picPathArray->erase(picPathArray->begin() + i);
    removed = true;
  }
  if (!removed) return;
  m_pSelectedStatus.fill(0);
  m_nTotalNum = static_cast<int>(picPathArray->size());
  if (m_tableView) m_tableView->reloadData();
  initNavigationBar();
  if (NotifyReloadDataDelegate) NotifyReloadDataDelegate->NotifyReloadData();
}

void PictureListViewController::btnBack() {
  if (orvella::NavigationController* nav = navigationController()) {
    if (picPathArray->empty())
      nav->popToRootViewController(true);
    else
      nav->popViewController(true);
  }
  orvella::Application::shared().setStatusBarStyle(orvella::StatusBarStyle::BlackOpaque);
}

bool PictureListViewController::shouldPopItem(orvella::NavigationBar&, orvella::NavigationItem&) {
  btnBack();
  return false;
}
