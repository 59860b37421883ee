/*
 * Turns the camera list into table rows for two modes and opens the screen behind a tapped row.
 * m_bLocal picks the cell kind, the row height and the target of a tap, so a change of it has to
 * be followed by a table reload. Both drawing and tapping read the camera through rowAt at that
 * moment. Thumbnails are made by workers, cached by camera key and brought on screen by another
 * reload. The stores are set from outside and not owned; without the camera list the table is
 * empty.
 */
#include "browser/RecordViewController.h"

#include "browser/PicDirCell.h"
#include "browser/RecordDateViewController.h"
#include "browser/RemoteRecordFileListViewController.h"
#include "browser/ThumbnailThreads.h"
#include "browser/recordCell.h"
#include "core/APICommon.h"
#include "core/PPPPObjectProtocol.h"
#include "core/PPPPStatusKey.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/StringTable.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "store/CameraListMgt.h"
#include "store/RecPathManagement.h"
#include "ui-common/Hop.h"
#include "ui-common/ScreenChrome.h"
#include "ui-common/mytoast.h"

namespace Chrome = ScreenChrome;
using orvella::Color;
using orvella::localized;

namespace {

// viewDidLoad registers the two cell layouts under these names and the cell builders ask for them
// by the same names, so both sides must agree.
constexpr char kLocalCell[] = "LocalRecordViewCell";
constexpr char kRemoteCell[] = "RemoteRecordViewCell";

}  // namespace

RecordViewController::RecordViewController()
    : TableScreen("RecordViewController", /*returnsOnCameraDrop=*/false) {
  // Done in the constructor, so the cell classes are known before viewDidLoad registers their
  // layouts.
  PicDirCell::registerClass();
  recordCell::registerClass();
  setTitle(localized("Record"));
  // Reads back the title set just above, so the two lines must keep their order.
  tabBarItem() = {title(), "record30.png"};
}

RecordViewController::~RecordViewController() {
  // The bar's button item was given the segment too and may keep it alive longer than this screen,
  // so it must not go on pointing here. In address mode, or before the view has loaded, there is
  // no segment.
  if (mySegment) mySegment->setDelegate(nullptr);
}

orvella::OutletTable RecordViewController::outlets() {
  return {orvella::outlet("navigationBar", navigationBar),
          orvella::outlet("segmentedControl", segmentedControl),
          orvella::outlet("m_tableView", m_tableView), orvella::outlet("labeltitle", labeltitle)};
}

void RecordViewController::viewDidLoad() {
  // Kept for localCell, which draws its line across the screen's width.
  mainScreen = orvella::Application::shared().screenBounds();
  m_bLocal = true;
  serveTable(*m_tableView, this, this);
  m_tableView->registerLayout("PicDirCell", kLocalCell);
  m_tableView->registerLayout("recordCell", kRemoteCell);
  if (!Chrome::is43Version()) navigationBar->setBackgroundImage("top_bg_blue.png");

  segmentedControl->setTitles({localized("Local"), localized("Remote")});
  segmentedControl->setFont(orvella::Font::system(12));
  segmentedControl->setTitleColor(Color::grey(), orvella::ControlState::Normal);
  segmentedControl->setTitleColor(Color::white(), orvella::ControlState::Selected);
  // Selected before the action is added, so this first choice cannot run segmentedChanged while
  // the screen is still being built.
  segmentedControl->setSelectedIndex(0);
  segmentedControl->addAction(orvella::ControlEvent::ValueChanged,
                              [this](orvella::Control&) { segmentedChanged(); });

  auto item = std::make_shared<orvella::NavigationItem>();
  // The bar is built once, here, so setIsP2P has to be called before the view loads.
  if (m_isP2P) {
    makeSegment();
    item->setRightItem(std::make_shared<orvella::BarButtonItem>(mySegment));
    // Wide enough for the whole "Recordings" beside the 140-point segment on a phone's bar.
    auto title = std::make_shared<orvella::Button>(orvella::ButtonType::Custom,
                                                   orvella::Rect(0, 0, 120, 20));
    title->setTitle(localized("Record"));
    title->setTitleColor(Color::white());
    item->setLeftItem(std::make_shared<orvella::BarButtonItem>(title));
  } else {
    segmentedControl->setHidden(true);
    labeltitle->setHidden(true);
    item->setTitle(localized("Record"));
    item->setTitleView(Chrome::titleLabel(localized("Record")));
  }
  navigationBar->setItems({item});

  // Kept in a field because localCell reads it for each row; it must be set before the reload at
  // the end.
  isIOS7 = Chrome::isIOS7Version();
  if (isIOS7) {
    orvella::log("is ios7");
    orvella::Application::shared().setStatusBarStyle(orvella::StatusBarStyle::LightContent);
    Chrome::layOutBelowStatusBar(*view(), *navigationBar, *m_tableView, -10);
    Chrome::moveDown(*labeltitle, 20);
    labeltitle->setTextColor(Color::white());
    labeltitle->setBackgroundColor(Color::black());
  } else {
    orvella::log("less ios7");
    Chrome::styleBar(*navigationBar, 1.0);
  }
  Chrome::styleTable(*m_tableView);
  m_tableView->reloadData();
}

void RecordViewController::makeSegment() {
  mySegment = std::make_shared<MySegmentControl>(orvella::Rect(0, 0, 140, 30), 2);
  // Grey on the blue segment could not be read, and "Camera" did not fit 69 points at 15.
  const Color unselected = Color::fromRGB255(190, 190, 190);
  for (int i = 0; i < 2; ++i) {
    mySegment->setSegmentTitleFont(orvella::Font::boldSystem(13), i);
    mySegment->setSegmentTitleColor(unselected, orvella::ControlState::Normal, i);
    mySegment->setSegmentTitleColor(Color::white(), orvella::ControlState::Selected, i);
    mySegment->setSegmentBackgroundImageWithColor(Color::fromRGB255(17, 86, 148),
                                                  orvella::ControlState::Normal, i);
    mySegment->setSegmentBackgroundImageWithColor(Color::fromRGB255(12, 47, 79),
                                                  orvella::ControlState::Selected, i);
  }
  // Index 0 is Local and 1 is Remote here, in the titles of segmentedControl and in both change
  // handlers, so a new order has to be made in all of them.
  mySegment->setSegmentTitle(localized("Local"), 0);
  mySegment->setSegmentTitle(localized("Remote"), 1);
  mySegment->setDelegate(this);
  mySegment->setSegmentSelected(true, 0);
  mySegment->setSegmentSelected(false, 1);
}

void RecordViewController::NotifyReloadData() {
  Hop::post(*this, [](RecordViewController& self) { self.reloadTableView(); });
}

void RecordViewController::reloadTableView() {
  // The table is there only once the layout has loaded, and a notification may come before that.
  if (m_tableView) m_tableView->reloadData();
}

// Changes the mode and the separators together but does not reload, which is left to the callers.
void RecordViewController::setLocal(bool local) {
  m_bLocal = local;
  m_tableView->setSeparatorStyle(local ? orvella::SeparatorStyle::None
                                       : orvella::SeparatorStyle::SingleLine);
}

// Another index than 0 or 1 leaves the mode alone but still reloads the table, while
// segmentedChanged returns without doing anything.
void RecordViewController::segmentSelectedIndex(int index) {
  if (index == 0 || index == 1) {
    setLocal(index == 0);
    // Each segment holds its own selected state, so one is set and the other cleared by hand.
    mySegment->setSegmentSelected(index == 0, 0);
    mySegment->setSegmentSelected(index == 1, 1);
  }
  reloadTableView();
}

void RecordViewController::segmentedChanged() {
  const int index = segmentedControl->selectedIndex();
  if (index != 0 && index != 1) return;
  setLocal(index == 0);
  reloadTableView();
}

// Copies what a row needs from the camera entry. The key is the DID in P2P mode and the IP address
// otherwise, and it also names the camera in the recording index and in the thumbnail cache. With
// no camera list or no entry the key stays empty and the status -1, and callers take the empty key
// as "no camera".
RecordViewController::Row RecordViewController::rowAt(int row) const {
  Row out;
  if (!m_pCameraListMgt) return out;
  CameraEntryPtr entry =
      m_isP2P ? m_pCameraListMgt->GetCameraAtIndex(row) : m_pCameraListMgt->GetIpCameraAtIndex(row);
  if (!entry) return out;
  out.name = entry->name;
  out.key = m_isP2P ? entry->did : entry->ipaddr;
  out.status = entry->ppppstatus;
  return out;
}

int RecordViewController::numberOfRows(orvella::TableView&, int /*section*/) {
  return m_pCameraListMgt ? m_pCameraListMgt->GetCount() : 0;
}

double RecordViewController::heightForRow(orvella::TableView&, orvella::IndexPath) {
  return m_bLocal ? 60.0 : 70.0;
}

orvella::TableViewCellPtr RecordViewController::cellForRow(orvella::TableView& table,
                                                           orvella::IndexPath at) {
  const Row row = rowAt(at.row);
  return m_bLocal ? localCell(table, row) : remoteCell(table, row);
}

orvella::TableViewCellPtr RecordViewController::localCell(orvella::TableView& table,
                                                          const Row& row) {
  auto cell = std::dynamic_pointer_cast<PicDirCell>(table.dequeueReusableCell(kLocalCell));
  // A plain cell stands in when no PicDirCell comes back, so the table still gets a cell to show.
  if (!cell) return std::make_shared<orvella::TableViewCell>();
  cell->setAccessoryType(orvella::CellAccessory::DisclosureIndicator);
  cell->setOpaque(true);
  std::optional<std::string> first;
  int count = 0;
  // A row without a camera skips the index and shows a count of 0. A camera named Garden with
  // three recordings reads "Garden(3)".
  if (m_pRecPathMgt && !row.key.empty()) {
    first = m_pRecPathMgt->GetFirstPathByID(row.key);
    count = m_pRecPathMgt->GetSumAndFirstPicByID(row.key).sum;
  }
  cell->labelName->setText(row.name + "(" + std::to_string(count) + ")");
  cell->labelDID->setText(row.key);
  const auto cached = m_myDic.find(row.key);
  // The recording is asked for as well as the picture: once the camera's last recording is
  // deleted, the row goes back to the default although its picture is still cached.
  if (first && cached != m_myDic.end()) {
    cell->imageView->setImage(cached->second);
    cell->playFView->setHidden(false);
  } else {
    if (!first) orvella::log("recordview  ......strFileName==nil");
    // Every reload passes here, so the mark keeps a second load for the same camera from starting
    // while one is under way.
    if (first && !m_making.count(row.key)) {
      m_making.insert(row.key);
      startLoadImg(row.key, *first);
    }
    // Cells are reused, so both branches set the picture and the play mark; otherwise a row could
    // keep those of the camera drawn in it before.
    cell->imageView->setImageNamed(imageVideoDefault);
    cell->playFView->setHidden(true);
  }
  if (isIOS7) cell->setBackgroundView(Chrome::cellLine(cell->frame(), mainScreen.width()));
  return cell;
}

orvella::TableViewCellPtr RecordViewController::remoteCell(orvella::TableView& table,
                                                           const Row& row) {
  auto cell = std::dynamic_pointer_cast<recordCell>(table.dequeueReusableCell(kRemoteCell));
  if (!cell) return std::make_shared<orvella::TableViewCell>();
  cell->setAccessoryType(orvella::CellAccessory::DisclosureIndicator);
  cell->labelName->setText(row.name);
  cell->labelID->setText(row.key);
  // The status number is first turned into a string table key and then into the text in the user's
  // language.
  cell->labelStatus->setText(localized(PPPPStatusKey(row.status)));
  return cell;
}

void RecordViewController::startLoadImg(const std::string& key, const std::string& fileName) {
  auto show = Hop::poster(*this, [key](RecordViewController& self, orvella::ImagePtr image) {
    // Taken out before the picture is looked at, so that a load without a result can be repeated.
    // The table is not reloaded in that case: the reload would start the same load at once, and
    // with no picture again the two would go round without end.
    self.m_making.erase(key);
    // Without a picture (a recording still being written has none yet) the camera keeps its
    // default picture until the tab is next drawn, which tries again.
    if (!image) return;
    self.m_myDic[key] = image;
    // This reload finds the picture in the cache and starts no new load for this camera.
    self.reloadTableView();
  });
  // The key serves as the folder name for the worker, which works on copies and leaves both maps
  // to the posted call.
  ThumbnailThreads::start([show, key, fileName] {
    orvella::ImagePtr image = APICommon::GetImageByName(key, fileName);
    orvella::log("RecordViewController did=%s strFileName=%s", key.c_str(), fileName.c_str());
    show(image);
  });
}

void RecordViewController::didSelectRow(orvella::TableView& table, orvella::IndexPath at) {
  table.deselectRow(at, true);
  // Read again at the tap, so the status tested below is the current one and not the one last
  // drawn.
  const Row row = rowAt(at.row);
  if (row.key.empty()) return;
  orvella::NavigationController* nav = navigationController();
  if (m_bLocal) {
    auto dates = std::make_shared<RecordDateViewController>();
    dates->setStrName(row.name);
    dates->setStrDID(row.key);
    dates->setM_pRecPathMgt(m_pRecPathMgt);
    // shared_from_this needs the tab itself to be held by a shared pointer. The date list keeps
    // only a weak reference, so the two screens do not keep each other alive.
    dates->setRecReloadDelegate(std::static_pointer_cast<RecordViewController>(shared_from_this()));
    if (nav) nav->pushViewController(dates, true);
    return;
  }
  // Only the remote list needs a connection, so this test comes after the local branch, and
  // recordings on the phone open for a camera that is off line too.
  if (row.status != PPPP_STATUS_ON_LINE) {
    mytoast::showWithText(localized("CameraIsNotOnline"));
    return;
  }
  auto files = std::make_shared<RemoteRecordFileListViewController>();
  files->setM_pPPPPChannelMgt(m_pPPPPChannelMgt);
  files->setM_strName(row.name);
  files->setM_strDID(row.key);
  // Without a navigation controller nothing is pushed, and the new screen is released on return.
  if (nav) nav->pushViewController(files, true);
}
