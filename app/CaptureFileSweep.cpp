/*
 * Walks the camera folders under Documents and settles each file by its name. Sweep picks the
 * folders; sweepCamera takes both stores' lists once, before it looks at the files, then deletes
 * temporary files and passes a .jpg to sweepPicture and a .rec to sweepRecording. Those two
 * compare the file with the lists and enter or remove it. Files with other names stay untouched.
 */
#include "app/CaptureFileSweep.h"

#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <system_error>

#include "core/CRecordFileRepair.h"
#include "platform/foundation/Dates.h"
#include "platform/foundation/Documents.h"
#include "platform/foundation/Log.h"
#include "store/CameraFolder.h"
#include "store/PicPathManagement.h"
#include "store/RecPathManagement.h"

namespace {

namespace fs = std::filesystem;

constexpr char kRowThumbnail[] = "snapshot.jpg";
constexpr char kTemporaryMark[] = ".tmp-";  // writeFileAtomically's temporary files

// Listed names of one camera (folded) and their day.
using Listed = std::map<std::string, std::string>;

// Folding the names makes the comparison ignore case, so lookups must fold as well. A name listed
// under two days keeps the first one met, since emplace does not overwrite.
Listed listedNames(const std::shared_ptr<const orvella::PathDateList>& days) {
  Listed listed;
  if (!days) return listed;
  for (const orvella::PathDateEntry& day : *days)
    for (const std::string& name : *day.paths) listed.emplace(orvella::foldCase(name), day.date);
  return listed;
}

// The size test comes first because the unsigned subtraction would wrap for a text shorter than
// the ending.
bool endsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The day a capture was taken: from its name ("..._yyyy-MM-dd_HH:mm:ss.jpg"), else from when the
// file was last written.
std::string captureDay(const fs::path& file) {
  // Anchored at the end, so the key and a repeat number before the time do not matter:
  // cam_2_2024-05-01_10:20:30.jpg gives 2024-05-01.
  static const std::regex kNamed(R"((\d{4}-\d{2}-\d{2})_\d{2}:\d{2}:\d{2}\.(jpg|rec)$)");
  const std::string name = file.filename().string();
  std::smatch match;
  if (std::regex_search(name, match, kNamed)) return match[1];
  struct stat st {};
  // A file that cannot be queried is filed under today.
  const time_t written = stat(file.c_str(), &st) == 0 ? st.st_mtime : time(nullptr);
  return orvella::formatDate(written, "yyyy-MM-dd", false);
}

void sweepPicture(PicPathManagement& pictures, const std::string& id, const fs::path& file,
                  const Listed& listed) {
  const std::string name = file.filename().string();
  if (listed.count(orvella::foldCase(name))) return;
  // Written through a temporary file and a rename, so a picture here is whole.
  if (pictures.InsertPicPath(id, captureDay(file), name))
    orvella::log("picture %s/%s was not listed: entered", id.c_str(), name.c_str());
}

void sweepRecording(RecPathManagement& recordings, const std::string& id, const fs::path& file,
                    const Listed& listed) {
  const std::string name = file.filename().string();
  const auto entry = listed.find(orvella::foldCase(name));
  // Listed recordings go through the repair too, as an entry does not show that the file was
  // finished.
  switch (CRecordFileRepair::Repair(file.string())) {
    case CRecordFileRepair::kEmpty:
      orvella::log("recording %s/%s holds no whole frame: removed", id.c_str(), name.c_str());
      if (entry != listed.end()) {
        recordings.RemovePath(id, entry->second, name);  // deletes the file too
      } else {
        std::error_code error;
        fs::remove(file, error);
      }
      return;
    case CRecordFileRepair::kForeign:  // listed all the same, so it can be deleted
    case CRecordFileRepair::kWhole:
    case CRecordFileRepair::kRepaired:
      if (entry == listed.end()) recordings.InsertPath(id, captureDay(file), name);
      return;
  }
}

void sweepCamera(PicPathManagement& pictures, RecPathManagement& recordings, const std::string& id,
                 const fs::path& folder) {
  const Listed listedPictures = listedNames(pictures.GetTotalPicDataArray(id));
  const Listed listedRecordings = listedNames(recordings.GetTotalDataArray(id));
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
    std::error_code kindError;
    // is_regular_file follows links, so a link to a file needs its own test to be left out.
    if (!entry.is_regular_file(kindError) || entry.is_symlink(kindError)) continue;
    const fs::path& file = entry.path();
    const std::string name = file.filename().string();
    // The row thumbnail also ends in .jpg and would otherwise be entered as a capture.
    if (!orvella::isSafePathComponent(name) || name == kRowThumbnail) continue;
    // Tested before the endings, so that a temporary name ending in .jpg or .rec is not listed.
    if (name.find(kTemporaryMark) != std::string::npos) {
      fs::remove(file, kindError);
      orvella::log("unfinished write %s/%s: removed", id.c_str(), name.c_str());
    } else if (endsWith(name, ".jpg")) {
      sweepPicture(pictures, id, file, listedPictures);
    } else if (endsWith(name, ".rec")) {
      sweepRecording(recordings, id, file, listedRecordings);
    }
  }
}

}  // namespace

void CaptureFileSweep::Sweep(PicPathManagement& pictures, RecPathManagement& recordings) {
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(orvella::documentsPath(), error)) {
    std::error_code kindError;
    const std::string id = entry.path().filename().string();
    // Links are skipped here as well, and so is a directory for whose name cameraFolderPath gives
    // no path.
    if (entry.is_symlink(kindError) || !entry.is_directory(kindError) ||
        orvella::cameraFolderPath(id).empty())
      continue;
    sweepCamera(pictures, recordings, id, entry.path());
  }
}
