#pragma once

#include <memory>
#include <optional>
#include <string>

#include "store/PathIndex.h"

// The snapshot index: camera id → day → snapshot file names, over the table
// "ZEV_P2P_PICPATH_TABLE".
class PicPathManagement : public orvella::PathIndex {
 public:
  PicPathManagement();

  bool InsertPicPath(const std::string& id, const std::string& date, const std::string& path);
  bool InitInsertPicPath(const std::string& id, const std::string& date, const std::string& path);
  // The camera's days: the index's own list, null when the camera has none.
  std::shared_ptr<const orvella::PathDateList> GetTotalPicDataArray(const std::string& id) const;
  // The first name of the first day that has names.
  std::optional<std::string> GetFirstPathByID(const std::string& id) const;
  orvella::PathSummary GetPicCountAndFirstPicByID(const std::string& id) const;
  void updateImgByDID(const orvella::ImagePtr& image, const std::string& id);
  bool RemovePicPath(const std::string& id, const std::string& date, const std::string& path);
  // Forgets the camera and deletes its rows and its whole folder.
  bool RemovePicPathByID(const std::string& id);
};
