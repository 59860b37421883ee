/*
 * Gives the snapshot screens their own names for the operations of PathIndex, bound to the
 * snapshot table. Each method hands its arguments on, so duplicates, copying of shared lists and
 * deletion follow the rules of the base class.
 */
#include "store/PicPathManagement.h"

#include "platform/foundation/Log.h"
#include "store/PicPathDBUtils.h"

PicPathManagement::PicPathManagement()
    : PathIndex(std::make_unique<PicPathDBUtils>(), "ZEV_P2P_PICPATH_TABLE") {}

bool PicPathManagement::InsertPicPath(const std::string& id, const std::string& date,
                                      const std::string& path) {
  // With true the name goes into memory and then into the table, whose result is returned;
  // InitInsertPicPath leaves the table alone.
  return insertPath(id, date, path, true);
}

bool PicPathManagement::InitInsertPicPath(const std::string& id, const std::string& date,
                                          const std::string& path) {
  return insertPath(id, date, path, false);
}

std::shared_ptr<const orvella::PathDateList> PicPathManagement::GetTotalPicDataArray(
    const std::string& id) const {
  return dateList(id);
}

std::optional<std::string> PicPathManagement::GetFirstPathByID(const std::string& id) const {
  // Skips days that were emptied but not yet dropped, unlike the recording index, which looks at
  // the first day alone.
  return firstPathOfFirstFilledDate(id);
}

orvella::PathSummary PicPathManagement::GetPicCountAndFirstPicByID(const std::string& id) const {
  return summary(id);
}

void PicPathManagement::updateImgByDID(const orvella::ImagePtr& image, const std::string& id) {
  setImage(id, image);
}

bool PicPathManagement::RemovePicPath(const std::string& id, const std::string& date,
                                      const std::string& path) {
  return removePath(id, date, path);
}

bool PicPathManagement::RemovePicPathByID(const std::string& id) {
  orvella::log("RemovePicPathByID did: %s", id.c_str());
  return removeCamera(id);
}
