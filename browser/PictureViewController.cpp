/*
 * Fills the snapshot tab from two stores: the camera list gives the rows and names, the snapshot
 * index gives the counts and first pictures. For drawing, keyOf joins them by turning a row into
 * the key that the index is asked with. Thumbnails are made while a row is drawn and handed to the
 * index for later draws. Without the camera list there are no rows; without the index each row
 * shows a count of 0 and the default picture.
 */
#include "browser/PictureViewController.h"

#include "browser/PicDirCell.h"
#include "browser/PictrueDateViewController.h"
#include "core/APICommon.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/StringTable.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "store/CameraListMgt.h"
#include "store/PicPathManagement.h"
#include "ui-common/Hop.h"
#include "ui-common/ScreenChrome.h"

namespace Chrome = ScreenChrome;
using orvella::localized;

PictureViewController::PictureViewController()
    : TableScreen("PictureViewController", /*returnsOnCameraDrop=*/false) {
  // Layouts find the cell class by name, so it has to be registered before the table builds a row
  // from "PicDirCell".
  PicDirCell::registerClass();
  setTitle(localized("LocalPic"));
  tabBarItem() = {title(), "picture30.png"};
}

orvella::OutletTable PictureViewController::outlets() {
  return {orvella::outlet("navigationBar", navigationBar),
          orvella::outlet("m_tableView", m_tableView),
          orvella::outlet("segmentedControl", segmentedControl)};
}

void PictureViewController::viewDidLoad() {
  mainScreen = orvella::Application::shared().screenBounds();
  Chrome::styleBar(*navigationBar, 0.5);
  auto item = std::make_shared<orvella::NavigationItem>();
  item->setTitleView(Chrome::titleLabel(localized("LocalPic")));
  navigationBar->setItems({item});

  serveTable(*m_tableView, this, this);
  m_tableView->registerLayout("PicDirCell", "CameraPictureListCell");
  Chrome::styleTable(*m_tableView);

  // Kept in a member because cellForRow needs it again to decide on the line drawn behind each
  // row.
  isIOS7 = Chrome::isIOS7Version();
  if (isIOS7) {
    orvella::Application::shared().setStatusBarStyle(orvella::StatusBarStyle::LightContent);
    Chrome::layOutBelowStatusBar(*view(), *navigationBar, *m_tableView, -10);
  }
  m_tableView->reloadData();
}

void PictureViewController::NotifyReloadData() {
  orvella::log("PictureViewController....NotifyReloadData");
  Hop::post(*this, [](PictureViewController& self) { self.reloadTableView(); });
}

void PictureViewController::reloadTableView() {
  // A notice can come before the layout is loaded, while the outlet is still null.
  if (m_tableView) m_tableView->reloadData();
}

std::string PictureViewController::keyOf(int row, std::string* name) const {
  // An empty key means that there is no camera list or no entry at this row. The name is written
  // only when an entry is found, so the caller's string is otherwise left alone.
  if (!m_pCameraListMgt) return {};
  CameraEntryPtr entry =
      m_isP2P ? m_pCameraListMgt->GetCameraAtIndex(row) : m_pCameraListMgt->GetIpCameraAtIndex(row);
  if (!entry) return {};
  if (name) *name = entry->name;
  return m_isP2P ? entry->did : entry->ipaddr;
}

int PictureViewController::numberOfRows(orvella::TableView&, int /*section*/) {
  return m_pCameraListMgt ? m_pCameraListMgt->GetCount() : 0;
}

orvella::TableViewCellPtr PictureViewController::cellForRow(orvella::TableView& table,
                                                            orvella::IndexPath at) {
  auto cell =
      std::dynamic_pointer_cast<PicDirCell>(table.dequeueReusableCell("CameraPictureListCell"));
  // Covers both a missing cell and one of another class; the table still gets a cell to show,
  // though a blank one.
  if (!cell) return std::make_shared<orvella::TableViewCell>();
  std::string name;
  const std::string key = keyOf(at.row, &name);
  cell->setAccessoryType(orvella::CellAccessory::DisclosureIndicator);
  cell->setOpaque(true);

  orvella::ImagePtr thumbnail;
  int count = 0;
  if (m_pPicPathMgt && !key.empty()) {
    const std::optional<std::string> first = m_pPicPathMgt->GetFirstPathByID(key);
    const orvella::PathSummary summary = m_pPicPathMgt->GetPicCountAndFirstPicByID(key);
    count = summary.sum;
    // The image kept by the index is used only while the camera has a first picture; otherwise the
    // row falls back to the default.
    if (first) {
      thumbnail = summary.img;
      if (!thumbnail) {
        // Made once per camera: the index keeps it until the camera has no picture left.
        thumbnail = APICommon::GetImageByNameFromImage(key, *first);
        // A failed load is not stored, so the next draw of the row tries again.
        if (thumbnail) m_pPicPathMgt->updateImgByDID(thumbnail, key);
      }
    }
  }
  // Cells are reused, so the picture is set in both branches; without the second, a row could keep
  // the picture of the camera it showed before.
  if (thumbnail)
    cell->imageView->setImage(thumbnail);
  else
    cell->imageView->setImageNamed(imageBkDefault);
  // A camera named "Door" with 7 snapshots reads "Door(7)".
  cell->labelName->setText(name + "(" + std::to_string(count) + ")");
  cell->labelDID->setText(key);
  cell->playFView->setHidden(true);
  if (isIOS7) cell->setBackgroundView(Chrome::cellLine(cell->frame(), mainScreen.width()));
  return cell;
}

double PictureViewController::heightForRow(orvella::TableView&, orvella::IndexPath) {
  return kRowHeight;
}

void PictureViewController::didSelectRow(orvella::TableView& table, orvella::IndexPath at) {
  table.deselectRow(at, true);
  if (!m_pCameraListMgt) return;
  CameraEntryPtr entry = m_pCameraListMgt->GetCameraAtIndex(at.row);
  if (!entry) return;
  auto dates = std::make_shared<PictrueDateViewController>();
  dates->setStrName(entry->name);
  dates->setStrDID(m_isP2P ? entry->did : entry->ipaddr);
  // Brings deletions made in the screens further down back here as NotifyReloadData, which redraws
  // the counts.
  dates->setNotifyReloadDataDelegate(
      std::static_pointer_cast<PictureViewController>(shared_from_this()));
  dates->setM_pPicPathMgt(m_pPicPathMgt);
  if (orvella::NavigationController* nav = navigationController())
    nav->pushViewController(dates, true);
}
