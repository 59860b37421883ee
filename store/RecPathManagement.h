#pragma once

#include <memory>
#include <optional>
#include <string>

#include "store/PathIndex.h"

// The recording index: camera id → day → recording file names, over the table
// "ZEV_P2P_RECPATH_TABLE".
class RecPathManagement : public orvella::PathIndex {
 public:
  RecPathManagement();

  bool InsertPath(const std::string& id, const std::string& date, const std::string& path);
  bool InitInsertPath(const std::string& id, const std::string& date, const std::string& path);
  // The camera's days: the index's own list, null when the camera has none.
  std::shared_ptr<const orvella::PathDateList> GetTotalDataArray(const std::string& id) const;
  // The first name of the first day; none when that day has no names.
  std::optional<std::string> GetFirstPathByID(const std::string& id) const;
  orvella::PathSummary GetSumAndFirstPicByID(const std::string& id) const;
  void UpdateImageByID(const std::string& id, const orvella::ImagePtr& image);
  bool RemovePath(const std::string& id, const std::string& date, const std::string& path);
  // Forgets the camera and deletes its rows and its whole folder.
  bool RemovePathByID(const std::string& id);
};
