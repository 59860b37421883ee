#include "browser/PictrueDateViewController.h"

#include "browser/PicDirCell.h"
#include "browser/PictureListViewController.h"
#include "core/APICommon.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/StringTable.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "store/PicPathManagement.h"
#include "ui-common/Hop.h"
#include "ui-common/ScreenChrome.h"

namespace Chrome = ScreenChrome;
using orvella::localized;

PictrueDateViewController::PictrueDateViewController()
    : TableScreen("PictrueDateViewController", /*returnsOnCameraDrop=*/false) {
  PicDirCell::registerClass();
}

orvella::OutletTable PictrueDateViewController::outlets() {
  return {orvella::outlet("navigationBar", navigationBar), orvella::outlet("tableView", tableView)};
}

void PictrueDateViewController::viewDidLoad() {
  mainScreen = orvella::Application::shared().screenBounds();
  if (m_pPicPathMgt) picDataArray = m_pPicPathMgt->GetTotalPicDataArray(strDID);

  Chrome::styleBar(*navigationBar, 1.0);
  attachBar(*navigationBar);
  const std::string title = strName + " " + localized("LocalPic");
  auto item = std::make_shared<orvella::NavigationItem>(title);
  item->setTitleView(Chrome::titleLabel(title));
  item->setLeftItem(
      std::make_shared<orvella::BarButtonItem>(Chrome::backButton([this] { btnBack(); })));
  navigationBar->setItems({item});

  serveTable(*tableView, this, this);
  tableView->registerLayout("PicDirCell", "PictureDateListCell");
  Chrome::styleTable(*tableView);

  isIOS7 = Chrome::isIOS7Version();
  if (isIOS7) {
    orvella::Application::shared().setStatusBarStyle(orvella::StatusBarStyle::LightContent);
    Chrome::layOutBelowStatusBar(*view(), *navigationBar, *tableView, -30);
  }
  tableView->reloadData();
}

void PictrueDateViewController::NotifyReloadData() {
  if (NotifyReloadDataDelegate) NotifyReloadDataDelegate->NotifyReloadData();
  if (m_pPicPathMgt) picDataArray = m_pPicPathMgt->GetTotalPicDataArray(strDID);
  postReload();
}

void PictrueDateViewController::postReload() {
  Hop::post(*this, [](PictrueDateViewController& self) { self.reloadTableViewData(); });
}

void PictrueDateViewController::reloadTableViewData() {
  if (tableView) tableView->reloadData();
}

int PictrueDateViewController::numberOfRows(orvella::TableView&, int /*section*/) {
  return picDataArray ? static_cast<int>(picDataArray->size()) : 0;
}

orvella::TableViewCellPtr PictrueDateViewController::cellForRow(orvella::TableView& table,
                                                                orvella::IndexPath at) {
  auto cell =
      std::dynamic_pointer_cast<PicDirCell>(table.dequeueReusableCell("PictureDateListCell"));
  if (!cell) return std::make_shared<orvella::TableViewCell>();
  cell->setAccessoryType(orvella::CellAccessory::DisclosureIndicator);
  if (!picDataArray || at.row >= static_cast<int>(picDataArray->size())) return cell;
  const std::string date = (*picDataArray)[at.row].date;
  const int count = m_pPicPathMgt ? m_pPicPathMgt->GetTotalNumByIDAndDate(strDID, date) : 0;
  if (count > 0) {
    cell->labelName->setText(date + "(" + std::to_string(count) + ")");
    const std::optional<std::string> first = m_pPicPathMgt->GetFirstPathByIDAndDate(strDID, date);
    orvella::ImagePtr thumbnail =
        first ? APICommon::GetImageByNameFromImage(strDID, *first) : nullptr;
    if (thumbnail)
      cell->imageView->setImage(thumbnail);
    else
      cell->imageView->setImageNamed(imageBkDefault);
    cell->playFView->setHidden(true);
  } else {
    // Every picture of that date was deleted: the date leaves the index's list and this table.
    // The list held here is the index's list as it was: take the new one, and reload only when it
    // changed, so that the emptied date is not found again on every reload.
    if (!m_pPicPathMgt) return cell;
    m_pPicPathMgt->RemoveEmptyDate(strDID, date);
    auto current = m_pPicPathMgt->GetTotalPicDataArray(strDID);
    if (current != picDataArray) {
      picDataArray = std::move(current);
      postReload();
    }
  }
  if (isIOS7) cell->setBackgroundView(Chrome::cellLine(cell->frame(), mainScreen.width()));
  return cell;
}

double PictrueDateViewController::heightForRow(orvella::TableView&, orvella::IndexPath) {
  return kRowHeight;
}

void PictrueDateViewController::didSelectRow(orvella::TableView& table, orvella::IndexPath at) {
  table.deselectRow(at, true);
  if (!picDataArray || at.row >= static_cast<int>(picDataArray->size())) return;
  auto grid = std::make_shared<PictureListViewController>();
  grid->setStrDID(strDID);
  grid->setStrDate((*picDataArray)[at.row].date);
  grid->setM_pPicPathMgt(m_pPicPathMgt);
  grid->setNotifyReloadDataDelegate(
      std::static_pointer_cast<PictrueDateViewController>(shared_from_this()));
  if (orvella::NavigationController* nav = navigationController())
    nav->pushViewController(grid, true);
}
