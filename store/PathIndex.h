#pragma once

#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/foundation/Image.h"
#include "store/PathDBTable.h"
#include "store/PathSelectResultProtocol.h"

namespace orvella {

// One day of a camera: the day as "yyyy-MM-dd" and its file names in insertion order.
struct PathDateEntry {
  std::string date;
  std::shared_ptr<std::vector<std::string>> paths;
};
using PathDateList = std::vector<PathDateEntry>;

// A camera's count of files and its cached thumbnail (the "sum" and "img" of the browsers).
struct PathSummary {
  int sum = 0;
  ImagePtr img;
};

// The in-memory tree camera id → day → file names behind the snapshot and recording stores,
// loaded from its table at creation and mirrored to it on every change. Files live in
// Documents/<camera id>/<file name>. Used from the main thread only; takes no lock.
class PathIndex : public PathSelectResultProtocol {
 public:
  ~PathIndex() override;
  PathIndex(const PathIndex&) = delete;
  PathIndex& operator=(const PathIndex&) = delete;

  // The camera's days: the index's own list, null when the camera has none. A list once handed
  // out never changes: a change gives the index a new one, so a holder tells by the pointer.
  std::shared_ptr<const PathDateList> dateList(const std::string& id) const;
  // The names of one camera and day: the index's own list, null when there is none.
  std::shared_ptr<const std::vector<std::string>> GetTotalPathArray(const std::string& id,
                                                                    const std::string& date) const;
  int GetTotalNumByID(const std::string& id) const;
  int GetTotalNumByIDAndDate(const std::string& id, const std::string& date) const;
  std::optional<std::string> GetFirstPathByIDAndDate(const std::string& id,
                                                     const std::string& date) const;
  // Deletes Documents/<id>/<name>; a missing file is no failure.
  bool DeleteFileByName(const std::string& id, const std::string& name);
  // Deletes the folder Documents/<id> with everything in it.
  bool DeleteFileByID(const std::string& id);
  // Drops a day that has no names left from the camera's list (the table holds no row for it).
  bool RemoveEmptyDate(const std::string& id, const std::string& date);

  void PathSelectResult(const std::string& did, const std::string& date,
                        const std::string& path) override;

 protected:
  PathIndex(std::unique_ptr<PathDBTable> table, const char* tableName);

  // Adds the name under id and date unless listed there (ignoring case); withRow also inserts the
  // row and then answers its result.
  bool insertPath(const std::string& id, const std::string& date, const std::string& name,
                  bool withRow);
  PathSummary summary(const std::string& id) const;
  void setImage(const std::string& id, const ImagePtr& image);
  std::optional<std::string> firstPathOfFirstFilledDate(const std::string& id) const;
  std::optional<std::string> firstPathOfFirstDate(const std::string& id) const;
  bool removePath(const std::string& id, const std::string& date, const std::string& name);
  bool removeCamera(const std::string& id);

 private:
  struct CameraPaths {
    std::string id;
    std::shared_ptr<PathDateList> dates;
    ImagePtr img;
  };
  CameraPaths* findCamera(const std::string& id);
  const CameraPaths* findCamera(const std::string& id) const;
  static std::string listedKey(const std::string& id, const std::string& date,
                               const std::string& name);

  std::vector<CameraPaths> IDArray;
  std::unique_ptr<PathDBTable> m_table;
  // listedKey of every name, for the duplicate rule without scanning a whole day.
  std::unordered_set<std::string> m_listed;
};

}  // namespace orvella
