#include "browser/RecordDateViewController.h"

#include "browser/PicDirCell.h"
#include "browser/RecordListViewController.h"
#include "browser/ThumbnailThreads.h"
#include "core/APICommon.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/StringTable.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "store/RecPathManagement.h"
#include "ui-common/Hop.h"
#include "ui-common/ScreenChrome.h"

namespace Chrome = ScreenChrome;

namespace {

constexpr char kCell[] = "RecordDateListCell";

}  // namespace

RecordDateViewController::RecordDateViewController()
    : TableScreen("RecordDateViewController", /*returnsOnCameraDrop=*/false) {
  PicDirCell::registerClass();
}

orvella::OutletTable RecordDateViewController::outlets() {
  return {orvella::outlet("navigationBar", navigationBar), orvella::outlet("tableView", tableView)};
}

void RecordDateViewController::viewDidLoad() {
  mainScreen = orvella::Application::shared().screenBounds();
  if (m_pRecPathMgt) recDataArray = m_pRecPathMgt->GetTotalDataArray(strDID);
  Chrome::styleBar(*navigationBar, 1.0);
  attachBar(*navigationBar);
  auto item = std::make_shared<orvella::NavigationItem>(strName);
  item->setTitleView(Chrome::titleLabel(strName));
  item->setLeftItem(
      std::make_shared<orvella::BarButtonItem>(Chrome::backButton([this] { btnBack(); })));
  navigationBar->setItems({item});

  serveTable(*tableView, this, this);
  tableView->registerLayout("PicDirCell", kCell);
  isIOS7 = Chrome::isIOS7Version();
  if (isIOS7) {
    orvella::log("is ios7");
    orvella::Application::shared().setStatusBarStyle(orvella::StatusBarStyle::LightContent);
    Chrome::layOutBelowStatusBar(*view(), *navigationBar, *tableView, -30);
  } else {
    orvella::log("less ios7");
  }
  Chrome::styleTable(*tableView);
  tableView->reloadData();
}

void RecordDateViewController::NotifyReloadData() { postReload(); }

void RecordDateViewController::postReload() {
  Hop::post(*this, [](RecordDateViewController& self) { self.ReloadTableViewData(); });
}

void RecordDateViewController::ReloadTableViewData() {
  // A camera without recordings when the screen opened has its list only once one is made.
  if (!recDataArray && m_pRecPathMgt) recDataArray = m_pRecPathMgt->GetTotalDataArray(strDID);
  if (tableView) tableView->reloadData();
  if (auto tab = RecReloadDelegate.lock()) tab->NotifyReloadData();
}

int RecordDateViewController::numberOfRows(orvella::TableView&, int /*section*/) {
  return recDataArray ? static_cast<int>(recDataArray->size()) : 0;
}

double RecordDateViewController::heightForRow(orvella::TableView&, orvella::IndexPath) {
  return kRowHeight;
}

orvella::TableViewCellPtr RecordDateViewController::cellForRow(orvella::TableView& table,
                                                               orvella::IndexPath at) {
  auto cell = std::dynamic_pointer_cast<PicDirCell>(table.dequeueReusableCell(kCell));
  if (!cell) return std::make_shared<orvella::TableViewCell>();
  cell->setAccessoryType(orvella::CellAccessory::DisclosureIndicator);
  if (!recDataArray || at.row >= static_cast<int>(recDataArray->size()) || !m_pRecPathMgt)
    return cell;
  const std::string date = (*recDataArray)[at.row].date;
  const int count = m_pRecPathMgt->GetTotalNumByIDAndDate(strDID, date);
  if (count < 1) {
    // Every recording of that date was deleted: the date leaves the index's list and this table.
    // The list held here is the index's list as it was: take the new one, and reload only when it
    // changed, so that the emptied date is not found again on every reload.
    m_pRecPathMgt->RemoveEmptyDate(strDID, date);
    auto current = m_pRecPathMgt->GetTotalDataArray(strDID);
    if (current != recDataArray) {
      recDataArray = std::move(current);
      postReload();
    }
    return cell;
  }
  cell->labelName->setText(date + "(" + std::to_string(count) + ")");
  cell->labelDID->setText("");
  const std::optional<std::string> first = m_pRecPathMgt->GetFirstPathByIDAndDate(strDID, date);
  const auto cached = first ? m_ImgDic.find(*first) : m_ImgDic.end();
  if (first && cached == m_ImgDic.end() && !m_making.count(*first)) {
    m_making.insert(*first);
    addOneImage(*first);
  }
  if (cached != m_ImgDic.end()) {
    cell->imageView->setImage(cached->second);
    cell->playFView->setHidden(false);
  } else {
    cell->imageView->setImageNamed(imageDefault);
    cell->playFView->setHidden(true);
  }
  if (isIOS7) cell->setBackgroundView(Chrome::cellLine(cell->frame(), mainScreen.width()));
  return cell;
}

void RecordDateViewController::addOneImage(const std::string& fileName) {
  auto show =
      Hop::poster(*this, [fileName](RecordDateViewController& self, orvella::ImagePtr image) {
        if (image)
          self.m_ImgDic[fileName] = image;
        else
          orvella::log("img==nil");
        self.ReloadTableViewData();
      });
  ThumbnailThreads::start([show, folder = strDID, fileName] {
    orvella::ImagePtr image = APICommon::GetImageByName(folder, fileName);
    orvella::log("RecordDateViewController strFileName=%s", fileName.c_str());
    show(image);
  });
}

void RecordDateViewController::didSelectRow(orvella::TableView& table, orvella::IndexPath at) {
  table.deselectRow(at, true);
  if (!recDataArray || at.row >= static_cast<int>(recDataArray->size())) return;
  auto grid = std::make_shared<RecordListViewController>();
  grid->setStrDID(strDID);
  grid->setStrDate((*recDataArray)[at.row].date);
  grid->setM_pRecPathMgt(m_pRecPathMgt);
  grid->setRecReloadDelegate(
      std::static_pointer_cast<RecordDateViewController>(shared_from_this()));
  if (orvella::NavigationController* nav = navigationController())
    nav->pushViewController(grid, true);
}
