/*
 * Fills in the hooks of the date list for snapshots: the index to read, the title, the row picture
 * and the screen that a tap opens. A deletion in the grid comes back through NotifyReloadData,
 * which passes it up before this screen renews its own dates.
 */
#include "browser/PictrueDateViewController.h"

#include "browser/PicDirCell.h"
#include "browser/PictureListViewController.h"
#include "core/APICommon.h"
#include "platform/foundation/StringTable.h"
#include "store/PicPathManagement.h"

PictrueDateViewController::PictrueDateViewController()
    : DateListViewController("PictrueDateViewController", "PictureDateListCell") {}

orvella::PathIndex* PictrueDateViewController::dateIndex() const { return m_pPicPathMgt; }

std::string PictrueDateViewController::barTitle() const {
  return strName + " " + orvella::localized("LocalPic");
}

void PictrueDateViewController::NotifyReloadData() {
  if (NotifyReloadDataDelegate) NotifyReloadDataDelegate->NotifyReloadData();
  takeDates();
  postReload();
}

void PictrueDateViewController::reloadTableViewData() { reloadTable(); }

// No cache at this level: the picture is made each time the row is drawn.
void PictrueDateViewController::showPicture(PicDirCell& cell,
                                            const std::optional<std::string>& first) {
  // A date without a first picture and a picture that fails to load both end as null, and the row
  // then shows the default image.
  orvella::ImagePtr thumbnail =
      first ? APICommon::GetImageByNameFromImage(strDID, *first) : nullptr;
  if (thumbnail)
    cell.imageView->setImage(thumbnail);
  else
    cell.imageView->setImageNamed(imageBkDefault);
  cell.playFView->setHidden(true);
}

std::shared_ptr<orvella::ViewController> PictrueDateViewController::screenOfDate(
    const std::string& date) {
  auto grid = gridOfDate<PictureListViewController>(date);
  grid->setM_pPicPathMgt(m_pPicPathMgt);
  // The grid shares ownership of this screen, so its receiver lives as long as the grid holds it.
  grid->setNotifyReloadDataDelegate(
      std::static_pointer_cast<PictrueDateViewController>(shared_from_this()));
  return grid;
}
