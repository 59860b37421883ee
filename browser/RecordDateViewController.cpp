/*
 * Fills the rows of a camera's date list with thumbnails and opens the recordings of a date. A row
 * without a cached picture starts a worker, whose result is posted back into m_ImgDic and followed
 * by a reload that draws the row again. Each of these reloads is also passed on to the receiver in
 * RecReloadDelegate.
 */
#include "browser/RecordDateViewController.h"

#include "browser/PicDirCell.h"
#include "browser/RecordListViewController.h"
#include "browser/ThumbnailThreads.h"
#include "core/APICommon.h"
#include "platform/foundation/Log.h"
#include "store/RecPathManagement.h"
#include "ui-common/Hop.h"

RecordDateViewController::RecordDateViewController()
    : DateListViewController("RecordDateViewController", "RecordDateListCell") {}

orvella::PathIndex* RecordDateViewController::dateIndex() const { return m_pRecPathMgt; }

void RecordDateViewController::viewDidLoad() {
  DateListViewController::viewDidLoad();
  orvella::log(isIOS7 ? "is ios7" : "less ios7");
}

void RecordDateViewController::NotifyReloadData() { postReload(); }

void RecordDateViewController::ReloadTableViewData() {
  // A camera without recordings when the screen opened has its list only once one is made.
  if (!hasDates()) takeDates();
  reloadTable();
  // The receiver is held weakly, so one that is already gone is skipped.
  if (auto tab = RecReloadDelegate.lock()) tab->NotifyReloadData();
}

void RecordDateViewController::showPicture(PicDirCell& cell,
                                           const std::optional<std::string>& first) {
  const auto cached = first ? m_ImgDic.find(*first) : m_ImgDic.end();
  if (first && cached == m_ImgDic.end() && !m_making.count(*first)) {
    // The name is marked before the work starts, since every reload passes here again. It is not
    // taken out afterwards, so this screen asks for each file's picture once, and a file that gave
    // none keeps the default.
    m_making.insert(*first);
    addOneImage(*first);
  }
  if (cached != m_ImgDic.end()) {
    cell.imageView->setImage(cached->second);
    cell.playFView->setHidden(false);
  } else {
    cell.imageView->setImageNamed(imageDefault);
    cell.playFView->setHidden(true);
  }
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
  // The worker gets copies of the folder and the name, so it does not read this screen's fields
  // from its own thread.
  ThumbnailThreads::start([show, folder = strDID, fileName] {
    orvella::ImagePtr image = APICommon::GetImageByName(folder, fileName);
    orvella::log("RecordDateViewController strFileName=%s", fileName.c_str());
    show(image);
  });
}

std::shared_ptr<orvella::ViewController> RecordDateViewController::screenOfDate(
    const std::string& date) {
  // The index is set before the grid is returned, because the grid lists its recordings as soon as
  // its view loads.
  auto grid = gridOfDate<RecordListViewController>(date);
  grid->setM_pRecPathMgt(m_pRecPathMgt);
  grid->setRecReloadDelegate(
      std::static_pointer_cast<RecordDateViewController>(shared_from_this()));
  return grid;
}
