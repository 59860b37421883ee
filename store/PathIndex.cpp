/*
 * Keeps the tree of cameras, days and file names in memory and carries its changes over to the
 * table and the camera folders. The constructor reads the table, whose rows come back through
 * PathSelectResult into insertPath, where names are added. Before a change, unshared gives the
 * index its own copy of a list that someone else still holds. m_listed repeats the names of the
 * tree as keys, so code that adds or removes a name has to update both.
 */
#include "store/PathIndex.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

#include "platform/foundation/Log.h"
#include "store/CameraFolder.h"

namespace orvella {
namespace {

constexpr char kDatabaseName[] = "ZEV_P2P_CAMERA_DB";

const PathDateEntry* findDate(const PathDateList& dates, const std::string& date) {
  for (const PathDateEntry& entry : dates) {
    if (entry.date == date) return &entry;
  }
  return nullptr;
}

// The lists are handed out to the screens: one still held there is copied before it changes, so
// that what a screen holds never changes under it.
template <typename T>
T& unshared(std::shared_ptr<T>& list) {
  // The copy is shallow: a copied day list shares its name lists with the old one. Their counts
  // are then two or more, so a later unshared on one of them copies it as well.
  if (list.use_count() > 1) list = std::make_shared<T>(*list);
  return *list;
}

PathDateEntry* findDate(PathDateList& dates, const std::string& date) {
  return const_cast<PathDateEntry*>(findDate(std::as_const(dates), date));
}

}  // namespace

PathIndex::PathIndex(std::unique_ptr<PathDBTable> table, const char* tableName)
    : m_table(std::move(table)) {
  // The delegate has to be in place before SelectAll, or the rows would find no receiver. While
  // this constructor runs, a virtual call lands in PathIndex's own PathSelectResult, not in that
  // of a derived class.
  m_table->setSelectDelegate(this);
  m_table->Open(kDatabaseName, tableName);
  m_table->SelectAll();
}

PathIndex::~PathIndex() {
  // Detached first, so that the table keeps no pointer to an index that is going away.
  m_table->setSelectDelegate(nullptr);
  m_table->Close();
}

// Null for an unknown camera or day. A day whose last name was removed gives an empty list
// instead, until RemoveEmptyDate drops the day.
std::shared_ptr<const std::vector<std::string>> PathIndex::GetTotalPathArray(
    const std::string& id, const std::string& date) const {
  const CameraPaths* camera = findCamera(id);
  const PathDateEntry* day = camera ? findDate(*camera->dates, date) : nullptr;
  return day ? day->paths : nullptr;
}

int PathIndex::GetTotalNumByID(const std::string& id) const {
  const CameraPaths* camera = findCamera(id);
  if (!camera) return 0;
  size_t sum = 0;
  for (const PathDateEntry& day : *camera->dates) sum += day.paths->size();
  return static_cast<int>(sum);
}

int PathIndex::GetTotalNumByIDAndDate(const std::string& id, const std::string& date) const {
  auto paths = GetTotalPathArray(id, date);
  return paths ? static_cast<int>(paths->size()) : 0;
}

std::optional<std::string> PathIndex::GetFirstPathByIDAndDate(const std::string& id,
                                                              const std::string& date) const {
  auto paths = GetTotalPathArray(id, date);
  if (!paths || paths->empty()) return std::nullopt;
  return paths->front();
}

bool PathIndex::DeleteFileByName(const std::string& id, const std::string& name) {
  std::string path = cameraFilePath(id, name);
  if (path.empty()) return false;
  std::error_code error;
  // remove answers false for a file that was not there, so the result is taken from the error
  // instead.
  std::filesystem::remove(path, error);
  return !error;
}

bool PathIndex::DeleteFileByID(const std::string& id) {
  log("DeleteFileByID did: %s", id.c_str());
  std::string folder = cameraFolderPath(id);
  std::error_code error;
  // Only a folder is a camera's; a file of that name is the database, its key or another list.
  // remove_all takes a symbolic link away without following it.
  auto kind = folder.empty() ? std::filesystem::file_type::none
                             : std::filesystem::symlink_status(folder, error).type();
  bool deletable = kind == std::filesystem::file_type::not_found ||
                   kind == std::filesystem::file_type::directory ||
                   kind == std::filesystem::file_type::symlink;
  // Looking up a missing folder may set an error although that case is deletable; from here on the
  // error is remove_all's alone.
  error.clear();
  if (deletable) std::filesystem::remove_all(folder, error);
  if (!deletable || error) {
    log("DeleteFileByID return NO");
    return false;
  }
  return true;
}

void PathIndex::PathSelectResult(const std::string& did, const std::string& date,
                                 const std::string& path) {
  // The row was just read from the table, so it is not written there again.
  insertPath(did, date, path, false);
}

bool PathIndex::insertPath(const std::string& id, const std::string& date, const std::string& name,
                           bool withRow) {
  if (!isSafePathComponent(id) || !isSafePathComponent(name)) {
    log("refused a file entry that cannot name a file in the camera folder");
    return false;
  }
  // One step both tests and records the key. A refused duplicate returns here, before a list is
  // copied.
  if (!m_listed.insert(listedKey(id, date, name)).second) return false;
  CameraPaths* camera = findCamera(id);
  if (!camera) {
    IDArray.push_back({id, std::make_shared<PathDateList>(), nullptr});
    camera = &IDArray.back();
  }
  // Unshared from the outside in: the day entry must belong to the index's own day list before its
  // name list is replaced, or a holder of the old day list would see the new name.
  PathDateList& dates = unshared(camera->dates);
  PathDateEntry* day = findDate(dates, date);
  if (!day) {
    dates.push_back({date, std::make_shared<std::vector<std::string>>()});
    day = &dates.back();
  }
  unshared(day->paths).push_back(name);
  return !withRow || m_table->InsertPath(id, date, name);
}

std::shared_ptr<const PathDateList> PathIndex::dateList(const std::string& id) const {
  const CameraPaths* camera = findCamera(id);
  return camera ? camera->dates : nullptr;
}

PathSummary PathIndex::summary(const std::string& id) const {
  const CameraPaths* camera = findCamera(id);
  return {GetTotalNumByID(id), camera ? camera->img : nullptr};
}

void PathIndex::setImage(const std::string& id, const ImagePtr& image) {
  if (CameraPaths* camera = findCamera(id)) camera->img = image;
}

// With days of 0, 0 and 3 names this gives the first name of the third day, where
// firstPathOfFirstDate gives none.
std::optional<std::string> PathIndex::firstPathOfFirstFilledDate(const std::string& id) const {
  const CameraPaths* camera = findCamera(id);
  if (!camera) return std::nullopt;
  for (const PathDateEntry& day : *camera->dates) {
    if (!day.paths->empty()) return day.paths->front();
  }
  return std::nullopt;
}

std::optional<std::string> PathIndex::firstPathOfFirstDate(const std::string& id) const {
  const CameraPaths* camera = findCamera(id);
  if (!camera || camera->dates->empty() || camera->dates->front().paths->empty())
    return std::nullopt;
  return camera->dates->front().paths->front();
}

bool PathIndex::removePath(const std::string& id, const std::string& date,
                           const std::string& name) {
  if (!isSafePathComponent(id) || !isSafePathComponent(name)) return false;
  CameraPaths* camera = findCamera(id);
  // Searched through const access, so nothing is copied when the day or the name is not listed.
  const PathDateEntry* day = camera ? findDate(std::as_const(*camera->dates), date) : nullptr;
  if (!day) return false;
  const std::vector<std::string>& names = *day->paths;
  auto found = std::find_if(names.begin(), names.end(), [&](const std::string& listed) {
    return equalsIgnoringCase(listed, name);
  });
  if (found == names.end()) return false;
  // The listed spelling is the one on disk and in the table.
  const std::string listed = *found;
  // Kept as an index because unshared may put a copy in place, into which found does not point;
  // the third name has position 2 in both lists.
  const auto position = found - names.begin();
  std::vector<std::string>& paths = unshared(findDate(unshared(camera->dates), date)->paths);
  paths.erase(paths.begin() + position);
  // Frees the name for a later insert. The day itself stays listed even when this was its last
  // name.
  m_listed.erase(listedKey(id, date, listed));
  DeleteFileByName(id, listed);
  m_table->RemovePath(listed);
  return true;
}

bool PathIndex::RemoveEmptyDate(const std::string& id, const std::string& date) {
  CameraPaths* camera = findCamera(id);
  if (!camera) return false;
  const PathDateEntry* day = findDate(std::as_const(*camera->dates), date);
  if (!day || !day->paths->empty()) return false;
  // Worked out before unshared, since day points into the list as it was before a possible copy.
  const auto position = day - camera->dates->data();
  PathDateList& days = unshared(camera->dates);
  days.erase(days.begin() + position);
  return true;
}

// Rows and folder are deleted even for an id that is not in the tree; the result tells whether the
// camera was listed.
bool PathIndex::removeCamera(const std::string& id) {
  if (!isSafePathComponent(id)) {
    log("refused to remove a camera whose id cannot name a folder");
    return false;
  }
  m_table->RemovePathByID(id);
  DeleteFileByID(id);
  for (auto it = IDArray.begin(); it != IDArray.end(); ++it) {
    if (it->id != id) continue;
    // The keys are built from the tree, so they go before the camera does. A key left behind would
    // make insertPath refuse that name if the camera came back.
    for (const PathDateEntry& day : *it->dates) {
      for (const std::string& name : *day.paths) m_listed.erase(listedKey(id, day.date, name));
    }
    IDArray.erase(it);
    return true;
  }
  return false;
}

PathIndex::CameraPaths* PathIndex::findCamera(const std::string& id) {
  // as_const selects the const overload; without it this function would call itself.
  return const_cast<CameraPaths*>(std::as_const(*this).findCamera(id));
}

const PathIndex::CameraPaths* PathIndex::findCamera(const std::string& id) const {
  for (const CameraPaths& camera : IDArray) {
    if (camera.id == id) return &camera;
  }
  return nullptr;
}

// Id "ab" with date "c" starts "2:1:abc", while id "a" with date "bc" starts "1:2:abc". The name
// comes last, so it needs no length.
std::string PathIndex::listedKey(const std::string& id, const std::string& date,
                                 const std::string& name) {
  // Lengths first, so no choice of texts can make two different triples meet.
  return std::to_string(id.size()) + ":" + std::to_string(date.size()) + ":" + id + date +
         foldCase(name);
}

}  // namespace orvella
