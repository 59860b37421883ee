/*
 * Binds PathIndex to the recording table and hands each call on to it. It differs from the
 * snapshot index in its table and in how it picks a camera's first name.
 */
#include "store/RecPathManagement.h"

#include "platform/foundation/Log.h"
#include "store/RecPathDBUtils.h"

RecPathManagement::RecPathManagement()
    : PathIndex(std::make_unique<RecPathDBUtils>(), "ZEV_P2P_RECPATH_TABLE") {}

bool RecPathManagement::InsertPath(const std::string& id, const std::string& date,
                                   const std::string& path) {
  // True also writes the row; InitInsertPath passes false and changes memory alone.
  return insertPath(id, date, path, true);
}

bool RecPathManagement::InitInsertPath(const std::string& id, const std::string& date,
                                       const std::string& path) {
  return insertPath(id, date, path, false);
}

std::shared_ptr<const orvella::PathDateList> RecPathManagement::GetTotalDataArray(
    const std::string& id) const {
  return dateList(id);
}

std::optional<std::string> RecPathManagement::GetFirstPathByID(const std::string& id) const {
  // If the first day was emptied and not dropped, this gives none even when a later day has names;
  // RemoveEmptyDate makes the next day the first.
  return firstPathOfFirstDate(id);
}

orvella::PathSummary RecPathManagement::GetSumAndFirstPicByID(const std::string& id) const {
  return summary(id);
}

void RecPathManagement::UpdateImageByID(const std::string& id, const orvella::ImagePtr& image) {
  setImage(id, image);
}

bool RecPathManagement::RemovePath(const std::string& id, const std::string& date,
                                   const std::string& path) {
  orvella::log("RemovePath strPath=%s", path.c_str());
  return removePath(id, date, path);
}

bool RecPathManagement::RemovePathByID(const std::string& id) { return removeCamera(id); }
